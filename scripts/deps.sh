#!/usr/bin/env bash
# Installs the Debian packages Kestrelo needs to build, test and run, when missing.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build ccache pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
    libxlsxwriter-dev libfreexl-dev zlib1g-dev libjpeg-dev libsqlite3-dev
    libbenchmark-dev fonts-noto-cjk libcups2-dev
    # Charts for the statistics and the dashboard; their CMake package asks for Qt OpenGL's.
    qt6-charts-dev libqt6opengl6-dev
    xvfb xauth
    # A weighing scale on a serial port at the till.
    qt6-serialport-dev
    # Tests read the text back out of saved PDF reports.
    poppler-utils
    # Mandarin readings of Han characters; the build turns them into the pinyin-initials table.
    golang-github-mozillazg-go-pinyin-dev
    # Several tills on one PostgreSQL server: Qt's driver, and the server the tests start.
    libqt6sql6-psql postgresql
    # The package test: cpack's dependency scan and the desktop entry's check.
    dpkg-dev desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "安装缺少的软件包: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
