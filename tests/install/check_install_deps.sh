#!/usr/bin/env bash
# scripts/install-deps on a system without apt: it installs nothing, names what the chosen set
# needs and what it could not find here, and fails; an unknown set is refused with the usage.
#   check_install_deps.sh SOURCE_DIR
set -u
script=$1/scripts/install-deps
bin=$(mktemp -d /tmp/morkanth-no-apt-XXXXXX)
trap 'rm -rf "$bin"' EXIT
# A PATH with the shell and the few commands the script uses, and no apt, compiler or cmake.
for tool in bash cat head id env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
failed=0
said=$(PATH=$bin "$bin/bash" "$script" play 2>&1)
status=$?
[ $status -eq 1 ] || { echo "without apt, play ended with $status, not 1"; failed=1; }
for part in "this system has no apt-get" "SDL2, libopenmpt" "Not found here: c++ cmake pkg-config make"; do
    case $said in
        *"$part"*) ;;
        *) echo "without apt, play did not say \"$part\": $said"; failed=1 ;;
    esac
done
said=$(PATH=$bin "$bin/bash" "$script" everything 2>&1)
status=$?
[ $status -eq 2 ] && [ "${said#usage: scripts/install-deps [play|video|}" != "$said" ] ||
    { echo "an unknown set gave status $status and: $said"; failed=1; }
exit $failed
