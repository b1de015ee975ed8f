#!/usr/bin/env bash
# Builds the plug-in in Release, installs it into ~/.vst3 and ~/.lv2 and shows what a host will list,
# and installs zevo-measure and the standalone app (with its desktop entry and icon) under
# /usr/local (as root) or ~/.local.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler cache entries that do not depend on where the checkout lives.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_BUILD_TESTS=OFF
cmake --build build/release

bundle="build/release/ZEVOLoudnessMeter_artefacts/Release/VST3/ZEVO Loudness Meter.vst3"
destination="$HOME/.vst3"
mkdir -p "$destination"
rm -rf "$destination/ZEVO Loudness Meter.vst3"
cp -R "$bundle" "$destination/"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
echo "Installed: $destination/ZEVO Loudness Meter.vst3"
echo "A VST3 host lists: \"ZEVO Loudness Meter\" by ZEVO Productions, version $version, Fx|Analyzer"

lv2_bundle="build/release/ZEVOLoudnessMeter_artefacts/Release/LV2/ZEVO Loudness Meter.lv2"
lv2_destination="$HOME/.lv2"
mkdir -p "$lv2_destination"
rm -rf "$lv2_destination/ZEVO Loudness Meter.lv2"
cp -R "$lv2_bundle" "$lv2_destination/"

echo
echo "Installed: $lv2_destination/ZEVO Loudness Meter.lv2"
echo "An LV2 host lists five plug-ins from it, stereo, mono, 5.1, 7.1 and 7.1.4:"
for uri in urn:zevo:loudness-meter urn:zevo:loudness-meter-mono urn:zevo:loudness-meter-5.1 urn:zevo:loudness-meter-7.1 \
           urn:zevo:loudness-meter-7.1.4; do
    echo "lv2info $uri"
    LV2_PATH="$lv2_destination:/usr/lib/lv2" lv2info "$uri" |
        grep -E $'^\t(Name|Class|Author):|Symbol: +audio_|ui#X11UI'
done

# The programs go where the user's shell and desktop find them: /usr/local
# for root, ~/.local otherwise (the per-user folders most distributions put on
# the PATH and in the menus), as the plug-ins go to the per-user plug-in folders.
if [ "$(id -u)" -eq 0 ]; then
    prefix=/usr/local
else
    prefix="$HOME/.local"
fi
tool_destination="$prefix/bin"
mkdir -p "$tool_destination" "$prefix/share/applications" "$prefix/share/icons/hicolor/scalable/apps"
install -m 755 build/release/zevo-measure/zevo-measure "$tool_destination/zevo-measure"
install -m 755 build/release/ZEVOLoudnessMeter_artefacts/Release/Standalone/zevo-loudness-meter \
    "$tool_destination/zevo-loudness-meter"
# The menu starts the app by its full path, found whether or not the folder is on the PATH.
sed "s|^Exec=.*|Exec=$tool_destination/zevo-loudness-meter|" packaging/zevo-loudness-meter.desktop \
    > "$prefix/share/applications/zevo-loudness-meter.desktop"
install -m 644 packaging/zevo-loudness-meter.svg "$prefix/share/icons/hicolor/scalable/apps/zevo-loudness-meter.svg"

echo
echo "Installed: $tool_destination/zevo-measure"
echo "Installed: $tool_destination/zevo-loudness-meter, in the desktop's menu as \"ZEVO Loudness Meter\""
case ":$PATH:" in
    *":$tool_destination:"*) echo "Run them as: zevo-measure --help, zevo-loudness-meter" ;;
    *) echo "$tool_destination is not on your PATH: add it (export PATH=\"$tool_destination:\$PATH\") or run $tool_destination/zevo-measure" ;;
esac

echo
echo "Checking the meter end to end on its built-in reference programme (it reads -23.0 LUFS):"
"$tool_destination/zevo-measure" --png build/release/reference-meter.png
echo "The meter's window for that measurement: build/release/reference-meter.png"
