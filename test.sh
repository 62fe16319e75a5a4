#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest: on the database file,
# then again on a throw-away PostgreSQL server (scripts/test-postgresql.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j2 "$@")
scripts/test-postgresql.sh "$@"
