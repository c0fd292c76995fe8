#!/bin/sh
# Plays a show full screen on a private X server with a window manager, checks a screenshot
# (whole-pixel scaling, centring, black borders), then ends the show with a key and expects
# status 0. Exits 77 (skipped) when the X tools or the show's directory are missing.
#   fullscreen_under_x.sh <vt_test_xshow> <pattern|letterbox> <directory> <program> [args...]
# The program runs in the directory; vt_test_xshow checks the screenshot in the given mode.
set -u
checker=$1
mode=$2
dir=$3
shift 3

if [ ! -d "$dir" ]; then
    echo "skipped: no directory $dir to run the show in"
    exit 77
fi

for tool in Xvfb openbox xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

. "$(dirname "$0")/../support/private_x.sh"

# In sanitizer builds: the X and D-Bus client libraries keep allocations until exit. The show
# draws on this X server, whatever drivers the caller's environment names.
(cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec "$@" </dev/null >"$work/show.log" 2>&1) &
show_pid=$!
pids="$pids $show_pid"
poll 100 xdotool search --name '^PTC-driver$' || fail "no window titled PTC-driver"
sleep 4  # loading, then the intro fades the first part in over 3 seconds

# Loading every part can take a while on a busy machine: keep looking for up to a minute.
checked=no
attempt=0
while [ "$attempt" -lt 40 ]; do
    attempt=$((attempt + 1))
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended before a key was pressed"
    timeout 20 import -window root -depth 8 "ppm:$work/shot.ppm" 2>"$work/import.log" &&
        "$checker" check "$mode" "$work/shot.ppm" >"$work/check.log" 2>&1 && {
        checked=yes
        break
    }
    sleep 1
done
cat "$work/check.log"
[ "$checked" = yes ] || fail "the screenshot does not show the frame scaled and letterboxed"

kill -0 "$show_pid" 2>/dev/null || fail "the show ended before a key was pressed"
window=$(xdotool search --name '^PTC-driver$' | head -n 1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key space
poll 100 sh -c "! kill -0 $show_pid" || fail "a key press did not end the show"
wait "$show_pid"
status=$?
pids=$(echo "$pids" | sed "s/ $show_pid//")
[ "$status" -eq 0 ] || fail "the show ended with status $status"
echo "full-screen show checked and ended by a key"
