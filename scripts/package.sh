#!/usr/bin/env bash
# Builds Release with Debian's hardening flags and makes the Debian package
# zevo-loudness-meter_<version>_<architecture>.deb with CPack, checks it with
# lintian, and leaves it alone in build/deb, the folder a container image is
# built from (Containerfile). See docs/packaging.md.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler cache entries that do not depend on where the checkout lives.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

bash scripts/install-deps.sh

# The flags Debian packages are built with (stack protector, fortified
# functions, read-only relocations bound at load time); CMake reads no
# CPPFLAGS, so the preprocessor's go with the compilers'. No debugging
# information: the package is stripped. Given on every configure, so that a
# build folder made before never keeps other flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
ldflags=$(dpkg-buildflags --get LDFLAGS)

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_BUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
cmake --build "$build"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
if [ "$changelog_version" != "$version" ]; then
    echo "packaging/changelog's newest entry is for $changelog_version, the project is $version:" \
         "add an entry for $version at its top" >&2
    exit 1
fi

(cd "$build" && cpack -G DEB)

package="zevo-loudness-meter_${version}_$(dpkg --print-architecture).deb"
mkdir -p build/deb
rm -f build/deb/*.deb
mv "$build/$package" build/deb/

echo
echo "lintian build/deb/$package:"
lintian "build/deb/$package" || { echo "lintian found errors" >&2; exit 1; }

echo
echo "Made build/deb/$package:"
dpkg-deb --field "build/deb/$package" Package Version Architecture Depends
echo
echo "Install it:               apt install ./build/deb/$package"
echo "Prove it in a new root:   bash scripts/check-package-in-fresh-root.sh"
echo "Build the container:      podman build -f Containerfile -t zevo-measure build/deb"
