#!/usr/bin/env bash
# Sanitizer builds with clang, and their runs:
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer, with the fuzz
#               targets: the whole suite once; LeakSanitizer on a start and
#               quit of the program; every fuzz target for 60 s, in parallel.
#   build-tsan  ThreadSanitizer: only the programs of the tests that run
#               threads, built after the runs above, and those tests
#               (ORVEX_TSAN=0 leaves them out; build-only does not build them).
#               Debian's Qt is not built with it: scripts/tsan.supp says
#               which of its calls are passed over, and why.
#   scripts/sanitizers.sh [build-only | ci | tsan-tests]
# CI (the ci argument) runs the ASan suite, the leak check, the fuzz targets
# and the ThreadSanitizer tests; any sanitizer report fails its test, and so
# the run.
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
  local dir=$1
  shift
  cmake --build "$dir" -j "$jobs" "$@" > "$dir.build.log" 2>&1 || { grep -E 'error|Error' -A5 "$dir.build.log" | head -60; return 1; }
}

# The threaded tests and the programs that hold them: the workers' handshake,
# the SDR thread (in the window, on a stand-in radio), the CAT server, the CW
# decoder's thread, the USB drivers' transfer threads, the Hermes driver's
# threads, the MIDI input, the keyer queue and the sound streams. Not here:
# the radio's end-to-end tests and the Hermes driver's 30 s run at 384 kS/s,
# whose real-time streams cannot keep their pace at the sanitizer's speed, and
# the Hamlib client's test, whose rigctl QProcess starts with a clone() this
# runtime cannot follow.
tsan_targets=(test_core test_control_cat test_control_midi test_cw_decoder_thread test_cw_keyer test_dsp_audio
  usb_hackrf_test usb_lime_test usb_ettus_test usb_bladerf_test usb_sdrplay_test test_radio_hermes_link
  test_mainwindow_core test_mainwindow_panel test_mainwindow_usb_open)
# The rig-control engine's thread, under the mcHF driver and in the window.
tsan_targets+=(test_mchf test_mainwindow_rig_control)
# The CAT server's handler on its own thread against the window applying its sets.
tsan_targets+=(test_mainwindow_cat_apply)
tsan_tests='^((Table/)?(HermesFault|HermesDiscovery)|HermesLink|HermesStream|HermesDevices|WorkerTest|CatServer|CatServerObject'
tsan_tests+='|SdrDecoderFeed|PanelRadioTest|PanelControlsTest|DecoderWindowTest|DecoderThreadTest|HackrfDriver'
tsan_tests+='|LimeDriver|BladerfDriver|EttusDriver|SdrplayDriver|MidiDevice|KeyerQueue|AudioOutput|AudioInput|AudioFifo'
tsan_tests+='|McHf|RigLine|Rig/RefusedRigFile|RigControlWindow|MergedPosts|CatBurst|CatPortGone'
tsan_tests+='|UsbOpenMessage)[./]'
# The ThreadSanitizer selection, for scripts/sound_server_tests.sh.
[ "${1:-}" = tsan-tests ] && { echo "${ORVEX_TSAN_TESTS:-$tsan_tests}"; exit 0; }

mkdir -p build-asan
configure build-asan -DORVEX_SANITIZE=address,undefined -DORVEX_FUZZ=ON
build build-asan
[ "${1:-}" = build-only ] && exit 0

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests' own fixtures keep some objects to the end on purpose; leaks are
# judged on the program itself below, whose start and quit are those tests.
# The tests labelled "realtime" check that a long stream is kept whole at the
# radio's pace, which this build is too slow for on a loaded machine; every
# other test waits for what it measures and runs here too. The window's radio
# tests measure what the program makes of the stream, not its pace: their
# simulated radio streams at a quarter of real time here (ORVEX_RADIO_SPEED),
# which this build keeps up with even on a machine loaded four times over.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the suite"
ORVEX_RADIO_SPEED=0.25 ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
  ctest --test-dir build-asan -LE 'fuzz|realtime' \
  -E '^(Signals/ProgramStop|ProgramStart)' \
  -j "$jobs" --timeout 600 --output-on-failure
echo "== LeakSanitizer: a start and quit of the program, each radio family's open, close and open"
ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build-asan \
  -R '^(Signals/ProgramStop|ProgramStart|Fakes/DeviceCycle\.|HermesDevices\.OpenCloseOpen|Sdrio(DeviceDefaults)?\.)' \
  -j "$jobs" --timeout 600 --output-on-failure

echo "== Fuzz targets, 60 s each, all at once"
ctest --test-dir build-asan -L fuzz -j "$jobs" --timeout 600 -V > build-asan/fuzz.log 2>&1 && fuzz_status=0 || fuzz_status=$?
grep -E 'Test +#|tests passed|FAILED|ERROR|stat::number_of_executed_units' build-asan/fuzz.log || true
[ $fuzz_status -eq 0 ] || { tail -80 build-asan/fuzz.log; exit 1; }

if [ "${ORVEX_TSAN:-1}" = 1 ]; then
  echo "== ThreadSanitizer: the threaded tests"
  configure build-tsan -DORVEX_SANITIZE=thread
  build build-tsan --target "${tsan_targets[@]}"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
    ctest --test-dir build-tsan -R "${ORVEX_TSAN_TESTS:-$tsan_tests}" -E '^HermesStream\.ALongReceiveRun' --no-tests=error \
    -j "$jobs" --timeout 600 --output-on-failure
fi
