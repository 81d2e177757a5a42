#!/bin/bash
# Builds the model fuzz target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer and
# runs it for a bounded time (default 60 s): bash tests/model/fuzz/run_fuzz.sh [seconds] [build dir]
# clang 14 knows no -fexec-charset=GBK, so the Chinese texts of this build are UTF-8; the readers
# under test see the same bytes either way.
set -euo pipefail
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
OUT=${2:-$SRC/build-model/fuzz}
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/home"

QT_INC=$(pkg-config --cflags Qt6Core 2>/dev/null || echo "-I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore")
QT_LIB=$(pkg-config --libs Qt6Core 2>/dev/null || echo "-lQt6Core")
FLAGS="-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -I$SRC/model -I$SRC/platform/afx -I$SRC/platform/setrix $QT_INC"

SOURCES=(
  "$SRC"/platform/afx/*.cpp
  "$SRC"/platform/setrix/*.cpp
  "$SRC"/model/formula.cpp "$SRC"/model/steelgrade.cpp "$SRC"/model/steelspec.cpp "$SRC"/model/hook.cpp
)
objs=()
for f in "${SOURCES[@]}"; do
  o="$OUT/obj/$(echo "${f#$SRC/}" | tr '/' '_').o"
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then
    clang++ $FLAGS -c "$f" -o "$o" &
    while [ "$(jobs -r | wc -l)" -ge 3 ]; do sleep 0.2; done
  fi
  objs+=("$o")
done
wait
clang++ $FLAGS -fsanitize=fuzzer -c "$SRC/tests/model/fuzz/model_fuzz.cpp" -o "$OUT/obj/model_fuzz.o"
clang++ -fsanitize=fuzzer,address,undefined -o "$OUT/model_fuzz" "$OUT/obj/model_fuzz.o" "${objs[@]}" $QT_LIB

cp -n "$SRC"/tests/model/fuzz/corpus/* "$OUT/corpus/" 2>/dev/null || true
export XDG_CONFIG_HOME="$OUT/home" XDG_DATA_HOME="$OUT/home" LC_NUMERIC=C
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=0
"$OUT/model_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=600 -timeout=10 \
  -print_final_stats=1 "$OUT/corpus"
