#!/usr/bin/env bash
# Builds the plug-in in Release, installs it into ~/.vst3 and ~/.lv2 and shows what a host will list.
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

echo "Installed: $destination/ZEVO Loudness Meter.vst3"
echo "A VST3 host lists: \"ZEVO Loudness Meter\" by ZEVO Productions, version 0.1.3, Fx|Analyzer"

lv2_bundle="build/release/ZEVOLoudnessMeter_artefacts/Release/LV2/ZEVO Loudness Meter.lv2"
lv2_destination="$HOME/.lv2"
mkdir -p "$lv2_destination"
rm -rf "$lv2_destination/ZEVO Loudness Meter.lv2"
cp -R "$lv2_bundle" "$lv2_destination/"

echo
echo "Installed: $lv2_destination/ZEVO Loudness Meter.lv2"
echo "An LV2 host lists two plug-ins from it, stereo and mono:"
for uri in urn:zevo:loudness-meter urn:zevo:loudness-meter-mono; do
    echo "lv2info $uri"
    LV2_PATH="$lv2_destination:/usr/lib/lv2" lv2info "$uri" |
        grep -E $'^\t(Name|Class|Author):|Symbol: +audio_|ui#X11UI'
done

echo
echo "Checking the meter end to end on its built-in reference programme (it reads -23.0 LUFS):"
build/release/zevo-measure/zevo-measure --png build/release/reference-meter.png
echo "The meter's window for that measurement: build/release/reference-meter.png"
