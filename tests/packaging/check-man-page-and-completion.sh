#!/usr/bin/env bash
# Checks that what the package ships about zevo-measure follows the tool:
# its --help documents every output field the tool writes, the man page made
# from --help documents every option, the exit statuses and the output fields,
# and the bash completion offers every option, the profile names and file names.
# Usage: check-man-page-and-completion.sh <zevo-measure> <man page (roff)> <completion script>
set -uo pipefail

tool=$(realpath "$1")
man_page=$(realpath "$2")
completion=$(realpath "$3")
failures=0

fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

help=$("$tool" --help) || fail "zevo-measure --help did not exit with 0"
mapfile -t options < <(grep -oE '^ +(-[a-z], )?--[a-z][a-z-]*' <<< "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ ${#options[@]} -ge 20 ] || fail "--help lists only ${#options[@]} options: ${options[*]}"

# The man page as a reader sees it, without the roff escapes of "-".
man_text=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$man_page")

for option in "${options[@]}"; do
    grep -qE -- "^${option}( |,|$)|, ${option}( |$)" <<< "$man_text" \
        || fail "the man page has no entry for $option"
done
exit_statuses=$(sed -n '/^\.SH "EXIT STATUS"/,/^\.SH/p' <<< "$man_text")
for status in "0 all measured" "1 a file could not be read" "2 usage error" "3 the analysis failed" "4 all measured but"; do
    grep -q "$status" <<< "$exit_statuses" || fail "the man page's EXIT STATUS does not give '$status'"
done
grep -q '^\.SH SYNOPSIS' <<< "$man_text" || fail "the man page has no SYNOPSIS"

# Every field of the tool's outputs, written by the tool itself: a file checked
# against a profile and corrected as an album (JSON, CSV), and its history.
sox -n -r 48000 -c 2 -b 24 tone.wav synth 5 sine 1000 vol 0.1 || exit 1
"$tool" --quiet --json --profile voice --normalize corrected --album --csv report.csv --history history.csv tone.wav \
    > readings.json || fail "zevo-measure did not measure the test file"

mapfile -t json_fields < <(grep -oE '"[A-Za-z]+":' readings.json | tr -d '":' | sort -u)
mapfile -t csv_columns < <(head -n 1 report.csv | tr ',' '\n')
mapfile -t history_columns < <(head -n 1 history.csv | tr ',' '\n')
[ ${#json_fields[@]} -ge 40 ] || fail "the JSON output has only ${#json_fields[@]} fields"
[ ${#csv_columns[@]} -ge 26 ] || fail "the CSV report has only ${#csv_columns[@]} columns"

for field in "${json_fields[@]}" "${csv_columns[@]}" "${history_columns[@]}"; do
    grep -qw -- "$field" <<< "$help" || fail "--help does not document the output field $field"
    grep -qw -- "$field" <<< "$man_text" || fail "the man page does not document the output field $field"
done

# The completion, as bash-completion loads it, asked as a shell asks it; none
# of the machine's or the user's other completions are loaded beside it.
export BASH_COMPLETION_COMPAT_DIR="$work/none" BASH_COMPLETION_USER_FILE="$work/none"
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion" || exit 1
PATH="$(dirname "$tool"):$PATH"

complete_line()
{
    COMP_WORDS=(zevo-measure "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _zevo_measure zevo-measure "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect_completion()
{
    local expected=$1
    shift
    local offered
    offered=$(complete_line "$@")
    [ "$offered" = "$expected" ] || fail "completing '$*' offers '${offered//$'\n'/ }' instead of '${expected//$'\n'/ }'"
}

expect_completion "$(printf '%s\n' "${options[@]}")" --
expect_completion "--profile
--profiles
--profiles-file" --json --prof

profiles=$("$tool" --profiles | awk 'NR > 1 && $1 !~ /^\*/ { print $1 }' | sort)
for name in ebu-r128 voice spotify; do
    grep -qx "$name" <<< "$profiles" || fail "--profiles does not list $name"
done
expect_completion "$profiles" --profile ""
expect_completion "ebu-r128
ebu-r128-live
ebu-r128-s1" --preset ebu

printf '[promo-tv]\ntarget = -23\ntolerance = 0.5\nceiling = -2\n' > house.toml
expect_completion "promo-tv" --profiles-file house.toml --profile promo

mkdir -p deliverables/episodes
touch deliverables/ep01.wav deliverables/ep02.flac
# Folders come without their slash: readline adds it.
expect_completion "deliverables/ep01.wav
deliverables/ep02.flac
deliverables/episodes" --json deliverables/
expect_completion "deliverables/ep01.wav" --csv deliverables/ep01
expect_completion "deliverables/episodes" --normalize deliverables/
expect_completion "film
itu" --layout ""
expect_completion "flac
wav" --normalize-as ""
expect_completion "" --jobs ""

if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "zevo-measure's man page and completion follow its --help: ${#options[@]} options, ${#json_fields[@]} JSON fields, ${#csv_columns[@]} CSV and ${#history_columns[@]} history columns"
