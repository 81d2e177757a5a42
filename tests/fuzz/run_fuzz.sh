#!/usr/bin/env bash
# The fuzz targets of the stored files (korvo_fuzz, one binary, one form per run):
#   run_fuzz.sh build <work folder>                 configure and build cmake/fuzz with clang, write
#                                                   the seeds (KORVO_FUZZ_DATA: the shipped data)
#   run_fuzz.sh run <work folder> <form> <seconds>  fuzz one form for a bounded time
# Forms: formula library shape bar process template cover table settings project rawmaterial quantity jgd
# request definition rules.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=${1:?mode}
work=${2:?work folder}
mkdir -p "$work"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_odr_violation=0
export QT_QPA_PLATFORM=offscreen LC_NUMERIC=C

if [ "$mode" = build ]; then
  jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
  CC=clang CXX=clang++ cmake -S "$root/cmake/fuzz" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=None >/dev/null
  cmake --build "$work/build" -j "$jobs"
  rm -rf "$work/seeds"
  mkdir -p "$work/seeds/formula"
  cp "$root"/tests/fuzz/corpus-formula/* "$work/seeds/formula/"
  KORVO_FUZZ_SEEDS="$work/seeds" "$work/build/korvo_fuzz"
  ls "$work/seeds"
  exit 0
fi

if [ "$mode" = run ]; then
  form=${3:?form}
  seconds=${4:-10}
  mkdir -p "$work/corpus/$form" "$work/seeds/$form" "$work/artifacts"
  extra=()
  [ "$form" = formula ] && extra=(-max_len=600)
  # New inputs go to the work corpus; the seeds stay as written.
  KORVO_FUZZ_FORM=$form "$work/build/korvo_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$form-" "${extra[@]}" \
    "$work/corpus/$form" "$work/seeds/$form"
  exit 0
fi
echo "run_fuzz.sh: unknown mode $mode" >&2
exit 2
