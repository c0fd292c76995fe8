#!/bin/sh
# The live show never spins: on the dummy video driver (which claims vsync but does not wait
# for it), muted, the program must keep under 35 % of a core in each of its first two seconds,
# started at the beginning and started by a seek into the show. The figure is the process's
# own processor time over each second measured on the wall clock, so a loaded machine that
# runs it late or slowly makes the check no harder. Exits 77 (skipped) without the data tree.
#   start_cpu.sh <vellatrox> <data directory> [limit in per cent, default 35]
set -u
program=$1
data=$2
[ -f "$data/gurka.tsc" ] || { echo "skipped: no data tree at $data"; exit 77; }
. "$(dirname "$0")/cpu_window.sh"
hz=$(getconf CLK_TCK)
limit=${3:-35}
uptime_s() { awk '{print $1}' /proc/uptime; }

log=$(mktemp)
pid=
trap '[ -z "$pid" ] || { kill $pid 2>/dev/null; wait $pid 2>/dev/null; }; rm -f "$log"' EXIT
failed=0
for from in 0 2; do
    start=$(uptime_s)
    SDL_VIDEODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        "$program" --data "$data" --mute --from "$from" </dev/null >"$log" 2>&1 &
    pid=$!
    before=0
    for second in 1 2; do
        sleep 1
        ticks=$(cpu_ticks "$pid")
        [ -n "$ticks" ] || { echo "FAILED: the program ended (from $from s)"; cat "$log"; exit 1; }
        at=$(uptime_s)
        used=$(awk -v a="$ticks" -v b="$before" -v hz="$hz" -v s="$at" -v t="$start" \
            'BEGIN { printf "%.1f", (a - b) * 100 / hz / (s - t) }')
        echo "from $from s, second $second: $used % of a core"
        awk -v u="$used" -v p="$limit" 'BEGIN { exit !(u > p) }' && failed=1
        before=$ticks start=$at
    done
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    pid=
done
[ $failed -eq 0 ] || { echo "FAILED: a second above $limit % of a core"; exit 1; }
echo "no second above $limit % of a core"
