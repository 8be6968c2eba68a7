#!/usr/bin/env bash
# Installs libztpix into a temporary prefix, then builds the consumer
# application (app.cpp) against the installed tree twice, through the CMake
# package and through pkg-config, and runs each build without LD_LIBRARY_PATH.
# With ZT_INSTALL_TREE set (make consumer-check sets the Release test tree)
# the install comes from that already built tree; otherwise `make install`
# builds the library in $BUILD/release (shared with `make example`). The
# applications are built in $BUILD/consumer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs="${JOBS:-$(nproc)}"
out="$build/consumer"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
if [ -n "${ZT_INSTALL_TREE:-}" ]; then
  cmake --install "$ZT_INSTALL_TREE" --prefix "$prefix"
else
  make -C "$root" install PREFIX="$prefix" BUILD="$build" JOBS="$jobs"
fi
unset LD_LIBRARY_PATH
rm -rf "$out"
mkdir -p "$out"

echo "== consumer through find_package(ztpix)"
cmake -S "$here" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$out/cmake" -j "$jobs"
"$out/cmake/consumer_app"

echo "== consumer through pkg-config"
pcdir="$(dirname "$(find "$prefix" -name ztpix.pc | head -n 1)")"
flags="$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ztpix)"
echo "pkg-config: $flags"
# shellcheck disable=SC2086
${CXX:-g++} -std=c++17 -O1 "$here/app.cpp" -o "$out/consumer_app_pkgconfig" $flags
"$out/consumer_app_pkgconfig"
echo "consumer check passed"
