#!/usr/bin/env bash
# Rebuilds resources/fonts, the six font files compiled into the plug-in, from
# Debian's and npm's font packages, with a licence text beside each. The build reads
# only the committed files; run this to replace or check them.
#
#   Noto Sans Regular, Bold   fonts-noto-core (Debian); U+221E added to Regular
#                             from Noto Sans Math, which the package also ships
#   Jost Regular, Bold (stand-ins for the geometric sans)
#                             @expo-google-fonts/jost (npm)
#   Anton Regular (stand-in for the condensed heavy face)
#                             @expo-google-fonts/anton (npm)
#   Source Code Pro Light     source-code-pro (npm)
#
# Needs apt-get, npm and fontTools (Debian: python3-fonttools).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$PWD/resources/fonts
tools=$PWD/tools/fonts

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

apt-get download -qq fonts-noto-core=20201225-1
for package in *.deb; do
    dpkg-deb -x "$package" debian
done

npm pack --silent source-code-pro@2.42.0 @expo-google-fonts/anton@0.4.2 @expo-google-fonts/jost@0.4.2 >/dev/null
for package in *.tgz; do
    mkdir -p "${package%.tgz}"
    tar -xzf "$package" -C "${package%.tgz}"
done

noto=debian/usr/share/fonts/truetype/noto
anton=expo-google-fonts-anton-0.4.2/package
jost=expo-google-fonts-jost-0.4.2/package
codePro=source-code-pro-2.42.0/package

mkdir -p "$out"
/usr/bin/python3 "$tools/add_glyph.py" $noto/NotoSans-Regular.ttf $noto/NotoSansMath-Regular.ttf 221E "$out/NotoSans-Regular.ttf"
cp $noto/NotoSans-Bold.ttf "$out/"
cp $jost/400Regular/Jost_400Regular.ttf "$out/Jost-Regular.ttf"
cp $jost/700Bold/Jost_700Bold.ttf "$out/Jost-Bold.ttf"
cp $anton/400Regular/Anton_400Regular.ttf "$out/Anton-Regular.ttf"
cp $codePro/TTF/SourceCodePro-Light.ttf "$out/"

# The licence texts: each family's copyright notice and the SIL Open Font License.
licence=$(tail -n +7 $codePro/LICENSE.md)
cp $codePro/LICENSE.md "$out/SourceCodePro-OFL.txt"
tr -d '\r' <$anton/LICENSE_FONT >"$out/Anton-OFL.txt"
tr -d '\r' <$jost/LICENSE_FONT >"$out/Jost-OFL.txt"
printf '%s\n\n%s\n' \
    "Copyright 2015-2020 Google LLC (Noto Sans), 2018 Google LLC (Noto Sans Math, the source of U+221E in NotoSans-Regular.ttf). https://github.com/notofonts" \
    "$licence" >"$out/NotoSans-OFL.txt"
