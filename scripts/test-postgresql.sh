#!/usr/bin/env bash
# Runs the test programs again on a PostgreSQL server: starts a throw-away server in a
# temporary folder (scripts/pg-cluster.sh), points the tests at it and removes it afterwards.
# Build first (scripts/build.sh). Extra arguments go to CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=$(mktemp -d /tmp/kestrelo-pg.XXXXXX)
cleanup() {
    "$root/scripts/pg-cluster.sh" stop "$dir" || true
    rm -rf "$dir"
}
trap cleanup EXIT
while IFS='=' read -r key value; do
    export "$key=$value"
done < <(scripts/pg-cluster.sh start "$dir")
export KESTRELO_TEST_ENGINE=postgresql
# A test may stop and start the server (a till that lives through a server restart).
export KESTRELO_PG_CLUSTER="$root/scripts/pg-cluster.sh"
# A test that ends abnormally reports at once instead of waiting for a debugger's stack dump.
export QTEST_DISABLE_STACK_DUMP=1
cd build
# One program at a time: every test starts from a fresh schema of the one database.
ctest --output-on-failure -j1 -E '^layers$' "$@"
