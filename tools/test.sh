#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer + UBSan,
# then the threaded tests (label "threaded") under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --deps-only

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVINDREL_SANITIZE=address
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVINDREL_SANITIZE=thread \
      -DVINDREL_BENCHMARKS=OFF
# Only the threaded tests run here, so only they are built.
tsan_targets=$(ctest --test-dir build-tsan -N -L threaded 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$tsan_targets" ]; then
  # shellcheck disable=SC2086
  cmake --build build-tsan -j "$jobs" --target $tsan_targets
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded
fi
# Each fuzz target once over its corpus, where clang is present (its libFuzzer
# runtime is installed on demand).
if command -v clang++-14 > /dev/null || command -v clang++ > /dev/null; then
  tools/setup.sh --fuzz-deps
  tools/fuzz.sh --corpus-only
fi
echo "test: all passed"
