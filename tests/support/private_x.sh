# Sourced by the tests that run a program on a private X server: a work folder removed at the
# exit, fail and poll helpers, and an Xvfb (at a display number of its own choosing, never the
# viewer's screen) with openbox managing it, its screen XVFB_SCREEN (default 1280x1024x24). The
# caller has checked that Xvfb and openbox exist; afterwards DISPLAY names the server and $pids
# lists what cleanup ends.

work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    for pid in $pids; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAILED: $*"
    for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
    exit 1
}

# poll <tenths of a second> <command...>: true as soon as the command succeeds.
poll() {
    tries=$1
    shift
    while [ "$tries" -gt 0 ]; do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids="$!"
poll 100 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

openbox >"$work/openbox.log" 2>&1 &
pids="$pids $!"
sleep 1  # openbox must manage the screen before a window asks to be full screen
