#!/bin/sh
# After the natural end the program waits for a key without spinning: started just before the
# end of the show on the dummy video driver (no display, no keys), muted, it must settle to
# almost no processor time. Exits 77 (skipped) without the data tree.
#   end_wait_cpu.sh <vellatrox> <data directory>
set -u
program=$1
data=$2
[ -f "$data/gurka.tsc" ] || { echo "skipped: no data tree at $data"; exit 77; }
. "$(dirname "$0")/cpu_window.sh"

log=$(mktemp)
SDL_VIDEODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$program" --data "$data" --mute --from 253.4 </dev/null >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$log"' EXIT

# Loading and the replay take the first seconds; then the show is over and it waits.
if quiet_window "$pid" 2 5 30; then
    kill -0 "$pid" 2>/dev/null || { echo "FAILED: the program ended without a key"; cat "$log"; exit 1; }
    echo "the wait after the end uses no processor time to speak of"
    exit 0
fi
echo "FAILED: the wait after the end keeps a core busy"
cat "$log"
exit 1
