#!/bin/sh
# The viewer live on a private X server with a window manager, muted with no sound driver set:
#  1. --window --scale 2 opens a 1024 x 768 window, not full screen; a key ends it, status 0;
#  2. --controls: Space pauses (and the paused program sleeps), F goes full screen, Q quits
#     with status 0;
#  3. after the natural end the waiting program sleeps; a key ends it with status 0.
# Exits 77 (skipped) when the X tools or the data tree are missing.
#   viewer_under_x.sh <vellatrox> <data directory>
set -u
program=$1
data=$2
[ -f "$data/gurka.tsc" ] || { echo "skipped: no data tree at $data"; exit 77; }
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/cpu_window.sh"

. "$(dirname "$0")/../support/private_x.sh"

# start NAME ARGS...: runs the viewer in the background; sets show_pid and window.
start() {
    name=$1
    shift
    env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        "$program" --data "$data" --mute "$@" </dev/null >"$work/$name.log" 2>&1 &
    show_pid=$!
    pids="$pids $show_pid"
    poll 300 xdotool search --name '^PTC-driver$' || fail "$name: no window titled PTC-driver"
    window=$(xdotool search --name '^PTC-driver$' | head -n 1)
}

# finish NAME KEY: the key ends the viewer with status 0.
finish() {
    kill -0 "$show_pid" 2>/dev/null || fail "$1: the viewer ended before the key"
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --window "$window" "$2"
    poll 200 sh -c "! kill -0 $show_pid" || fail "$1: the key $2 did not end it"
    wait "$show_pid"
    status=$?
    pids=$(echo "$pids" | sed "s/ $show_pid//")
    [ "$status" -eq 0 ] || fail "$1: ended with status $status"
}

start scale --window --scale 2
sleep 1
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1024x768" ] || fail "scale: the window is $geometry, not 1024x768"
xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN && fail "scale: the window is full screen"
echo "window of 1024 x 768, not full screen"
sleep 3  # keys count once the intro is over
finish scale space

start pause --window --controls --from 100
sleep 2
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" space
quiet_window "$show_pid" 2 20 20 || fail "pause: the paused viewer keeps a core busy"
xdotool key --window "$window" f
poll 50 sh -c "xprop -id $window _NET_WM_STATE | grep -q FULLSCREEN" || fail "controls: F did not go full screen"
finish pause q

start end --window --from 253.4
quiet_window "$show_pid" 2 20 30 || fail "end: the wait after the end keeps a core busy"
finish end Return
echo "viewer checked under X: window size, pause, the end, keys"
