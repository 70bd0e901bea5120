#!/usr/bin/env bash
# Runs every libFuzzer target for longer than CI does, niced, FUZZ_JOBS of them
# at once (default 8; each target is one process):
#   scripts/fuzz.sh [SECONDS]          (default 1200 each)
#   FUZZ_RUNS=10000000 scripts/fuzz.sh (a number of executions instead)
# Builds them first in build-asan (ASan+UBSan, clang). The corpora grow in
# build-asan/fuzz/<target>; findings land beside them; each target's log,
# with its execution count, in build-asan/fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
export FUZZ_SECONDS=${1:-1200}
bash scripts/sanitizers.sh build-only
cd build-asan
mkdir -p fuzz
# Each target's command and environment as CTest has them, run directly: the
# test's own time limit is the one for CI's short run.
mapfile -t runs < <(ctest --show-only=json-v1 -L fuzz | python3 -c '
import json, shlex, sys
for test in json.load(sys.stdin)["tests"]:
    env = next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"), [])
    print(test["name"].removeprefix("fuzz."), shlex.join(["env", *env, *test["command"]]))
')
status=0
for run in "${runs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_JOBS:-8}" ]; do wait -n || status=1; done
  eval "nice -n 10 ${run#* }" > "fuzz/${run%% *}.log" 2>&1 &
done
for job in $(jobs -p); do wait "$job" || status=1; done
for run in "${runs[@]}"; do
  t=${run%% *}
  echo "$t: $(grep -ho 'stat::number_of_executed_units: *[0-9]*' "fuzz/$t.log" | tail -1 | grep -o '[0-9]*$') runs"
done
exit $status
