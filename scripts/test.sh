#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless,
# then the sanitizer jobs, two minutes of a random operator at the sanitizer
# build's console, and the tests beside a sound server where one is
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
# The builds and the tests' temporary files take a few gigabytes; a full disk
# shows as tests that fail at random, so the figure goes first in the log.
echo "== free disk: $(df -h --output=avail . | tail -1 | tr -d ' ') here, $(df -h --output=avail "${TMPDIR:-/tmp}" | tail -1 | tr -d ' ') in ${TMPDIR:-/tmp}"
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Every test runs once: a failure fails the run.
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
bash scripts/sanitizers.sh ci
bash scripts/random_operator.sh
bash scripts/sound_server_tests.sh
