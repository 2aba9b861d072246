#!/usr/bin/env bash
# morkanth.prg started without a player: the window opens, the screen goes back to text mode, the
# farewell line is printed byte for byte and the exit status is 0. Then the same program without
# any display says why on stderr and exits non-zero.
set -u
prg=$1
# SDL's system libraries leave allocations behind at exit that are not ours to report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
dir=$(mktemp -d)
trap 'rm -rf "$dir"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null' EXIT

# A texture volume of eight 256 x 200 pictures of colour 0.
python3 - "$dir/virtual.vol" <<'PY'
import sys
entry = bytes([0, 1, 200, 0]) + bytes(51200)
open(sys.argv[1], "wb").write(entry * 8)
PY

# The server picks a free display itself and names it on the pipe.
exec 3< <(Xvfb -displayfd 1 -noreset -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r number <&3 || { echo "Xvfb did not start"; exit 1; }
display=:$number

cd "$dir"
out=$(DISPLAY=$display SDL_AUDIODRIVER=dummy timeout 20 "$prg" | od -An -c | tr -s ' ')
status=${PIPESTATUS[0]}
expected=$(printf 'safe exit rulez 4 zawsze!\r\n' | od -An -c | tr -s ' ')
fail=0
if [ "$status" != 0 ]; then echo "exit status $status, expected 0"; fail=1; fi
if [ "$out" != "$expected" ]; then echo "printed: $out"; echo "expected: $expected"; fail=1; fi

err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$prg" 2>&1 >/dev/null)
status=$?
if [ "$status" = 0 ]; then echo "without a display the exit status was 0"; fail=1; fi
case "$err" in *window*) ;; *) echo "without a display stderr said: $err"; fail=1 ;; esac
exit $fail
