#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, in a folder of its own:
#   scripts/pg-cluster.sh start DIR   creates the cluster in DIR (once) and starts it
#   scripts/pg-cluster.sh stop DIR    stops it (remove DIR afterwards to throw it away)
# The server listens only on a socket in DIR (no TCP port), lets its owner in without a
# password, and holds the database "kestrelo". Run as root, the cluster belongs to the
# unprivileged user "postgres" (PostgreSQL refuses to run as root). On start it prints the
# settings the tests read: KESTRELO_PG_HOST, KESTRELO_PG_PORT, KESTRELO_PG_USER.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi
port=${KESTRELO_PG_PORT:-5499}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
    echo "PostgreSQL is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
owner=$(if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi)

case "$cmd" in
start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$dir"
    fi
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        as_owner "$bin/initdb" -D "$dir/data" -U "$owner" --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    fi
    # fsync stays on: the tests count on what a real server does with a commit.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-k $dir -c listen_addresses= -p $port -c max_connections=50" start >/dev/null
    as_owner "$bin/psql" -h "$dir" -p "$port" -U "$owner" -d postgres -Atq \
        -c "SELECT 1 FROM pg_database WHERE datname='kestrelo'" | grep -q 1 ||
        as_owner "$bin/createdb" -h "$dir" -p "$port" -U "$owner" kestrelo
    echo "KESTRELO_PG_HOST=$dir"
    echo "KESTRELO_PG_PORT=$port"
    echo "KESTRELO_PG_USER=$owner"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
