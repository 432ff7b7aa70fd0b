#!/usr/bin/env bash
# Runs every fuzzer for N seconds (default 60) from a scratch copy of its committed corpus and
# prints the executions each reached. A crash fails the script; its input is copied to
# tests/fuzz/regressions/<target>/ so that it can be committed and replayed by every build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(records datafile namelist datetext money cp932 journal csv)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for t in "${targets[@]}"; do
  work=$scratch/$t
  mkdir -p "$work/corpus" "$work/findings"
  cp tests/fuzz/corpus/"$t"/* "$work/corpus/"
  if [ -d tests/fuzz/regressions/"$t" ]; then
    cp tests/fuzz/regressions/"$t"/* "$work/corpus/" 2>/dev/null || true
  fi
  rc=0
  build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -dict=tests/fuzz/"$t".dict -artifact_prefix="$work/findings/" -print_final_stats=1 \
    "$work/corpus" >"$work/log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  echo "fuzz_$t: ${execs:-?} executions in ${seconds}s"
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
    failed+=("$t")
    mkdir -p tests/fuzz/regressions/"$t"
    cp "$work"/findings/* tests/fuzz/regressions/"$t"/ 2>/dev/null || true
    echo "fuzz_$t FAILED (exit $rc); inputs copied to tests/fuzz/regressions/$t/:"
    ls -1 "$work/findings"
    grep -E 'ERROR|check failed|SUMMARY|runtime error' "$work/log" | head -n 20 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers with findings: ${failed[*]}"
  exit 1
fi
echo "no findings"
