#!/bin/bash
# Builds the pasted-picture fuzz target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it for a bounded time:
#   bash tests/tables/fuzz/run_fuzz.sh [all|build|run] [work dir] [seconds]   (all, build-tables/fuzz, 60)
# Playback runs the player korvo-emfplay (libemf2svg) in a process of its own under limits, as the
# program does: what is checked here is the metafile check, that no answer of the player (crash,
# hang, flood, anything it prints) harms the caller, and the SVG renderer over what it prints.
set -euo pipefail
MODE=${1:-all}
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
OUT=${2:-$SRC/build-tables/fuzz}
SECONDS_TO_RUN=${3:-60}
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/home"

if [ "$MODE" != run ]; then
QT_INC=$(pkg-config --cflags Qt6Core Qt6Gui Qt6Svg)
QT_LIB=$(pkg-config --libs Qt6Core Qt6Gui Qt6Svg)
FLAGS="-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -I$SRC/tables/barlist $QT_INC"
clang++ $FLAGS -c "$SRC/tables/barlist/emfbytes.cpp" -o "$OUT/obj/emfbytes.o"
# The player as the program has it: plain, in a process of its own under limits.
clang++ -std=c++17 -O1 -g "$SRC/tables/emfplay/emfplay.cpp" -o "$OUT/korvo-emfplay" -lemf2svg
clang++ $FLAGS -fsanitize=fuzzer -c "$SRC/tests/tables/fuzz/tables_fuzz.cpp" -o "$OUT/obj/tables_fuzz.o"
clang++ -fsanitize=fuzzer,address,undefined -o "$OUT/tables_fuzz" "$OUT/obj/tables_fuzz.o" "$OUT/obj/emfbytes.o" \
  $QT_LIB
fi
[ "$MODE" = build ] && exit 0

cp -n "$SRC"/tests/tables/fuzz/corpus/* "$OUT/corpus/" 2>/dev/null || true
chmod 700 "$OUT/home"
export XDG_CONFIG_HOME="$OUT/home" XDG_DATA_HOME="$OUT/home" XDG_RUNTIME_DIR="$OUT/home" LC_NUMERIC=C
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=0
"$OUT/tables_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$OUT/corpus"
