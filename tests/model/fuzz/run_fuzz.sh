#!/bin/bash
# Builds the model fuzz target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer and
# runs it for a bounded time:
#   bash tests/model/fuzz/run_fuzz.sh [all|build|run] [work dir] [seconds]   (all, build-model/fuzz, 60)
# clang 14 knows no -fexec-charset=GBK, so the Chinese literals of this build are UTF-8; what is
# checked here (no crash, no read out of range, no undefined behaviour) does not depend on them.
set -euo pipefail
MODE=${1:-all}
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
OUT=${2:-$SRC/build-model/fuzz}
SECONDS_TO_RUN=${3:-60}
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/home"

if [ "$MODE" != run ]; then

QT_INC=$(pkg-config --cflags Qt6Core 2>/dev/null || echo "-I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore")
QT_LIB=$(pkg-config --libs Qt6Core 2>/dev/null || echo "-lQt6Core")
FLAGS="-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -I$SRC/model -I$SRC/platform/afx -I$SRC/platform/gdi -I$SRC/platform/setrix $QT_INC"

# Only what the readers under test need, so unrelated platform code cannot break this build.
SOURCES=(
  "$SRC"/platform/afx/{CString,numtext,codec,prompts,afxarchive,afxfile,folders,programname}.cpp
  "$SRC"/platform/setrix/{SetrixInfo,SetrixSettings,SetrixTables,SetrixAnchorage}.cpp
  "$SRC"/model/formula.cpp "$SRC"/model/gradetable.cpp "$SRC"/model/steelgrade.cpp "$SRC"/model/steelspec.cpp "$SRC"/model/hook.cpp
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
fi
[ "$MODE" = build ] && exit 0

cp -n "$SRC"/tests/model/fuzz/corpus/* "$OUT/corpus/" 2>/dev/null || true
export XDG_CONFIG_HOME="$OUT/home" XDG_DATA_HOME="$OUT/home" LC_NUMERIC=C
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=0
"$OUT/model_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=600 -timeout=10 \
  -print_final_stats=1 "$OUT/corpus"
