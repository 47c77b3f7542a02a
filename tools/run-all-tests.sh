#!/usr/bin/env bash
# Builds and runs every test: a Release build; the 64-bit and 32-bit Windows
# builds, whose tests run under Wine and whose libraries are compared with the
# Linux one; the same Linux tests under AddressSanitizer and
# UndefinedBehaviorSanitizer; and the JUCE-free engine under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# Paths inside the repository count as relative, so a clone in another folder (as CI
# makes) reuses the compiler cache; debug information may then name the first
# clone's folders.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

release=build/release
windows64=build/windows64
windows32=build/windows32

timed () {
    local name=$1 start=$SECONDS; shift
    echo "== $name"
    "$@"
    echo "== $name: $((SECONDS - start)) s"
}

configure () {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
}

# Parallel builds share the machine: each starts no new job while the load is high.
build () {
    cmake --build "$1" --parallel "$jobs" -- -l "$jobs"
}

configureAndBuild () {
    local dir=$1; shift
    configure "$dir" "$@"
    build "$dir"
}

# Builds into a log of its own, shown when the build fails.
buildQuietly () {
    local dir=$1
    build "$dir" >"$dir/build.log" 2>&1 || { tail -n 60 "$dir/build.log"; echo "building $dir failed; see $dir/build.log"; return 1; }
}

runTests () {
    local dir=$1; shift
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600 "$@"
}

buildPluginsTogether () {
    configure "$release" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_WARNINGS_AS_ERRORS=ON \
        -DQUORVANE_WINDOWS_BUILDS="$root/$windows64;$root/$windows32"
    configure "$windows64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
    configure "$windows32" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake

    local pids=() status=0
    for dir in "$release" "$windows64" "$windows32"; do
        buildQuietly "$dir" &
        pids+=($!)
    done

    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done

    return $status
}

timed "Windows libraries (libpng, libjpeg, GoogleTest)" tools/build-windows-deps.sh
timed "build: Linux, Windows 64-bit, Windows 32-bit" buildPluginsTogether
timed "test: Linux" runTests "$release" -LE windows-builds
timed "test: Windows under Wine" tools/run-windows-tests.sh "$windows64" "$windows32" "$release"

export ASAN_OPTIONS=abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
timed "build: AddressSanitizer" configureAndBuild build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZERS=address,undefined
timed "test: AddressSanitizer" runTests build/asan

# The document readers' fuzz targets: a fixed number of inputs from a fixed seed each.
fuzzDocumentReaders () {
    cmake -S . -B build/fuzz -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON \
        -DQUORVANE_SANITIZERS=address,undefined,fuzzer-no-link
    cmake --build build/fuzz --parallel "$jobs" --target quorvane_fuzz_targets
    ctest --test-dir build/fuzz -L fuzz --output-on-failure --timeout 600
}

timed "fuzz: document readers" fuzzDocumentReaders

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
timed "build: ThreadSanitizer" configureAndBuild build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZERS=thread -DQUORVANE_ENGINE_ONLY=ON -DQUORVANE_WARNINGS_AS_ERRORS=ON
timed "test: ThreadSanitizer" runTests build/tsan
