#!/usr/bin/env bash
# Builds the solve_json fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for a bounded
# time over the seed requests.
#   run_fuzz.sh [build|run|all] [work folder] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mode=${1:-all}
work=${2:-$root/build-fuzz}
seconds=${3:-60}
mkdir -p "$work/obj" "$work/corpus" "$work/artifacts"

if [ "$mode" = build ] || [ "$mode" = all ]; then
  flags=(-std=c++17 -O1 -gline-tables-only -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
         -I "$root/optimizer" -I "$root/tests/optimizer")
  sources=("$root"/optimizer/*.cpp "$root/tests/optimizer/plan_checker.cpp" "$here/fuzz_solve_json.cpp")
  jobs=$(nproc); [ "$jobs" -gt 3 ] && jobs=3
  pids=(); objs=(); failed=0
  for src in "${sources[@]}"; do
    obj="$work/obj/$(basename "${src%.cpp}").o"
    objs+=("$obj")
    clang++ "${flags[@]}" -c "$src" -o "$obj" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$jobs" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ "$failed" -eq 0 ] || { echo "fuzz target: compile failed" >&2; exit 1; }
  clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$work/fuzz_solve_json"
fi

if [ "$mode" = run ] || [ "$mode" = all ]; then
  # New inputs go to the work corpus; the seed folder stays as written.
  "$work/fuzz_solve_json" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/tests/data/optimizer/fuzz_seeds"
fi
