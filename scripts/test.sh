#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Every test runs once: a failure fails the run.
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
