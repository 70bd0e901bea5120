#!/usr/bin/env bash
# Sanitizer builds with clang, and their runs:
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer, with the fuzz
#               targets: the whole suite once; LeakSanitizer on a start and
#               quit of the program; every fuzz target for 60 s, in parallel.
#   build-tsan  ThreadSanitizer: the tests that run threads.
#   scripts/sanitizers.sh [build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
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
mkdir -p build-asan build-tsan
configure build-asan -DORVEX_SANITIZE=address,undefined -DORVEX_FUZZ=ON &
asan_cfg=$!
configure build-tsan -DORVEX_SANITIZE=thread &
tsan_cfg=$!
wait $asan_cfg
wait $tsan_cfg
# Both at once: each waits on its own links part of the time.
build build-asan &
asan_build=$!
build build-tsan &
tsan_build=$!
wait $asan_build
wait $tsan_build
[ "${1:-}" = build-only ] && exit 0

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests' own fixtures keep some objects to the end on purpose; leaks are
# judged on the program itself below.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the suite"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
  ctest --test-dir build-asan -LE fuzz -E '^(Signals/ProgramStop|ProgramStart)' -j "$jobs" --timeout 600 --output-on-failure
echo "== LeakSanitizer: a start and quit of the program"
ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build-asan -R '^(Signals/ProgramStop|ProgramStart)' -j "$jobs" --timeout 600 --output-on-failure

echo "== Fuzz targets, 60 s each, beside ThreadSanitizer on the threaded tests"
ctest --test-dir build-asan -L fuzz -j "$jobs" --timeout 600 --output-on-failure > build-asan/fuzz.log 2>&1 &
fuzz=$!
# Threads in these: workers, the SDR thread, the drivers' receive and
# transmit threads, the CAT server, the sound streams, the engine's channels.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
  ctest --test-dir build-tsan -R "${ORVEX_TSAN_TESTS:-^(Worker|CatServer|HermesLink|HermesDriver|SdrThread|PanelRadioTest|RadioEndToEnd|DspEndToEnd|Channel|HackrfDriver|Lime|Ettus|Bladerf|Sdrplay|MidiDevice)}" \
  -j "$jobs" --timeout 600 --output-on-failure
tsan_status=$?
fuzz_status=0
wait $fuzz || fuzz_status=$?
cat build-asan/fuzz.log | grep -E 'Test +#|tests passed|FAILED|ERROR|stat::number_of_executed_units' || true
[ $fuzz_status -eq 0 ] || { tail -80 build-asan/fuzz.log; exit 1; }
exit $tsan_status
