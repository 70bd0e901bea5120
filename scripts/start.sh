#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvex.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The program finds its rig files beside its working directory.
cd build
exec ./orvex "$@"
