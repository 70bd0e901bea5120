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
  socat iproute2 libhamlib-utils
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
