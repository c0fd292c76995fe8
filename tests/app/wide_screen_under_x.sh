#!/bin/sh
# The viewer on a 1920 x 1080 screen (a private X server with a window manager):
#  1. full screen without options: the frame three times (1536 x 768), the cursor hidden;
#  2. --scale fit: the frame as wide as the screen; --fullscreen --scale 2: twice, as asked;
#  3. --window --scale 4 says it does not fit and takes 3; the picture follows a resize;
#  4. no sound device and no terminal: it plays muted with a notice above the frame;
#  5. --controls: S writes the frame as a PNG where the program was started, H shows the keys.
# Each run is ended by a key, with status 0. Exits 77 (skipped) without the X tools or data.
#   wide_screen_under_x.sh <vellatrox> <vt_test_xshow> <data directory>
set -u
program=$1
checker=$2
data=$3
[ -f "$data/gurka.tsc" ] || { echo "skipped: no data tree at $data"; exit 77; }
for tool in Xvfb openbox xdotool import identify; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
XVFB_SCREEN=1920x1080x24
. "$(dirname "$0")/../support/private_x.sh"
mkdir "$work/started"

# start NAME ARGS...: runs the viewer in the background from $work/started, 100 s into the show
# (the particle scenes: a lit frame); sets show_pid and window.
start() {
    name=$1
    shift
    (cd "$work/started" && exec env SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        "$program" --data "$data" --from 100 "$@" </dev/null >"$work/$name.log" 2>&1) &
    show_pid=$!
    pids="$pids $show_pid"
    poll 300 xdotool search --name '^PTC-driver$' || fail "$name: no window titled PTC-driver"
    window=$(xdotool search --name '^PTC-driver$' | head -n 1)
}

# shot NAME WHAT ARGS...: a screenshot (of the screen, or of the window with WHAT=window)
# passes vt_test_xshow's check ARGS within half a minute (loading and the seek come first).
shot() {
    name=$1 what=$2
    shift 2
    tries=30
    while [ "$tries" -gt 0 ]; do
        kill -0 "$show_pid" 2>/dev/null || fail "$name: the viewer ended early"
        if [ "$what" = window ]; then target=$window; else target=root; fi
        timeout 20 import -window "$target" -depth 8 "ppm:$work/shot.ppm" 2>/dev/null &&
            "$checker" check "$1" "$work/shot.ppm" "$2" ${3:-} >"$work/check.log" 2>&1 && {
            cat "$work/check.log"
            return 0
        }
        sleep 1
        tries=$((tries - 1))
    done
    cat "$work/check.log"
    fail "$name: the screen is not as expected"
}

# finish NAME KEY: the key ends the viewer with status 0.
finish() {
    kill -0 "$show_pid" 2>/dev/null || fail "$1: the viewer ended before the key"
    xdotool key --window "$window" "$2"
    poll 200 sh -c "! kill -0 $show_pid" || fail "$1: the key $2 did not end it"
    wait "$show_pid"
    status=$?
    pids=$(echo "$pids" | sed "s/ $show_pid//")
    [ "$status" -eq 0 ] || fail "$1: ended with status $status"
}

start plain --mute
shot plain screen letterbox 288 3
xdotool mousemove 960 540
sleep 0.5
"$checker" cursor || fail "plain: the cursor shows over the full-screen show"
finish plain space

start fit --mute --scale fit
shot fit screen letterbox 288 fit
finish fit space

start two --mute --fullscreen --scale 2
shot two screen letterbox 288 2
finish two space

start big --mute --window --scale 4
sleep 1
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "${geometry%x*}" = 1536 ] || fail "big: the window is $geometry, not 1536 wide"
grep -q "scale 4 does not fit" "$work/big.log" || fail "big: no word that scale 4 does not fit"
xdotool windowsize "$window" 800 500
shot resized window letterbox 288
finish big space
echo "full screen x3, fit, scale 2, a window too large for scale 4, a resized window"

(cd "$work/started" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=none-such \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$program" --data "$data" --from 100 \
    </dev/null >"$work/muted.log" 2>&1) &
show_pid=$!
pids="$pids $show_pid"
poll 300 xdotool search --name '^PTC-driver$' || fail "muted: no window"
window=$(xdotool search --name '^PTC-driver$' | head -n 1)
shot muted screen notice 288
grep -q "no sound device" "$work/muted.log" || fail "muted: no word of the missing sound device"
finish muted space
echo "without a sound device and a terminal: muted, with a notice on screen"

start keys --mute --controls
shot keys screen letterbox 288
xdotool key --window "$window" s
poll 50 sh -c "ls '$work/started'/vellatrox-*.png" || fail "keys: S wrote no screenshot"
size=$(identify -format '%wx%h' "$work/started"/vellatrox-*.png)
[ "$size" = 512x256 ] || fail "keys: the screenshot is $size, not the 512 x 256 frame"
xdotool key --window "$window" h
shot help screen notice 288
finish keys q
echo "S wrote $(basename "$work/started"/vellatrox-*.png), H shows the keys"
