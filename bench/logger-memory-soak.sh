#!/usr/bin/env bash
# Runs zevo-measure's live logger on a JACK dummy server of its own for a while
# (an hour by default) on a stereo programme of pink noise whose level swells
# and falls, and prints the logger's resident memory every few minutes: it must
# not grow with the time the logger runs (under 1 MB between the first
# reading and the last).
#
#   bench/logger-memory-soak.sh [path/to/zevo-measure] [seconds] [seconds between readings]
#
# Needs jackd2, jack-tools (jack-play) and sox. The dummy driver runs in real
# time: the run takes as long as the audio it logs.
set -euo pipefail

tool=$(realpath "${1:-build/zevo-measure/zevo-measure}")
seconds=${2:-3600}
every=${3:-300}
work=$(mktemp -d)
server="zevo-soak-$$"
pids=()
cleanup()
{
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

sox -n -r 48000 -c 2 -b 16 "$work/programme.flac" synth "$((seconds + 30))" pinknoise tremolo 0.005 90 vol 0.3

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 1024 > "$work/jackd.txt" 2>&1 &
pids+=($!)
export JACK_DEFAULT_SERVER="$server"
until jack_lsp > /dev/null 2>&1; do sleep 0.2; done

jack-play "$work/programme.flac" > /dev/null 2>&1 &
player=$!
pids+=("$player")
until jack_lsp | grep -q "jack-play-$player:out_2"; do sleep 0.1; done

"$tool" --jack "jack-play-$player:out_1,jack-play-$player:out_2" --log "$work/log" 2> "$work/logger.txt" &
logger=$!
pids+=("$logger")

resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$logger/status"; }

first=""
for ((elapsed = every; elapsed <= seconds; elapsed += every)); do
    sleep "$every"
    now=$(resident)
    first=${first:-$now}
    echo "after ${elapsed} s: resident ${now} kB, $(tail -n 1 "$work"/log/????-??-??.csv | cut -d, -f1,5)"
done

kill -TERM "$logger"
wait "$logger"
echo "grown from the first reading to the last: $((now - first)) kB"
cat "$work"/log/*-hours.csv
[ $((now - first)) -lt 1024 ]
