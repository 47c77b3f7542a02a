#!/usr/bin/env bash
# Runs the tests of the two Windows builds under Wine, then the Linux build's
# comparison of their libraries with its own, in a temporary Wine prefix and under
# a virtual X display when there is no display.
#
# usage: tools/run-windows-tests.sh WINDOWS64_BUILD WINDOWS32_BUILD LINUX_BUILD
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 3 ]; then
    echo "usage: $0 WINDOWS64_BUILD WINDOWS32_BUILD LINUX_BUILD" >&2
    exit 2
fi

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

jobs=$(nproc)
# A Windows test takes seconds; one that runs for minutes has hung in Wine.
testSeconds=300
# Under load Wine now and then fails to start a test program at all ("Application
# could not be started"), so a failed test runs once more before it counts.
retry=(--repeat until-pass:2)

QUORVANE_WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wine.XXXXXX")
export QUORVANE_WINEPREFIX

cleanUp () {
    tools/wine-run.sh --stop
    rm -rf "$QUORVANE_WINEPREFIX" "$QUORVANE_WINEPREFIX.lock"
}
trap cleanUp EXIT

tools/wine-run.sh --boot

# The two builds' tests wait on Wine more than they compute, so they run side by
# side; each one's report is shown whole once both are done. The tests that read
# their windows back from the screen (label gui) share the one display, so they run
# afterwards, one at a time: a window of another test would cover theirs.
status=0
pids=()

for dir in "$1" "$2"; do
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout "$testSeconds" "${retry[@]}" -LE gui >"$dir/wine-tests.log" 2>&1 &
    pids+=($!)
done

for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

cat "$1/wine-tests.log" "$2/wine-tests.log"

for dir in "$1" "$2"; do
    ctest --test-dir "$dir" --output-on-failure --timeout "$testSeconds" "${retry[@]}" -L gui || status=1
done
ctest --test-dir "$3" --output-on-failure --timeout "$testSeconds" -L windows-builds || status=1
exit $status
