#!/usr/bin/env bash
# Builds what the Windows builds need and no mingw-w64 package provides: static
# libpng and libjpeg from Debian's own sources, GoogleTest from the googletest
# package's sources, and a copy of the fst-dev reference headers (plain C) that a
# test compares our VST interface headers with. Each target's files go to
# build/thirdparty-<triplet>, where the toolchain files in cmake/toolchains find
# them; a target already built from the same sources is left as it is.
#
# usage: tools/build-windows-deps.sh [TRIPLET...]   (default: both Windows targets)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

triplets=("$@")
[ ${#triplets[@]} -gt 0 ] || triplets=(x86_64-w64-mingw32 i686-w64-mingw32)

sources="$root/build/thirdparty-src"
googletestSource=/usr/src/googletest
jobs=$(nproc)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The newest version of a source package that the archive really serves: a mirror
# may list a security update whose files it does not hold.
fetchSource () {
    local package=$1 version
    mkdir -p "$sources"

    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
        local folder="$sources/$package-${version#*:}"

        if [ -d "$folder" ]; then
            echo "$folder"
            return
        fi

        local download="$sources/download-$package"
        rm -rf "$download" && mkdir -p "$download"

        if (cd "$download" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
            local unpacked
            unpacked=$(find "$download" -mindepth 1 -maxdepth 1 -type d -print -quit)
            mv "$unpacked" "$folder"
            rm -rf "$download"
            echo "$folder"
            return
        fi
    done

    echo "build-windows-deps: cannot fetch the sources of $package; is there a deb-src entry (tools/setup-debian.sh adds one)?" >&2
    return 1
}

# Configures, builds and installs one CMake project for a target.
buildProject () {
    local triplet=$1 prefix=$2 source=$3 name=$4; shift 4
    local work="$root/build/thirdparty-work-$triplet/$name"
    rm -rf "$work" && mkdir -p "$work"
    cmake -S "$source" -B "$work" -G Ninja "${launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-${triplet%%-*}.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work.log" 2>&1 \
        && cmake --build "$work" --parallel "$jobs" >>"$work.log" 2>&1 \
        && cmake --install "$work" >>"$work.log" 2>&1 \
        || { echo "build-windows-deps: building $name for $triplet failed; see $work.log" >&2; tail -20 "$work.log" >&2; return 1; }
}

# JUCE reads libjpeg's internal declarations (it defines JPEG_INTERNALS), and it
# includes jpeglib.h inside a namespace after the Windows headers: boolean must be
# declared there even though <rpcndr.h> has declared one at global scope.
adaptJpegHeaders () {
    local prefix=$1 jpegSource=$2
    local config="$prefix/include/jconfig.h"
    cp "$jpegSource/jpegint.h" "$prefix/include/"
    sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' "$config"

    if grep -q __RPCNDR_H__ "$config" || ! grep -q '^typedef unsigned char boolean;' "$config"; then
        echo "build-windows-deps: unexpected boolean declaration in $config" >&2
        return 1
    fi
}

pngSource=$(fetchSource libpng1.6)
jpegSource=$(fetchSource libjpeg-turbo)
fstHeaders=/usr/include/pluginterfaces/fst
versionOf () { dpkg-query -W -f='${Version}' "$1"; }
stamp="$(basename "$pngSource") $(basename "$jpegSource") googletest-$(versionOf googletest) fst-$(versionOf fst-dev)"

buildTarget () {
    local triplet=$1
    local prefix="$root/build/thirdparty-$triplet"

    if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
        return
    fi

    echo "build-windows-deps: building libpng, libjpeg and GoogleTest for $triplet"
    rm -rf "$prefix" && mkdir -p "$prefix"

    buildProject "$triplet" "$prefix" "$pngSource" libpng \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
    buildProject "$triplet" "$prefix" "$jpegSource" libjpeg \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    adaptJpegHeaders "$prefix" "$jpegSource"
    buildProject "$triplet" "$prefix" "$googletestSource" googletest -DBUILD_GMOCK=ON
    mkdir -p "$prefix/include/pluginterfaces"
    cp -r "$fstHeaders" "$prefix/include/pluginterfaces/"

    rm -rf "$root/build/thirdparty-work-$triplet"
    echo "$stamp" >"$prefix/stamp"
}

# The targets build side by side.
pids=()
for triplet in "${triplets[@]}"; do
    buildTarget "$triplet" &
    pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

exit $status
