#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build dir build-fuzz/, or $FUZZ_BUILD_DIR) and runs
# each for N seconds, J at a time, each with its corpus in fuzz/corpus/<harness> (seeded from
# fuzz/seeds/<harness> when that exists). A finding stops that harness and leaves its input as
# crash-*, leak-*, timeout-* or oom-* in the corpus folder; the script then exits non-zero.
#   fuzz/run_fuzzers.sh [seconds=60] [jobs=3] [harness...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-60}
JOBS=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIX_FUZZ=ON
fi
cmake --build "$BUILD" --target fuzz_all -j "${BUILD_JOBS:-3}"

HARNESSES=("$@")
if [ ${#HARNESSES[@]} -eq 0 ]; then
  for f in "$ROOT"/fuzz/fuzz_*.cpp; do HARNESSES+=("$(basename "$f" .cpp)"); done
fi
export QT_QPA_PLATFORM=offscreen
# Freed memory stays poisoned for the next 16 MB of frees, not 256 MB: a use after free within a
# run is caught either way, and cycling through the larger pool cost the workbook harnesses 7-25 %
# of each run in page faults. Allocation stacks are kept eight frames deep. A finding replays with
# full stacks and the full pool under plain ASAN_OPTIONS.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:malloc_context_size=8:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/fuzz/lsan.supp}
LOGS="$BUILD/fuzz-logs"
mkdir -p "$LOGS"

run_one() {
  local h=$1 corpus="$ROOT/fuzz/corpus/$1" seeds=()
  mkdir -p "$corpus"
  [ -d "$ROOT/fuzz/seeds/$h" ] && seeds=("$ROOT/fuzz/seeds/$h")
  # A feature counts as rare until seen 8 times, not 255: every feature a run meets is looked up in
  # the list of rare ones, which at 255 grows to thousands in harnesses that cover much code and
  # took up to half of their time; the hundred rarest stay rare either way. An input's share of
  # the mutations is weighed by its running time against the average input's, a slow one getting
  # less and a fast one more: a workbook harness then runs 1.4-2.2 times as many inputs and finds
  # new coverage as fast.
  (cd "$corpus" && "$BUILD/fuzz/$h" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2560 \
      -max_len=4096 -entropic_feature_frequency_threshold=8 -entropic_scale_per_exec_time=1 -print_final_stats=1 -artifact_prefix="$corpus/" "$corpus" "${seeds[@]}") > "$LOGS/$h.log" 2>&1
}

declare -A PIDS
for h in "${HARNESSES[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  run_one "$h" & PIDS[$h]=$!
done
status=0
for h in "${HARNESSES[@]}"; do
  if wait "${PIDS[$h]}"; then result=ok; else result=FINDING; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$LOGS/$h.log" | grep -o '[0-9]*$' || echo '?')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$LOGS/$h.log" | grep -o '[0-9]*$' || echo '?')
  printf '%-18s %-8s %12s executions %7s/s  (log: %s)\n' "$h" "$result" "$runs" "$rate" "$LOGS/$h.log"
done
exit $status
