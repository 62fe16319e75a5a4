#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrelo from its program folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "没有图形桌面：在 xvfb-run 下启动。" >&2
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/kestrelo/kestrelo "$@"
fi
exec build/kestrelo/kestrelo "$@"
