#!/usr/bin/env bash
# run.sh [TARGET...]: builds the fuzzers with clang, seeds their corpora and runs each target
# for FUZZ_SECONDS (default 60), FUZZ_JOBS at a time (default 4). Prints the executions of
# each target; a finding leaves its input under $FUZZ_DIR/findings and ends with status 1.
# Replay one with: $FUZZ_BUILD/bin/vellatrox-replay TARGET FILE.
#   FUZZ_KEEP_GOING=1  go on after a finding (collects every finding of a long run)
#   FUZZ_BUILD  the clang build tree (default build-fuzz)
#   FUZZ_DIR    corpora, findings and logs (default $FUZZ_BUILD/work)
#   FUZZ_DATA   the generated data tree for seeds (default build/data)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-4}
build=${FUZZ_BUILD:-build-fuzz}
work=${FUZZ_DIR:-$build/work}
data=${FUZZ_DATA:-build/data}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(pcx jpeg lwo lws timescript syncscript module)

if [ ! -d "$data" ]; then
    echo "fuzz: no data tree at $data (make data, or set FUZZ_DATA)" >&2
    exit 2
fi
CC=clang CXX=clang++ cmake -S fuzz -B "$build" >/dev/null
# The machine is shared: a few compile jobs, like the other trees.
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-6}" >/dev/null
mkdir -p "$work"/{seeds,corpus,findings,logs,scratch}
work=$(cd "$work" && pwd) bin=$(cd "$build/bin" && pwd)
rm -rf "$work/seeds"
fuzz/seed-corpus.sh "$data" "$root/../shared/testdata" "$work/seeds" "$bin/vellatrox-hostile-seeds"

run_one() {
    local t=$1
    mkdir -p "$work/corpus/$t"
    # The scene and object targets load the files they name relative to the current folder:
    # an empty scratch folder keeps them from reading the show's data. The show keeps its
    # keys for the whole run; those targets release them, so leaks are findings everywhere.
    local leaks=1 mode=()
    # Keeping going runs the target in a child process that libFuzzer restarts after each
    # finding, so a known fault does not end a long run.
    [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && mode=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
    # Leak checking is switched off in AddressSanitizer itself too, or it runs again at exit.
    # Resources count as findings too: more than 2 GB resident or 10 s for one input is one.
    (cd "$work/scratch" && ASAN_OPTIONS="detect_leaks=$leaks" "$bin/vellatrox-fuzz-$t" "${mode[@]}" \
        -max_total_time="$seconds" -close_fd_mask=3 -detect_leaks=$leaks -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$work/findings/$t-" "$work/corpus/$t" "$work/seeds/$t" \
        </dev/null >"$work/logs/$t.log" 2>&1) || true
    # The last status line: "#N DONE ... exec/s: R" alone, "#N: ... exec/s R ..." in fork mode.
    local last execs found
    last=$(grep -E '^#[0-9]+' "$work/logs/$t.log" | tail -n 1)
    execs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")
    found=$(find "$work/findings" -name "$t-*" -size +0 | wc -l)
    if [ "$found" -eq 0 ] && grep -qE '^#[0-9]+[[:space:]]+DONE|INFO: exiting: 0' "$work/logs/$t.log"; then
        echo "fuzz $t: ${execs:-0} executions in ${seconds}s, no finding"
    else
        echo "fuzz $t: ${execs:-0} executions, FINDING: $found input(s) in $work/findings, log $work/logs/$t.log"
    fi
}
export -f run_one
export work bin seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' | tee "$work/summary.txt"
! grep -q FINDING "$work/summary.txt"
