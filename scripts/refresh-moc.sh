#!/usr/bin/env bash
# After adding source files, makes AutoMoc look at them again in an existing build folder
# (its timestamp does not notice files found by a re-glob).
set -euo pipefail
dir="${1:-build}"
find "$dir" -path '*_autogen/timestamp' -delete
find "$dir" -name ParseCache.txt -path '*_autogen.dir/*' -delete
