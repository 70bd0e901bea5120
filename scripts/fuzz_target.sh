#!/usr/bin/env bash
# Runs one libFuzzer target:  fuzz_target.sh TARGET SECONDS CORPUS [-OPTION...] [SEED_FOLDER...]
# New inputs are kept in CORPUS between runs; the seed folders are only read.
# A finding is kept beside CORPUS (TARGET-crash-...) and fails the run.
# FUZZ_RUNS=N stops after N executions instead of SECONDS.
set -euo pipefail
target=$1 seconds=${FUZZ_SECONDS:-$2} corpus=$3
shift 3
mkdir -p "$corpus"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
limit=(-max_total_time="$seconds")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
# No allocation and free stacks are kept: recording them took a third of a
# file parser's time. Every fault is still caught, and a finding replayed
# (TARGET FILE) shows the full stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0}
# The program's own log is silenced inside the target; stdout (libraries'
# chatter) is closed too, the sanitizers' reports go to stderr.
HOME=$home "$target" "${limit[@]}" -timeout=30 -rss_limit_mb=4096 -close_fd_mask=1 \
  -print_final_stats=1 -artifact_prefix="$(dirname "$corpus")/$(basename "$target")-" "$corpus" "$@"
