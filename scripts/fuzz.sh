#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for a bounded time, starting from the corpus the
# build writes. Fails when any target reports a finding (crash, hang, leak,
# out-of-bounds access, undefined behaviour); the input that found it is kept
# in build-fuzz/fuzz/findings.
#
#   scripts/fuzz.sh [seconds per target, default 20] [target ...]
#   FUZZ_JOBS=n      targets run side by side (default 2)
#   FUZZ_BUILD=dir   build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-20}"
shift || true
JOBS="${FUZZ_JOBS:-2}"
BUILD="${FUZZ_BUILD:-build-fuzz}"

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DPW_FUZZ=ON -DPW_SANITIZE=ON \
    -DPW_BUILD_EDITOR=OFF -DPW_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_all

OUT="$BUILD/fuzz"
if [ $# -gt 0 ]; then
    TARGETS=("$@")
else
    mapfile -t TARGETS < <(grep -v '^$' "$OUT/targets.txt")
fi
mkdir -p "$OUT/corpus" "$OUT/findings" "$OUT/logs"

run_one() {
    local t="$1"
    mkdir -p "$OUT/corpus/$t" "$OUT/seeds/$t"
    # The corpus folder keeps what earlier runs found; the seeds are read too.
    # Leaks are checked; stdout is closed (some readers print their warnings).
    if "$OUT/$t" "$OUT/corpus/$t" "$OUT/seeds/$t" \
        -max_total_time="$SECONDS_EACH" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$OUT/findings/$t-" \
        >"$OUT/logs/$t.log" 2>&1; then
        local execs cov
        execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/logs/$t.log" | grep -o '[0-9]*$' || true)
        cov=$(grep -o 'cov: [0-9]*' "$OUT/logs/$t.log" | tail -1 || true)
        echo "fuzz $t: ok (${execs:-?} runs, ${cov:-cov: ?})"
    else
        echo "fuzz $t: FAILED (log: $OUT/logs/$t.log)"
        tail -40 "$OUT/logs/$t.log"
        return 1
    fi
}

failed=0
running=0
for t in "${TARGETS[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait -n || failed=$((failed + 1))
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
done

# Closing line in the plain "N passed, N failed" form.
echo "fuzz: ${#TARGETS[@]} targets, ${SECONDS_EACH} s each"
echo "fuzz: $((${#TARGETS[@]} - failed)) passed, ${failed} failed"
if [ "$failed" -ne 0 ]; then
    echo "fuzz: the inputs that found something are in $OUT/findings"
    exit 1
fi
