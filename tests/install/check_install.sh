#!/usr/bin/env bash
# Installs BUILD into a temporary prefix, runs the installed morkanth-record --hash from a folder
# that holds nothing of the show, and compares its hashes with the stored ones; checks that the
# installation has what the desktop and the manual expect, and that the installed setup finds
# the show beside it.
#   check_install.sh BUILD STORED_HASHES
set -u
build=$1
stored=$2
root=$(mktemp -d /tmp/morkanth-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
mkdir "$root/elsewhere"

cmake --install "$build" --prefix "$prefix" > "$root/install.log" ||
    { cat "$root/install.log"; echo "cmake --install failed"; exit 1; }
failed=0
for file in bin/setup bin/kelbra.prg bin/morkanth.prg bin/morkanth-record \
    share/morkanth/morkanth.vol share/morkanth/virtual.vol share/morkanth/morkanth.s3m \
    share/man/man6/setup.6.gz share/man/man6/kelbra.prg.6.gz share/man/man6/morkanth.prg.6.gz \
    share/man/man6/morkanth-record.6.gz share/applications/morkanth.desktop \
    share/icons/hicolor/256x256/apps/morkanth.png \
    share/bash-completion/completions/morkanth-record share/doc/morkanth/copyright; do
    [ -s "$prefix/$file" ] || { echo "the installation has no $file"; failed=1; }
done
if [ "$(head -c 8 "$prefix/share/icons/hicolor/256x256/apps/morkanth.png" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
    echo "the icon is not a PNG"
    failed=1
fi

cd "$root/elsewhere" || exit 1
actual=$("$prefix/bin/morkanth-record" --hash) || { echo "the installed morkanth-record --hash failed"; exit 1; }
if ! diff <(cat "$stored") <(echo "$actual"); then
    echo "the installed recorder's frames differ from the stored ones (< stored, > installed)"
    failed=1
fi
# Without a terminal the installed setup stops at once; it gets that far only when it has found
# the show beside it.
said=$("$prefix/bin/setup" < /dev/null 2>&1)
case $said in
    "setup: needs a terminal"*) ;;
    *) echo "the installed setup said: $said"; failed=1 ;;
esac
[ -z "$(ls -A "$root/elsewhere")" ] || { echo "something was written into the folder it ran in"; failed=1; }
exit $failed
