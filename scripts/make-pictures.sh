#!/usr/bin/env bash
# Draws the navigation map's pictures and the program icon into resources/pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j2 --target kestrelo-mapart
QT_QPA_PLATFORM=offscreen build/kestrelo-mapart resources/pictures
