#!/usr/bin/env bash
# Builds Kestrelo and its Debian package; prints the package's path.
#   scripts/package.sh [output folder]     (default: build/package)
# Install it with: sudo apt install ./build/package/kestrelo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/package}")"
scripts/deps.sh
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" scripts/build.sh >/dev/null
mkdir -p "$out"
cpack --config build/CPackConfig.cmake -B "$out" >&2
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/kestrelo_*.deb
