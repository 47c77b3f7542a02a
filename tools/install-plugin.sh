#!/usr/bin/env bash
# Installs the Linux plug-in for the current user: Quorvane.so into ~/.vst, where hosts
# look for VST 2.4 plug-ins, and the product folder, with the user guide when it has
# been built, into the user's data folder ($XDG_DATA_HOME when it is absolute, else
# ~/.local/share) as Druvessa/Quorvane, where the about box's "User guide" and
# "Show folder" find it.
#
# usage: tools/install-plugin.sh [BUILD_FOLDER]     (build/release by default)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
guideName="Quorvane User Guide.pdf"

plugin="$build/src/Quorvane_artefacts/Release/VST/Quorvane.so"
if [ ! -f "$plugin" ]; then
    echo "no plug-in at $plugin: build it first (tools/build-and-demo.sh)" >&2
    exit 1
fi

case "${XDG_DATA_HOME:-}" in
    /*) dataHome=$XDG_DATA_HOME ;;
    *)  dataHome=$HOME/.local/share ;;
esac

pluginFolder=$HOME/.vst
productFolder=$dataHome/Druvessa/Quorvane

install -d "$pluginFolder" "$productFolder"
install -m 755 "$plugin" "$pluginFolder/Quorvane.so"
echo "installed $pluginFolder/Quorvane.so"

# The guide is built into the build folder or the repository's docs folder.
guide=$(find "$build" "$root/docs" -name "$guideName" -type f -print -quit 2>/dev/null || true)

if [ -n "$guide" ]; then
    # Not executable: the desktop opener refuses to open executable files.
    install -m 644 "$guide" "$productFolder/$guideName"
    echo "installed $productFolder/$guideName"
else
    echo "no user guide found in $build or docs: the product folder $productFolder has none yet"
fi
