#!/usr/bin/env bash
# How long Debian's Chromium takes to open the report of 1,000 ten-minute
# files and lay it out. ReportWriterBenchmark writes the page; a copy of it
# gets one more script that, once the page has loaded, asks for its layout
# (document.body.offsetHeight) and writes the time since the navigation began
# into the title, which Chromium (headless, a throwaway profile) prints with
# --dump-dom. That leaves out the browser's own start-up; the whole process's
# wall time is printed beside it. Usage: bash bench/report-in-chromium.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?the build folder holding bench/zevo_report_bench}
runs=${2:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ZEVO_REPORT_PAGE="$scratch/report.html" "$build/bench/zevo_report_bench"
echo "page: $(stat -c %s "$scratch/report.html") bytes"

timing='<script>addEventListener("load",function(){document.body.offsetHeight;document.title="laid out at "+Math.round(performance.now())+" ms";});</script>'
sed "s#</body></html>#$timing</body></html>#" "$scratch/report.html" > "$scratch/timed.html"
echo "<!DOCTYPE html><html><body><p>one line</p>$timing</body></html>" > "$scratch/one-line.html"

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)

open_page() {
    local start end laid_out
    start=$(date +%s.%N)
    laid_out=$(HOME="$scratch" chromium --headless --disable-gpu --no-first-run "${sandbox[@]}" \
        --user-data-dir="$scratch/profile" --dump-dom "file://$1" 2> /dev/null |
        grep -o '<title>laid out at [0-9]* ms</title>' | grep -o '[0-9]* ms')
    end=$(date +%s.%N)
    echo "$laid_out (process $(awk "BEGIN { printf \"%.1f\", $end - $start }") s)"
}

for run in $(seq "$runs"); do
    echo "run $run: report laid out at $(open_page "$scratch/timed.html"); one-line page at $(open_page "$scratch/one-line.html")"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
