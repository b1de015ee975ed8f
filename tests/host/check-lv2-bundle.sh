#!/usr/bin/env bash
# Reads the built LV2 bundle the way LV2 hosts do (lilv) and checks its Turtle:
# the plug-ins given, each with its name and number of channels, in the one bundle.
# Usage: check-lv2-bundle.sh <bundle folder> <URI> <name> <channels> [<URI> <name> <channels> ...]
set -uo pipefail

bundle=$(cd "$1" && pwd)
shift
failures=0

fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

expect_line()
{
    grep -qxE "$1" <<< "$info" || fail "lv2info shows no line matching: $1"
}

for turtle in "$bundle"/*.ttl; do
    sordi "$turtle" > /dev/null || fail "$(basename "$turtle") does not parse"
done

# lilv searches a folder of its own holding the built bundle and the LV2
# schema bundles (for the plug-in classes), and nothing else: not ~/.lv2,
# where an installed copy would take the built bundle's place, and none of the
# plug-ins installed on the machine.
search=$(mktemp -d)
trap 'rm -rf "$search"' EXIT
ln -s "$bundle" "$search/"
schemaBundles=()
for candidate in /usr/lib/lv2/*/; do
    if ! grep -qE 'lv2:Plugin|lv2core#Plugin' "$candidate/manifest.ttl" 2> /dev/null; then
        ln -s "${candidate%/}" "$search/"
        schemaBundles+=("${candidate%/}")
    fi
done
export LV2_PATH="$search"

uris=()
for ((i = 1; i <= $#; i += 3)); do
    uris+=("${!i}")
done

listed=$(lv2ls)
expected=$(printf '%s\n' "${uris[@]}" | sort)
[ "$listed" = "$expected" ] || fail "lv2ls lists '$listed' instead of '$expected'"

# check_plugin <URI> <name> <audio port symbols...>
check_plugin()
{
    local uri=$1 name=$2
    shift 2
    info=$(lv2info "$uri")
    expect_line $'\tName: +'"$name"
    expect_line $'\tClass: +Analyser Plugin'
    expect_line $'\tAuthor: +ZEVO Productions'
    expect_line $'\t\t'"$uri:UI"
    expect_line $'\t\t\tClass: +http://lv2plug.in/ns/extensions/ui#X11UI'
    for symbol in "$@"; do
        expect_line $'\t\tSymbol: +'"$symbol"
    done
    [ "$(grep -c 'lv2core#AudioPort$' <<< "$info")" = $# ] || fail "lv2info does not show exactly $# audio ports for $uri"
    if grep -E 'Author (Email|Homepage)' <<< "$info"; then
        fail "the author's details of $uri point at the bundle's own files"
    fi
}

# check_layout <URI> <name> <channels>
check_layout()
{
    local symbols=() c
    for ((c = 1; c <= $3; ++c)); do
        symbols+=("audio_in_$c" "audio_out_$c")
    done
    check_plugin "$1" "$(sed 's/[().]/\\&/g' <<< "$2")" "${symbols[@]}"

    # LV2 has no designations for height speakers: a bed's height ports carry their names.
    if [ "$3" -eq 12 ]; then
        for speaker in "Top Front Left" "Top Front Right" "Top Rear Left" "Top Rear Right"; do
            expect_line $'\t\tName: +Audio In '"$speaker"
            expect_line $'\t\tName: +Audio Out '"$speaker"
        done
    fi
}

while [ $# -ge 3 ]; do
    check_layout "$1" "$2" "$3"
    shift 3
done

# The schema check finds six statements that JUCE writes for every plug-in
# (docs/lv2.md says why they stay), so six for each plug-in; anything else is new.
known_complaints()
{
    local uri=$1
    cat << KNOWN
error: Subject not in domain <http://usefulinc.com/ns/doap#Project> | $uri | http://usefulinc.com/ns/doap#maintainer
error: Subject not in domain <http://usefulinc.com/ns/doap#Project> | $uri | http://usefulinc.com/ns/doap#release
error: Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> | $uri:UI | http://lv2plug.in/ns/lv2core#extensionData | http://lv2plug.in/ns/extensions/ui#noUserResize
error: Object not in range <http://lv2plug.in/ns/lv2core#Feature> | $uri:UI | http://lv2plug.in/ns/lv2core#optionalFeature | http://lv2plug.in/ns/ext/options#interface
error: Use of undefined property | $uri:Program | 0
error: Property <$uri:Program> has no label | $uri:Program | 0
KNOWN
}

schemas=$(find -L "${schemaBundles[@]}" -name '*.ttl')
# shellcheck disable=SC2086
complaints=$(sord_validate $schemas "$bundle"/*.ttl 2>&1 |
    awk '/^error:/ { if (e) print e; e = $0; next }
         /^Found/ { next }
         NF && $1 !~ /^b[0-9]+$/ { e = e " | " $1 }
         END { if (e) print e }' | sort)
known=$(for uri in "${uris[@]}"; do known_complaints "$uri"; done | sort)
if [ "$complaints" != "$known" ]; then
    fail "sord_validate's complaints changed:"
    diff <(echo "$known") <(echo "$complaints")
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "LV2 bundle: every Turtle file parses, lilv lists ${uris[*]} with their ports and UIs, no new schema complaints"
