#!/usr/bin/env bash
# Set-up, build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=${KORVO_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DKORVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build"
jobs=$(nproc)
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
