#!/usr/bin/env bash
# Runs the Windows builds' programs under Wine; the Windows builds' tests run
# through it (cmake/toolchains/mingw-w64.cmake names it as their emulator).
#
#   tools/wine-run.sh PROGRAM.exe [ARGS...]   run a program, making the prefix first if needed
#   tools/wine-run.sh --boot                  make the prefix and keep its Wine server running
#   tools/wine-run.sh --stop                  end the prefix's Wine server and its programs
#
# The prefix is $QUORVANE_WINEPREFIX, else build/wineprefix. Wine needs an X display:
# run under xvfb-run where there is none.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bootSeconds=${QUORVANE_WINEBOOT_TIMEOUT:-300}

export WINEPREFIX=${QUORVANE_WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=-all
# No prompts to install Mono or Gecko, no desktop menu entries, and no debugger
# waiting on a program that crashed: it fails at once instead.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

readyMark="$WINEPREFIX/.quorvane-ready"

fail () {
    echo "wine-run: $*" >&2
    exit 1
}

# Makes the prefix once; concurrent callers wait for the first one. A wineboot that
# hangs is ended after bootSeconds, and the run fails.
bootPrefix () {
    mkdir -p "$WINEPREFIX"
    exec 9>"$WINEPREFIX.lock"
    flock 9

    if [ ! -f "$readyMark" ]; then
        if ! timeout --kill-after=10 "$bootSeconds" wineboot -i >/dev/null 2>&1; then
            wineserver -k >/dev/null 2>&1 || true
            fail "wineboot did not set up $WINEPREFIX within $bootSeconds seconds"
        fi

        touch "$readyMark"
    fi

    exec 9>&-
}

[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is not set); run the Windows tests under xvfb-run"
command -v wine >/dev/null || fail "Wine is not installed; run tools/setup-debian.sh"

case "${1:-}" in
    --boot)
        # A persistent server spares each test program starting its own; status 2
        # means a server already runs for the prefix.
        mkdir -p "$WINEPREFIX"
        wineserver -p || [ $? -eq 2 ]
        bootPrefix
        ;;
    --stop)
        wineserver -k >/dev/null 2>&1 || true
        ;;
    "")
        fail "no program given"
        ;;
    *)
        [ -f "$readyMark" ] || bootPrefix
        exec wine "$@"
        ;;
esac
