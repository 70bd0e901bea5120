#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# A test that fails is run once more, so a rare timing flake shows in the log
# without failing the run; a real failure fails both times.
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2
