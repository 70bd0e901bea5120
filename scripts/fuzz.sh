#!/usr/bin/env bash
# Runs every libFuzzer target for longer than CI does, all at once, niced:
#   scripts/fuzz.sh [SECONDS]          (default 1200 each)
#   FUZZ_RUNS=10000000 scripts/fuzz.sh (a number of executions instead)
# Builds them first in build-asan (ASan+UBSan, clang). The corpora grow in
# build-asan/fuzz/<target>; findings land beside them; each target's log,
# with its execution count, in build-asan/fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1200}
bash scripts/sanitizers.sh build-only
cd build-asan
mapfile -t targets < <(ctest -N -L fuzz | sed -n 's/.*Test *#[0-9]*: fuzz\.//p')
for t in "${targets[@]}"; do
  FUZZ_SECONDS=$seconds nice -n 10 ctest -R "^fuzz\.$t\$" --timeout $((seconds + 600)) \
    --output-on-failure > "fuzz/$t.log" 2>&1 &
done
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
for t in "${targets[@]}"; do
  echo "$t: $(grep -ho 'stat::number_of_executed_units: *[0-9]*' "fuzz/$t.log" | tail -1 | grep -o '[0-9]*$') runs"
done
exit $status
