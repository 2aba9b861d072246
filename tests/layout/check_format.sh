#!/usr/bin/env bash
# Every C++ source of the tree is as clang-format (.clang-format at the top) writes it. Prints
# the places that differ; `make format` rewrites them.
# Usage: check_format.sh [source tree]
set -u
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top" || exit 2
command -v clang-format > /dev/null || { echo "clang-format is not installed"; exit 2; }
find common demo fuzz launcher player tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    sort -z | xargs -0 clang-format --dry-run --Werror || {
    echo "some sources are not formatted; run make format"
    exit 1
}
echo "every source is formatted"
