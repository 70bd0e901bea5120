#!/usr/bin/env bash
# Installs the Debian packages Orvex needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  fonts-dejavu-core fonts-dejavu-extra
  portaudio19-dev libasound2-dev
  libfftw3-dev libliquid-dev librtmidi-dev
  libhackrf-dev libuhd-dev libboost-dev libboost-system-dev liblimesuite-dev libbladerf-dev libusb-1.0-0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  socat iproute2 libhamlib-utils flrig
  xvfb openbox xdotool
  libx11-dev libxtst-dev libxcomposite-dev
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# A desktop's automatic updates may hold the package manager's locks for a
# while: each apt-get step waits for them this long (seconds) instead of
# failing at once.
lock_wait=${ORVEX_APT_LOCK_WAIT:-300}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# apt-get "$@", waiting up to $lock_wait s for a lock another package manager
# holds. apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout) but
# gives up at once on the package lists' lock that "update" takes, so a
# refused lock is tried again here until the time is up.
apt_get() {
  local deadline=$((SECONDS + lock_wait)) errors status
  errors=$(mktemp)
  while :; do
    status=0
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" 2>"$errors" || status=$?
    cat "$errors" >&2
    if [ "$status" -eq 0 ]; then
      rm -f "$errors"
      return 0
    fi
    if ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock' "$errors"; then
      rm -f "$errors"
      return "$status"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "apt-get $1: another package manager still holds its lock after ${lock_wait} s;" \
        "run this again once it is done" >&2
      rm -f "$errors"
      return "$status"
    fi
    echo "apt-get $1: another package manager (automatic updates?) holds its lock; waiting for it, up to $((deadline - SECONDS)) s more..." >&2
    sleep 5
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
