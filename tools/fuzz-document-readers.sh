#!/usr/bin/env bash
# Runs each document reader's fuzz target (program files, bank files, host state
# chunks) for many inputs - 1,000,000 unless a number is given - from the committed
# seeds, the three side by side. Not part of CI, which runs each for a few thousand.
#
# An input that makes a target crash, leak, run out of memory or take longer than
# the time limit is copied into the target's folder of committed seeds
# (tests/fuzz/seeds/NAME/fault-*), so that every later run, CI's included, starts from
# it; commit it with the fix. Each target's log is build/fuzz/long-run/NAME.log.
#
# usage: tools/fuzz-document-readers.sh [INPUTS [SECONDS PER INPUT]]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-1000000}
timeLimit=${2:-30}
build=build/fuzz
work=$build/long-run

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export ASAN_OPTIONS=abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON \
    -DQUORVANE_SANITIZERS=address,undefined,fuzzer-no-link
cmake --build "$build" --parallel "$(nproc)" --target quorvane_fuzz_targets

# One target: a fresh corpus, the committed seeds, and its faults kept as seeds.
runTarget () {
    local name=$1 seeds=tests/fuzz/seeds/$1
    local corpus=$work/$name-corpus faults=$work/$name-faults
    rm -rf "$corpus" "$faults"
    mkdir -p "$corpus" "$faults"

    local status=0
    "$build/tests/quorvane_fuzz_$name" -runs="$runs" -max_len=65536 -timeout="$timeLimit" \
        -print_final_stats=1 -artifact_prefix="$faults/" "$corpus" "$seeds" >"$work/$name.log" 2>&1 || status=$?

    for fault in "$faults"/*; do
        [ -e "$fault" ] || continue
        cp "$fault" "$seeds/fault-$(basename "$fault")"
        echo "$name: kept $seeds/fault-$(basename "$fault")"
    done

    echo "$name: $(grep -E '^stat::number_of_executed_units' "$work/$name.log" || echo 'no final stats'), exit code $status"
    return $status
}

mkdir -p "$work"
pids=()
for name in programxml bankxml hoststate; do
    runTarget "$name" &
    pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

exit $status
