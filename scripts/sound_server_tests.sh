#!/usr/bin/env bash
# The tests on a machine with a sound server, as most desktops are. Starts a
# PulseAudio server of its own (a null sink, a socket in a temporary folder,
# nothing of the user's session) where every client finds it, as the
# machine's ALSA route to PulseAudio does once a server runs, then:
#   1. the suite in build/ and the ThreadSanitizer tests in build-tsan/
#      (where scripts/sanitizers.sh built them): each test sets up its own
#      sound devices and never reaches the server;
#   2. the window tests that set up no speaker, under ThreadSanitizer, with
#      the desktop's route added to their ALSA configuration: the program
#      plays to the server, inside the process of the test.
# Skipped (exit 0) where pulseaudio or libasound2-plugins is not installed.
#   scripts/sound_server_tests.sh
#   ORVEX_SOUND_TESTS=regex   only the tests in build/ that match
set -euo pipefail
cd "$(dirname "$0")/.."

plugin=$(ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so 2> /dev/null | head -1 || true)
if ! command -v pulseaudio > /dev/null || [ -z "$plugin" ]; then
  echo "sound_server_tests: skipped, pulseaudio or libasound2-plugins is not installed"
  exit 0
fi

server=$(mktemp -d)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  rm -rf "$server"
}
trap stop_server EXIT

# No client may start a server of its own, or find the user's.
printf 'autospawn = no\n' > "$server/client.conf"
export PULSE_CLIENTCONFIG=$server/client.conf PULSE_SERVER=unix:$server/native
HOME=$server XDG_RUNTIME_DIR=$server PULSE_RUNTIME_PATH=$server PULSE_STATE_PATH=$server \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target="file:$server/server.log" \
  -L "module-native-protocol-unix socket=$server/native auth-anonymous=1" -L module-null-sink &
server_pid=$!
for _ in $(seq 100); do
  [ -S "$server/native" ] && break
  sleep 0.1
done
if [ ! -S "$server/native" ]; then
  echo "sound_server_tests: the PulseAudio server did not start"
  cat "$server/server.log"
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
tsan="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"

echo "== The suite, beside a running PulseAudio server"
ctest --test-dir build -R "${ORVEX_SOUND_TESTS:-.}" -j "$jobs" --timeout 300 --output-on-failure

if [ ! -f build-tsan/CTestTestfile.cmake ]; then
  echo "sound_server_tests: no build-tsan (scripts/sanitizers.sh builds it), ThreadSanitizer left out"
  exit 0
fi
echo "== ThreadSanitizer: the threaded tests, beside the server"
tsan_tests=$(bash scripts/sanitizers.sh tsan-tests)  # the same selection as there
TSAN_OPTIONS=$tsan ctest --test-dir build-tsan -R "$tsan_tests" -E '^HermesStream\.ALongReceiveRun' \
  --no-tests=error -j "$jobs" --timeout 600 --output-on-failure

echo "== ThreadSanitizer: the window playing to the server"
printf '%s\n' 'pcm.pulse { type pulse }' 'ctl.pulse { type pulse }' \
  'pcm.!default { type pulse }' 'ctl.!default { type pulse }' > "$server/route.conf"
# The runtime stops when a library its suppressions name is unloaded, and
# ALSA unloads its PulseAudio plugin, and with it libpulse, with the last
# device it closes: preloaded, libpulse stays for the whole run.
ORVEX_TEST_ALSA_ADDED=$server/route.conf LD_PRELOAD=libpulse.so.0 TSAN_OPTIONS=$tsan \
  ctest --test-dir build-tsan -R '^(PanelControlsTest|PanelRadioTest|DecoderWindowTest)[./]' --no-tests=error \
  -j "$jobs" --timeout 600 --output-on-failure
