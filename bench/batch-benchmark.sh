#!/usr/bin/env bash
# Times zevo-measure over a folder of 20 one-minute deliverables at its default
# settings (one worker per core), with --jobs 1, and with the 512-frame blocks
# of a typical host, against ffmpeg's ebur128 filter with true peak run over the
# same files one after another and two at a time (xargs -P 2).
#
#   bench/batch-benchmark.sh [path/to/zevo-measure] [runs] [wav|compressed|short|long]
#
# With "compressed" the 20 files are the deliverables people send in: MP3, AAC
# in M4A, Opus, AC-3 and WavPack in turn, encoded from the same 24-bit sources.
# "short" makes 40 files of 2 s (where starting a worker would cost more than
# measuring), "long" 8 files of 120 s (where the workers' parallel measuring
# counts): the same 24-bit WAV deliverables, shorter or longer.
#
# Needs sox and ffmpeg; uses hyperfine (Debian package "hyperfine") when it is
# installed, /usr/bin/time otherwise. The three commands run in the same session
# so that their ratios, not their absolute times, are what to compare.
set -euo pipefail

tool=$(realpath "${1:-build/zevo-measure/zevo-measure}")
runs=${2:-5}
kind=${3:-wav}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

case "$kind" in
    short) count=40 seconds=2 ;;
    long)  count=8 seconds=120 ;;
    *)     count=20 seconds=60 ;;
esac

# 48 kHz stereo: pink noise whose level and tremolo differ per file.
for i in $(seq -w 1 "$count"); do
    sox -n -r 48000 -c 2 -b 24 "$folder/deliverable-$i.wav" \
        synth "$seconds" pinknoise synth "$seconds" sine amod "0.$((10#$i % 9 + 1))" 60 vol "-$((10#$i % 12 + 6))dB"
done

if [ "$kind" = compressed ]; then
    encoders=("mp3 -c:a libmp3lame -b:a 192k" "m4a -c:a aac -b:a 192k" "opus -c:a libopus -b:a 128k" "ac3 -c:a ac3" "wv -c:a wavpack")
    for source in "$folder"/*.wav; do
        i=$((10#$(basename "$source" .wav | tr -dc 0-9)))
        read -r extension options <<< "${encoders[$((i % 5))]}"
        # shellcheck disable=SC2086
        ffmpeg -nostdin -v error -i "$source" $options "${source%.wav}.$extension"
        rm "$source"
    done
fi

ffmpeg_one="ffmpeg -nostdin -hide_banner -nostats -i \"\$0\" -af ebur128=peak=true -f null - 2>/dev/null"
ffmpeg_all="for f in $folder/*; do ffmpeg -nostdin -hide_banner -nostats -i \"\$f\" -af ebur128=peak=true -f null - 2>/dev/null; done"
ffmpeg_two="ls $folder/* | xargs -P 2 -n 1 bash -c '$ffmpeg_one'"
defaults="$tool --json $folder > /dev/null"
jobs1="$tool --json --jobs 1 $folder > /dev/null"
hostBlocks="$tool --json --block 512 $folder > /dev/null"

if command -v hyperfine > /dev/null; then
    hyperfine --warmup 1 --runs "$runs" \
        -n "zevo-measure (defaults)" "$defaults" \
        -n "zevo-measure --jobs 1" "$jobs1" \
        -n "zevo-measure --block 512" "$hostBlocks" \
        -n "ffmpeg ebur128=peak=true, one file after another" "$ffmpeg_all" \
        -n "ffmpeg ebur128=peak=true, two at a time" "$ffmpeg_two"
else
    for command in "$defaults" "$jobs1" "$hostBlocks" "$ffmpeg_all" "$ffmpeg_two"; do
        echo "$command"
        for _ in $(seq "$runs"); do
            /usr/bin/time -f "  %e s wall, %U s user, %S s system" bash -c "$command"
        done
    done
fi
