#!/usr/bin/env bash
# Builds Kestrelo and its Debian package; prints the package's path.
#   scripts/package.sh [output folder]     (default: build/package)
# Install it with: sudo apt install ./build/package/kestrelo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/package}")"
scripts/deps.sh
# Only what goes into the package is built; the package strips the programs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_EXTRA:-} >/dev/null
cmake --build build --target kestrelo kestrelo-sheet kestrelo-newdb >&2
mkdir -p "$out"
cpack --config build/CPackConfig.cmake -B "$out" >&2
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/kestrelo_*.deb
