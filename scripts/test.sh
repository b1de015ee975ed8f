#!/usr/bin/env bash
# Builds everything with the tests and runs the whole suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test
ctest --test-dir build/test --output-on-failure --timeout 600

# The stored-state fuzzer: a second, lean clang build of the shared code with
# sanitizers and coverage; any finding (crash, sanitizer report, setting out of
# range, slow input) fails the run.
fuzz_build=build/fuzz
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZEVO_SANITIZE=address,undefined -DZEVO_BUILD_FUZZER=ON -DZEVO_BUILD_TESTS=OFF
cmake --build "$fuzz_build" --target zevo_state_fuzzer
mkdir -p "$fuzz_build/corpus"
"$fuzz_build/tests/fuzz/zevo_state_fuzzer" -max_total_time=60 -timeout=10 \
    -dict=tests/fuzz/state.dict -artifact_prefix="$fuzz_build/" \
    "$fuzz_build/corpus" tests/fuzz/corpus
