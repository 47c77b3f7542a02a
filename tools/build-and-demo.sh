#!/usr/bin/env bash
# Builds the plug-in and the bundled host, shows what a host sees of the plug-in
# and renders a short demo through it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build" --target Quorvane_VST quorvane-host

plugin="$build/src/Quorvane_artefacts/Release/VST/Quorvane.so"
host="$build/tools/quorvane-host"

"$host" info "$plugin" | sed -n "1,40p"
"$host" render "$plugin" --notes "48:0:2:100,55:0.5:1.5:90,60:1:1:80,64:1.5:1.5:110" \
    --seconds 4 --rate 48000 --block 256 --out demo.wav
echo "Plug-in: $plugin"
