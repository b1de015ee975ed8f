#!/usr/bin/env bash
# Proves the Debian package on a Debian 12 that never built the project: a new
# root made by mmdebstrap from this machine's apt sources, then, inside it,
# - the Containerfile's recipe: the package installed with apt as the image
#   installs it, its user made, its entry point run as that user: zevo-measure
#   measures the built-in reference at -23.0 LUFS, and no build tool is there;
# - the hosts' view: lv2ls (lilv-utils) lists the LV2 plug-ins and Ardour's
#   VST3 scanner (Debian's ardour) loads the VST3 plug-in, both from the
#   system folders where they look by themselves;
# - dpkg -r: none of the package's files is left.
# The root is thrown away at the end. Needs root, mmdebstrap and the network
# (a few hundred MB of packages, Ardour's among them); not part of scripts/test.sh.
# Usage: bash scripts/check-package-in-fresh-root.sh [PACKAGE.deb]   (default: the one in build/deb)
set -euo pipefail

script=$(realpath "$0")
repository=$(dirname "$(dirname "$script")")
package_name=zevo-loudness-meter
lv2_uris=(urn:zevo:loudness-meter urn:zevo:loudness-meter-mono urn:zevo:loudness-meter-5.1 urn:zevo:loudness-meter-7.1
          urn:zevo:loudness-meter-7.1.4)
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
failures=0

pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo; echo "== $*"; }
indent() { sed 's/^/  /'; }

# Runs the Containerfile's instructions against the root: COPY from the folder
# holding only the package, RUN with /bin/sh -c, and remembers USER, WORKDIR
# and ENTRYPOINT (exec form) for run_entry_point.
follow_containerfile()
{
    local root=$1 context=$2 instruction arguments source target
    local recipe
    recipe=$(sed -e ':join' -e '/\\$/{N; s/\\\n//; b join}' "$repository/Containerfile" | grep -vE '^[[:space:]]*(#|$)')

    while read -r instruction arguments; do
        case $instruction in
            FROM)
                [[ $arguments == *debian:12* ]] || fail "the image is built FROM $arguments, not Debian 12"
                echo "FROM $arguments: this root is Debian 12 ($(cat "$root/etc/debian_version"))" ;;
            COPY)
                read -r source target <<< "$arguments"
                echo "COPY $source $target"
                # shellcheck disable=SC2086
                cp $context/$source "$root$target" ;;
            RUN)
                echo "RUN $arguments"
                chroot "$root" /usr/bin/env -i PATH="$path" /bin/sh -c "$arguments" ;;
            USER) image_user=$arguments; echo "USER $image_user" ;;
            WORKDIR) image_workdir=$arguments; mkdir -p "$root$image_workdir"; echo "WORKDIR $image_workdir" ;;
            ENTRYPOINT)
                mapfile -t entry_point < <(sed -e 's/^\[//; s/\]$//' <<< "$arguments" | tr ',' '\n' | sed -e 's/^ *"//; s/" *$//')
                echo "ENTRYPOINT ${entry_point[*]}" ;;
            *) fail "the check does not know the Containerfile instruction $instruction" ;;
        esac
    done <<< "$recipe"
}

# As the image's user, in its home, with a clean environment: the entry point
# and the arguments given.
run_as_image_user()
{
    local root=$1
    shift
    local user=${image_user%%:*} home
    home=$(chroot "$root" getent passwd "$user" | cut -d: -f6)
    chroot --userspec="$image_user" "$root" /usr/bin/env -i PATH="$path" HOME="$home" \
        /usr/bin/env -C "${image_workdir:-$home}" "$@"
}

check_in_root()
{
    local root=$1 package=$2 context output

    step "The Containerfile's recipe in a fresh Debian 12 root"
    context=$(mktemp -d)
    cp "$package" "$context/"
    follow_containerfile "$root" "$context"
    rm -rf "$context"

    if chroot "$root" getent passwd "${image_user%%:*}" > /dev/null; then
        pass "the image's user ${image_user} exists: $(chroot "$root" getent passwd "${image_user%%:*}")"
    else
        fail "the recipe made no user ${image_user}"
    fi

    step "The entry point as the image's user, with no arguments: the built-in reference"
    output=$(run_as_image_user "$root" "${entry_point[@]}" 2>&1) || fail "${entry_point[*]} ended with status $?"
    echo "$output"
    if grep -qE '^  Integrated +-23\.0 LUFS$' <<< "$output"; then
        pass "zevo-measure reads the reference at -23.0 LUFS, as user $(run_as_image_user "$root" id -un) (uid $(run_as_image_user "$root" id -u))"
    else
        fail "zevo-measure did not read the reference at -23.0 LUFS"
    fi
    run_as_image_user "$root" "${entry_point[@]}" --version | head -n 1

    # The meter's picture has its text: it differs from one drawn with no font at all.
    run_as_image_user "$root" "${entry_point[@]}" --quiet --png meter.png > /dev/null 2>&1
    run_as_image_user "$root" env JUCE_FONT_PATH=/nonexistent "${entry_point[@]}" --quiet --png meter-without-fonts.png > /dev/null 2>&1
    local pictures="$root${image_workdir}"
    if [ -s "$pictures/meter.png" ] && ! cmp -s "$pictures/meter.png" "$pictures/meter-without-fonts.png"; then
        pass "zevo-measure --png draws the meter with its text ($(stat -c %s "$pictures/meter.png") bytes)"
    else
        fail "zevo-measure --png draws no text: the fonts are missing"
    fi
    rm -f "$pictures/meter.png" "$pictures/meter-without-fonts.png"

    step "No build tools in the image"
    local tool present=()
    for tool in cc gcc g++ c++ clang make cmake ninja ld as; do
        chroot "$root" /usr/bin/env PATH="$path" sh -c "command -v $tool" > /dev/null && present+=("$tool")
    done
    if [ ${#present[@]} -eq 0 ]; then
        pass "none of cc gcc g++ c++ clang make cmake ninja ld as is installed"
    else
        fail "build tools in the image: ${present[*]}"
    fi
    echo "Packages in the root: $(chroot "$root" dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii'), the base system's and those apt brought for the package"

    step "What hosts find in the system folders"
    chroot "$root" /usr/bin/env -i PATH="$path" DEBIAN_FRONTEND=noninteractive /bin/sh -c \
        "apt-get update -qq && apt-get install -y -qq --no-install-recommends lilv-utils ardour > /dev/null"

    local listed uri
    listed=$(run_as_image_user "$root" lv2ls)
    echo "lv2ls:"
    indent <<< "$listed"
    for uri in "${lv2_uris[@]}"; do
        if grep -qx "$uri" <<< "$listed"; then
            pass "lv2ls lists $uri from $(run_as_image_user "$root" lv2info "$uri" | sed -n 's/^\tBundle: *//p')"
        else
            fail "lv2ls does not list $uri"
        fi
    done

    local scanner=/usr/lib/ardour7/ardour-vst3-scanner bundles
    # Ardour 7's VST3 search path on Linux (libardour's default, ~/.vst3 for the
    # user's home): it runs its scanner on each bundle it finds there.
    local home folder search_path=()
    home=$(chroot "$root" getent passwd "${image_user%%:*}" | cut -d: -f6)
    search_path=("$home/.vst3" /usr/local/lib/vst3 /usr/lib/vst3)
    echo "Ardour searches for VST3 plug-ins in: ${search_path[*]}"
    bundles=$(for folder in "${search_path[@]}"; do
        if [ -d "$root$folder" ]; then find "$root$folder" -maxdepth 1 -name '*.vst3' | sed "s|^$root||"; fi
    done)
    echo "VST3 bundles found there:"
    indent <<< "$bundles"
    local bundle="/usr/lib/vst3/ZEVO Loudness Meter.vst3"
    if grep -qxF "$bundle" <<< "$bundles"; then
        # With Ardour's libraries, as its launcher (/usr/bin/ardour) runs it.
        output=$(run_as_image_user "$root" env LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$bundle" 2>&1) \
            || fail "Ardour's scanner ended with status $?"
        indent <<< "$output"
        local cache
        cache=$(run_as_image_user "$root" sh -c 'find "$HOME/.cache" -name "*.v3i" 2> /dev/null' | head -n 1)
        if [ -n "$cache" ] && grep -q 'name="ZEVO Loudness Meter"' "$root$cache"; then
            pass "Ardour's VST3 scanner loads $bundle and indexes:"
            grep -oE '<VST3Info [^>]*>' "$root$cache" | indent
        else
            fail "Ardour's VST3 scanner wrote no index of $bundle"
        fi
    else
        fail "$bundle is not among the bundles in Ardour's VST3 search path"
    fi

    step "dpkg -r $package_name"
    local files leftover=()
    files=$(chroot "$root" dpkg-query -L "$package_name")
    echo "The package installed $(wc -l <<< "$files") paths"
    chroot "$root" dpkg -r "$package_name"
    while read -r file; do
        [ -e "$root$file" ] || [ -L "$root$file" ] || continue
        # A folder stays where another package still has files (/usr/bin, /usr/lib/lv2, ...).
        if [ -d "$root$file" ] && chroot "$root" dpkg-query -S "$file" > /dev/null 2>&1; then
            continue
        fi
        leftover+=("$file")
    done <<< "$files"
    if [ ${#leftover[@]} -eq 0 ]; then
        pass "dpkg -r leaves none of the package's files (status: $(chroot "$root" dpkg-query -W -f='${db:Status-Abbrev}' "$package_name" 2>&1 || true))"
    else
        fail "dpkg -r left: ${leftover[*]}"
    fi

    echo
    if [ "$failures" -gt 0 ]; then
        echo "$failures checks failed"
        return 1
    fi
    echo "Every check passed"
}

if [ "${1:-}" = --in-root ]; then
    check_in_root "$2" "$3"
    exit
fi

[ "$(id -u)" -eq 0 ] || { echo "Run as root: mmdebstrap makes the new root with chroot" >&2; exit 2; }
command -v mmdebstrap > /dev/null || { echo "mmdebstrap is missing: bash scripts/install-deps.sh" >&2; exit 2; }

if [ $# -ge 1 ]; then
    package=$(realpath "$1")
else
    package=$(find "$repository/build/deb" -maxdepth 1 -name "${package_name}_*.deb" 2> /dev/null | head -n 1)
    [ -n "$package" ] || { echo "No package in build/deb: run bash scripts/package.sh first" >&2; exit 2; }
fi
echo "Package: $package"

# The machine's own apt sources, as apt reads them.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
done
echo "Apt sources: ${sources[*]}"

mmdebstrap --variant=minbase --format=null --quiet \
    --customize-hook="bash $(printf '%q' "$script") --in-root \"\$1\" $(printf '%q' "$package")" \
    bookworm /dev/null "${sources[@]}"
