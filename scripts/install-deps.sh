#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need,
# skipping those already present. Run as root on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source libebur128-dev libhwy-dev
    libflac-dev libvorbis-dev libogg-dev
    libavformat-dev libavcodec-dev libavutil-dev ffmpeg
    libtag1-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    fonts-dejavu-core fonts-dejavu-extra
    qrencode libqrencode-dev libpng-dev
    libgtest-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth x11-utils sox
    chromium poppler-utils
    lv2-dev lilv-utils sordi
    libtomlplusplus-dev
    help2man bash-completion
    libjack-jackd2-dev jackd2
    file lintian mmdebstrap
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
