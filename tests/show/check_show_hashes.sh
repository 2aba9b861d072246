#!/usr/bin/env bash
# Runs the whole show and compares its per-scene frame counts and hashes with the stored ones.
# After a deliberate change to the show, refresh them with: scripts/refresh-show-hashes
set -u
record=$1
stored=$2
actual=$("$record" --hash) || { echo "morkanth-record --hash failed"; exit 1; }
if ! diff <(cat "$stored") <(echo "$actual"); then
    echo "The show's frames differ from the stored ones (lines marked < are stored, > are now)."
    echo "If the change is meant, refresh them with: scripts/refresh-show-hashes"
    exit 1
fi
