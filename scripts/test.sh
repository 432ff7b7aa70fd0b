#!/usr/bin/env bash
# Installs what is missing, builds the plain and the sanitizer builds and runs every test in both,
# and the tests of reading and saving on several threads under ThreadSanitizer.
# With FUZZ_SECONDS=N (CI sets 60) each fuzzer also runs for N seconds from a scratch copy of its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

echo "== plain build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== ASan + UBSan build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs"

echo "== ThreadSanitizer: reading and saving on several threads"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target storage_tst_datafile storage_tst_safefile \
  storage_tst_csvparallel storage_tst_journal ledger_tst_diaryfigures ledger_tst_helperthreads \
  ledger_tst_parallel ledger_tst_totalsinparallel replay_datafile
tsan=build-tsan
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"
"$tsan/tests/storage/storage_tst_datafile" -silent readsInStretches \
  "savesLargeDiaryInBlocks:every text held" "savesLargeDiaryInBlocks:a text not held in a late block" \
  readsLongTextsAsOneThreadDoes
"$tsan/tests/storage/storage_tst_safefile" -silent
"$tsan/tests/storage/storage_tst_csvparallel" -silent
"$tsan/tests/storage/storage_tst_journal" -silent bulkInsertsReadBackInParts
"$tsan/tests/ledger/ledger_tst_diaryfigures" -silent
"$tsan/tests/ledger/ledger_tst_helperthreads" -silent
"$tsan/tests/ledger/ledger_tst_parallel" -silent
"$tsan/tests/ledger/ledger_tst_totalsinparallel" -silent
"$tsan/tests/fuzz/replay_datafile" tests/fuzz/corpus/datafile tests/fuzz/regressions/datafile
unset TSAN_OPTIONS

if [ "${FUZZ_SECONDS:-0}" -gt 0 ] && [ -x scripts/fuzz.sh ]; then
  echo "== fuzzers, ${FUZZ_SECONDS}s each"
  scripts/fuzz.sh "$FUZZ_SECONDS"
fi
echo "== all tests passed"
