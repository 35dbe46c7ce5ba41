#!/usr/bin/env bash
# Measures what a clean build costs: clones the committed tree (HEAD, or the revision given) into a
# scratch folder, then configures, builds and runs every test there with the compiler cache off,
# printing the CPU-minutes (user + system) of each step. JOBS sets the parallel jobs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REV=${1:-HEAD}
bash "$ROOT/scripts/deps.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
git clone -q "$ROOT" "$WORK/src"
git -C "$WORK/src" checkout -q "$REV"
export CCACHE_DISABLE=1 QT_QPA_PLATFORM=offscreen
JOBS=${JOBS:-$(nproc)}
# The CPU time of a command and all it starts, as "user system" seconds (perl is part of every
# Debian system).
cpu() {
  perl -e 'my $rc = system(@ARGV); my @t = times; printf STDERR "%.1f %.1f\n", $t[2], $t[3]; exit($rc ? 1 : 0)' "$@"
}
step() {
  local name=$1; shift
  local t0 rc=0
  t0=$(date +%s)
  cpu "$@" > "$WORK/$name.log" 2> "$WORK/$name.cpu" || rc=$?
  local wall=$(( $(date +%s) - t0 ))
  local us
  us=$(tail -n 1 "$WORK/$name.cpu")
  awk -v n="$name" -v w="$wall" -v us="$us" 'BEGIN { split(us, a, " ");
    printf "%-9s %7.1f CPU-minutes (user %.1f, system %.1f), %d s\n", n, (a[1] + a[2]) / 60, a[1] / 60, a[2] / 60, w }'
  if [ $rc -ne 0 ]; then
    tail -n 40 "$WORK/$name.log"
    echo "$name failed"
    exit 1
  fi
}
echo "Revision $(git -C "$WORK/src" rev-parse --short HEAD), $JOBS jobs, $(nproc) cores, compiler cache off"
B=$WORK/src/build
step configure cmake -S "$WORK/src" -B "$B" -G Ninja
step build cmake --build "$B" -j "$JOBS"
step tests ctest --test-dir "$B" -j "$JOBS"
