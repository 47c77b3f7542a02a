#!/usr/bin/env bash
# Runs a command on the X display in DISPLAY or, when there is none, on a virtual one.
#
# usage: tools/with-display.sh COMMAND [ARGUMENT...]
set -euo pipefail

# Listing a test program's tests needs no display.
if [ -n "${DISPLAY:-}" ] || [[ " $* " == *" --gtest_list_tests "* ]]; then
    exec "$@"
fi

exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
