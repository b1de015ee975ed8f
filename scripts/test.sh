#!/usr/bin/env bash
# Builds everything with the tests and runs the whole suite through ctest,
# then again under AddressSanitizer with UndefinedBehaviorSanitizer, and the
# tests that run threads together under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler cache entries that do not depend on where the checkout lives.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

bash scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test
ctest --test-dir build/test --output-on-failure --timeout 600

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_SANITIZE=address,undefined
cmake --build build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure --timeout 900

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_SANITIZE=thread
cmake --build build/tsan --target zevo_tests zevo_standalone_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build/tsan --output-on-failure --timeout 900 \
        -R 'ConcurrencyStress|RunningAnalysis|OfflineHandOff|StalledReader|TransportFollowing|LiveLogger|StandaloneApp'

# The fuzzers for stored states and for the tool's audio file readers: a
# second, lean clang build of the shared code with sanitizers and coverage; any
# finding (crash, sanitizer report, setting out of range, audio claimed beyond
# the file, slow input) fails the run.
fuzz_build=build/fuzz
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZEVO_SANITIZE=address,undefined -DZEVO_BUILD_FUZZER=ON -DZEVO_BUILD_TESTS=OFF
cmake --build "$fuzz_build" --target zevo_state_fuzzer zevo_audio_file_fuzzer
mkdir -p "$fuzz_build/corpus" "$fuzz_build/audio-corpus"
"$fuzz_build/tests/fuzz/zevo_state_fuzzer" -max_total_time=60 -timeout=10 \
    -dict=tests/fuzz/state.dict -artifact_prefix="$fuzz_build/" \
    "$fuzz_build/corpus" tests/fuzz/corpus
"$fuzz_build/tests/fuzz/zevo_audio_file_fuzzer" -max_total_time=60 -timeout=10 -malloc_limit_mb=256 \
    -dict=tests/fuzz/audio.dict -artifact_prefix="$fuzz_build/audio-" \
    "$fuzz_build/audio-corpus" tests/fuzz/audio-corpus
