# Shared by the viewer's shell tests: the processor time a process uses.
# cpu_ticks PID: its user + system time in clock ticks so far.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null
}

# quiet_window PID SECONDS PERCENT TRIES: true as soon as the process used less than PERCENT
# of one core over a window of SECONDS, trying up to TRIES windows in a row (the process may
# still be loading or replaying in the first ones). Prints the last window's figure.
quiet_window() {
    pid=$1 seconds=$2 percent=$3 tries=$4
    hz=$(getconf CLK_TCK)
    while [ "$tries" -gt 0 ]; do
        before=$(cpu_ticks "$pid") || return 1
        [ -n "$before" ] || return 1
        sleep "$seconds"
        after=$(cpu_ticks "$pid")
        [ -n "$after" ] || return 1
        used=$(awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" \
            'BEGIN { printf "%.1f", (a - b) * 100 / hz / s }')
        echo "cpu: $used % of a core over $seconds s"
        awk -v u="$used" -v p="$percent" 'BEGIN { exit !(u < p) }' && return 0
        tries=$((tries - 1))
    done
    return 1
}
