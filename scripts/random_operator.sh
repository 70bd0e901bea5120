#!/usr/bin/env bash
# The random operator: the console of the sanitizer build (build-asan, made by
# scripts/sanitizers.sh) on an X display of its own (Xvfb), receiving from the
# simulated Hermes radio, driven for two minutes by a seeded random sequence
# of operator actions (tests/peers/random_operator): clicks mostly on the
# panel's buttons, the wheel over the VFOs and the panadapter, keys (pastes
# among them), the menus' dialogs and the panel's windows opened and closed,
# the power switched, the radio stopped and started again once. It fails when
# the console crashes, a sanitizer reports, the status bar's clock stands
# still in the window for 10 s, or the console does not end with 0 within
# 10 s of a SIGTERM with a whole orvex.ini.
# Everything runs in a private network namespace that has only loopback.
#   scripts/random_operator.sh [SEED]
# The seed (also ORVEX_OPERATOR_SEED) replays a run's choices; without one a
# fresh seed is drawn and printed. ORVEX_OPERATOR_SECONDS sets the length.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$PWD/${ORVEX_OPERATOR_BUILD:-build-asan}
seed=${1:-${ORVEX_OPERATOR_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}}
seconds=${ORVEX_OPERATOR_SECONDS:-120}
console=$build/orvex
radio=$build/tests/peers/hermes_sim/hermes_sim
operator=$build/tests/peers/random_operator/random_operator

if [ "${ORVEX_OPERATOR_INSIDE:-}" != 1 ]; then
  unshare -rn true || { echo "random operator: needs a network namespace of its own (unshare -rn)"; exit 1; }
  for program in "$console" "$radio" "$operator"; do
    [ -x "$program" ] || { echo "random operator: $program is missing: bash scripts/sanitizers.sh build-only"; exit 1; }
  done
  run=$(mktemp -d "${TMPDIR:-/tmp}/orvex-operator.XXXXXX")
  echo "== Random operator: seed $seed, $seconds s, its logs in $run"
  status=0
  ORVEX_OPERATOR_INSIDE=1 ORVEX_OPERATOR_RUN=$run unshare -rn bash "$0" "$seed" || status=$?
  if [ $status -ne 0 ]; then
    echo "random operator: the run failed; again with the same seed: bash scripts/random_operator.sh $seed"
    exit $status
  fi
  rm -rf "$run"
  exit 0
fi

# In the namespace: loopback only, its own X display.
run=$ORVEX_OPERATOR_RUN
ip link set lo up
home=$run/home
mkdir -p "$home/AppData/Roaming/Orvex" "$run/work"
printf '[SDR]\nDeviceArgs="type=hermes,addr=127.0.0.2"\nMidiConsole=true\n' > "$home/AppData/Roaming/Orvex/orvex.ini"
# The rig files are looked up beside the working directory.
ln -s "$build/OmniRigFiles" "$run/work/OmniRigFiles"

# Xvfb picks a free display number and writes it once it takes clients.
exec 3< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1600x1200x24 2> "$run/xvfb.log")
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
read -r -t 60 number <&3 || { echo "random operator: Xvfb did not start:"; cat "$run/xvfb.log"; exit 2; }

cd "$run/work"
# Sounds go nowhere (tests/support/alsa_test.conf); the console is judged by
# its own sanitizers, the radio's and the operator's leaks are not its own.
mkdir -m 700 "$run/runtime"
export XDG_RUNTIME_DIR=$run/runtime HOME=$home DISPLAY=:$number ALSA_CONFIG_PATH=$root/tests/support/alsa_test.conf
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=0
"$operator" --seed "$seed" --seconds "$seconds" --log "$run/actions.log" \
  --settings "$home/AppData/Roaming/Orvex/orvex.ini" \
  --program-log "$run/console.log" --radio-log "$run/radio.log" \
  --program /usr/bin/env ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan_x11.supp "$console" \
  --radio "$radio"
