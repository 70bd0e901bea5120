#!/usr/bin/env bash
# Sanitizer builds with clang, and their runs:
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer, with the fuzz
#               targets: the whole suite once; LeakSanitizer on a start and
#               quit of the program; every fuzz target for 60 s, in parallel.
#   build-tsan  ThreadSanitizer: the tests that run threads (ORVEX_TSAN=1;
#               Debian's Qt is not built with it, and its own locks and
#               atomics show as races until scripts/tsan.supp covers them).
#   scripts/sanitizers.sh [build-only | ci]
# CI (the ci argument) runs the ASan suite, the leak check and the fuzz
# targets; any sanitizer report fails its test, and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache hits across checkouts in other folders (CI clones anew each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs=$(nproc)

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" \
    > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}
build() {
  cmake --build "$1" -j "$jobs" > "$1.build.log" 2>&1 || { grep -E 'error|Error' -A5 "$1.build.log" | head -60; return 1; }
}
mkdir -p build-asan
configure build-asan -DORVEX_SANITIZE=address,undefined -DORVEX_FUZZ=ON
build build-asan
if [ "${ORVEX_TSAN:-0}" = 1 ]; then
  configure build-tsan -DORVEX_SANITIZE=thread
  build build-tsan
fi
[ "${1:-}" = build-only ] && exit 0

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests' own fixtures keep some objects to the end on purpose; leaks are
# judged on the program itself below, whose start and quit are those tests.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the suite"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
  ctest --test-dir build-asan -LE fuzz -E '^(Signals/ProgramStop|ProgramStart)' -j "$jobs" --timeout 600 --output-on-failure
echo "== LeakSanitizer: a start and quit of the program"
ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build-asan -R '^(Signals/ProgramStop|ProgramStart)' -j "$jobs" --timeout 600 --output-on-failure

echo "== Fuzz targets, 60 s each, all at once"
ctest --test-dir build-asan -L fuzz -j "$jobs" --timeout 600 -V > build-asan/fuzz.log 2>&1 && fuzz_status=0 || fuzz_status=$?
grep -E 'Test +#|tests passed|FAILED|ERROR|stat::number_of_executed_units' build-asan/fuzz.log || true
[ $fuzz_status -eq 0 ] || { tail -80 build-asan/fuzz.log; exit 1; }

if [ "${ORVEX_TSAN:-0}" = 1 ]; then
  echo "== ThreadSanitizer: the threaded tests"
  # Threads in these: the workers' handshake, the SDR thread, the CAT server,
  # the CW decoder's thread, the USB drivers' transfer threads, the MIDI input.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
    ctest --test-dir build-tsan \
    -R "${ORVEX_TSAN_TESTS:-^(WorkerTest|CatServer|SdrThread|DecoderThreadTest|HackrfDriver|LimeDriver|BladerfDriver|EttusDriver|SdrplayDriver|MidiDevice|KeyerQueue)[./]}" \
    -j "$jobs" --timeout 600 --output-on-failure
fi
