#!/usr/bin/env bash
# Installs what building and testing Quorvane needs on a Debian 12 machine: the
# Linux tool chain, the mingw-w64 cross compilers for the Windows builds, and Wine
# (64-bit and 32-bit) to test those builds. Safe to run again: it only adds what is
# missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache file
    juce-modules-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxtst-dev
    libxcursor-dev libxcomposite-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev googletest fst-dev
    clang libclang-rt-14-dev libbenchmark-dev
    xvfb xauth
    # The user guide's PDF (tools/build-user-guide.sh).
    python3-reportlab
    # Windows builds: the -posix compilers give std::thread; libpng and libjpeg are
    # built from Debian's sources (tools/build-windows-deps.sh), which needs dpkg-dev.
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    libz-mingw-w64-dev dpkg-dev
    # Windows tests; a 32-bit editor under Wine needs the 32-bit OpenGL libraries.
    wine wine64 wine32:i386 libgl1:i386 libgl1-mesa-dri:i386
)

# Where source packages are fetched from: the same archives as the binary ones.
sourceList=/etc/apt/sources.list.d/quorvane-sources.sources
sourceListOneLine=/etc/apt/sources.list.d/quorvane-sources.list

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

needUpdate=false

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    needUpdate=true
fi

hasSourceEntries () {
    grep -Eqs '^(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

if ! hasSourceEntries; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | $sudo tee "$sourceList" >/dev/null
    else
        grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed 's/^deb[[:space:]]/deb-src /' \
            | $sudo tee "$sourceListOneLine" >/dev/null
    fi
    needUpdate=true
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    needUpdate=true
fi

if $needUpdate; then
    $sudo apt-get update -qq
fi

if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
