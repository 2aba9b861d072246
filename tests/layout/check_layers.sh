#!/usr/bin/env bash
# The demo's folders stack one way: platform < runtime < gfx < mesh < scenes < show. A file may
# include its own folder and the folders below it, never one above. In the platform, the shared
# part includes no backend and a backend includes no other backend.
# Usage: check_layers.sh [source tree]; prints every include that runs the wrong way.
set -u
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top/demo" || exit 2

rank() {
    case $1 in
    platform/sdl/* | platform/virtual/* | platform/web/*) echo 1 ;;
    platform/*) echo 0 ;;
    runtime/*) echo 2 ;;
    gfx/*) echo 3 ;;
    mesh/*) echo 4 ;;
    scenes/*) echo 5 ;;
    show/*) echo 6 ;;
    *) echo -1 ;;
    esac
}
backend() {
    case $1 in
    platform/sdl/*) echo sdl ;;
    platform/virtual/*) echo virtual ;;
    platform/web/*) echo web ;;
    esac
}

bad=0
while IFS= read -r file; do
    from=$(rank "$file")
    while IFS= read -r included; do
        to=$(rank "$included")
        [ "$to" -lt 0 ] && continue
        if [ "$to" -gt "$from" ] && ! { [ "$from" -eq 1 ] && [ "$to" -eq 0 ]; }; then
            echo "$file includes $included, a folder above its own"
            bad=1
        elif [ "$from" -eq 1 ] && [ "$to" -eq 1 ] && [ "$(backend "$file")" != "$(backend "$included")" ]; then
            echo "$file includes $included, another backend"
            bad=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find platform runtime gfx mesh scenes show -name '*.cpp' -o -name '*.h' | sort)

[ "$bad" -eq 0 ] && echo "demo includes run one way"
exit "$bad"
