#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless,
# then the sanitizer jobs, and the tests beside a sound server where one is
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Every test runs once: a failure fails the run.
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
bash scripts/sanitizers.sh ci
bash scripts/sound_server_tests.sh
