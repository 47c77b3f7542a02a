#!/usr/bin/env bash
# Builds and runs every test: a Release build, the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the JUCE-free engine under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

configure_and_test () {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600
}

configure_and_test build/release -DCMAKE_BUILD_TYPE=Release

export ASAN_OPTIONS=abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure_and_test build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZERS=address,undefined

# The document readers' fuzz targets: a fixed number of inputs from a fixed seed each.
cmake -S . -B build/fuzz -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON \
    -DQUORVANE_SANITIZERS=address,undefined,fuzzer-no-link
cmake --build build/fuzz --parallel "$jobs" --target quorvane_fuzz_targets
ctest --test-dir build/fuzz -L fuzz --output-on-failure --timeout 600

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
configure_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZERS=thread -DQUORVANE_ENGINE_ONLY=ON
