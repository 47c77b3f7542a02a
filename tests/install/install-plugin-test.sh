#!/usr/bin/env bash
# Runs the install script against a stand-in build folder in a home folder of its own
# and checks where the plug-in and the user guide end up.
#
# usage: install-plugin-test.sh INSTALL_SCRIPT
set -euo pipefail

script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

build=$scratch/build
mkdir -p "$build/src/Quorvane_artefacts/Release/VST" "$build/guide"
printf 'library' > "$build/src/Quorvane_artefacts/Release/VST/Quorvane.so"
printf '%%PDF-1.4' > "$build/guide/Quorvane User Guide.pdf"
chmod 755 "$build/guide/Quorvane User Guide.pdf"

fail () { echo "FAILED: $*" >&2; exit 1; }

check () {
    local home=$1 dataHome=$2
    cmp -s "$build/src/Quorvane_artefacts/Release/VST/Quorvane.so" "$home/.vst/Quorvane.so" \
        || fail "plug-in not in $home/.vst"
    local guide="$dataHome/Druvessa/Quorvane/Quorvane User Guide.pdf"
    cmp -s "$build/guide/Quorvane User Guide.pdf" "$guide" || fail "guide not at $guide"
    [ ! -x "$guide" ] || fail "the installed guide is executable"
}

# The default data folder, also when XDG_DATA_HOME is relative.
for dataHome in "" "relative/data"; do
    home=$scratch/home-${dataHome//\//-}
    HOME=$home XDG_DATA_HOME=$dataHome "$script" "$build" >/dev/null
    check "$home" "$home/.local/share"
done

# An absolute XDG_DATA_HOME.
HOME=$scratch/home-xdg XDG_DATA_HOME=$scratch/data "$script" "$build" >/dev/null
check "$scratch/home-xdg" "$scratch/data"

# Without a guide the plug-in is still installed; without a plug-in nothing is.
rm "$build/guide/Quorvane User Guide.pdf"
HOME=$scratch/home-noguide XDG_DATA_HOME= "$script" "$build" >/dev/null
[ -f "$scratch/home-noguide/.vst/Quorvane.so" ] || fail "plug-in not installed without a guide"
[ -d "$scratch/home-noguide/.local/share/Druvessa/Quorvane" ] || fail "no product folder without a guide"

if HOME=$scratch/home-none "$script" "$scratch/nothing" >/dev/null 2>&1; then
    fail "installing without a built plug-in succeeded"
fi
[ ! -e "$scratch/home-none/.vst" ] || fail "a plug-in folder was made without a plug-in"

echo "install-plugin: all checks passed"
