#!/usr/bin/env bash
# Takes the operating manual's screenshots from the running program (a sample shop in a
# temporary database) into resources/help/操作说明书图片. Run it after a window changes,
# look at the pictures, and commit them with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j2 --target kestrelo-screenshots
out="resources/help/操作说明书图片"
QT_QPA_PLATFORM=offscreen build/kestrelo-screenshots "$out"
# Every picture the manual names must exist.
missing=0
while read -r pic; do
    if [ ! -f "resources/help/$pic" ]; then
        echo "missing: $pic" >&2
        missing=1
    fi
done < <(grep -o 'src="[^"]*"' "resources/help/Kestrelo操作说明书.html" | sed 's/^src="//;s/"$//')
exit $missing
