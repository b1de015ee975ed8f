#!/usr/bin/env bash
# Times zevo-measure over a folder of 20 one-minute deliverables: one file at a
# time (--jobs 1) against two worker processes (--jobs 2), and against ffmpeg's
# ebur128 filter with true peak run over the same files one after another.
#
#   bench/batch-benchmark.sh [path/to/zevo-measure] [runs]
#
# Needs sox and ffmpeg; uses hyperfine (Debian package "hyperfine") when it is
# installed, /usr/bin/time otherwise. The three commands run in the same session
# so that their ratios, not their absolute times, are what to compare.
set -euo pipefail

tool=$(realpath "${1:-build/tools/zevo-measure}")
runs=${2:-5}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# 48 kHz stereo, 60 s each: pink noise whose level and tremolo differ per file.
for i in $(seq -w 1 20); do
    sox -n -r 48000 -c 2 -b 24 "$folder/deliverable-$i.wav" \
        synth 60 pinknoise synth 60 sine amod "0.$((10#$i % 9 + 1))" 60 vol "-$((10#$i % 12 + 6))dB"
done

ffmpeg_all="for f in $folder/*.wav; do ffmpeg -nostdin -hide_banner -nostats -i \"\$f\" -af ebur128=peak=true -f null - 2>/dev/null; done"
jobs1="$tool --json --jobs 1 $folder > /dev/null"
jobs2="$tool --json --jobs 2 $folder > /dev/null"
# The readings do not depend on the host block size; large blocks save the
# provisional reading the processor makes after every offline callback.
jobs2LargeBlocks="$tool --json --jobs 2 --block 65536 $folder > /dev/null"

if command -v hyperfine > /dev/null; then
    hyperfine --warmup 1 --runs "$runs" \
        -n "zevo-measure --jobs 1" "$jobs1" \
        -n "zevo-measure --jobs 2" "$jobs2" \
        -n "zevo-measure --jobs 2 --block 65536" "$jobs2LargeBlocks" \
        -n "ffmpeg ebur128=peak=true, one file after another" "$ffmpeg_all"
else
    for command in "$jobs1" "$jobs2" "$jobs2LargeBlocks" "$ffmpeg_all"; do
        echo "$command"
        for _ in $(seq "$runs"); do
            /usr/bin/time -f "  %e s wall, %U s user, %S s system" bash -c "$command"
        done
    done
fi
