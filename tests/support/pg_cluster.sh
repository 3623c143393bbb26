#!/usr/bin/env bash
# A private PostgreSQL server for the tests and the benchmarks: never the system's own service.
#
#   pg_cluster.sh start STATE   makes a cluster in a new temporary folder, starts it on a free
#                               port of 127.0.0.1 and writes STATE (shell assignments: PG_PORT,
#                               PG_DIR); prints the port
#   pg_cluster.sh stop STATE    stops that cluster and removes its folder and STATE
#
# The server runs as an unprivileged user when this runs as root (PostgreSQL refuses root):
# the "postgres" user of Debian's package, else "nobody"; the folder belongs to that user.
# Logins from 127.0.0.1 need no password (a throw-away cluster that only the machine reaches),
# so no password is written anywhere; only members of "vorbel_password_logins" log in with one.
# The role "vorbel" owns the test databases; the
# database "vorbel_template" has the citext type that the schema's text columns use.
set -euo pipefail

action="${1:-}"
state="${2:-}"
if [ -z "$action" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE-FILE" >&2
  exit 2
fi

bindir="${PG_BINDIR:-}"
if [ -z "$bindir" ]; then
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && bindir="$d"
  done
fi
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server programs not found (scripts/install-deps.sh installs them)" >&2
  exit 1
fi

as_user=()
owner=""
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
  as_user=(runuser -u "$owner" --)
fi

stop_cluster() {
  local dir="$1"
  if [ -d "$dir/data" ]; then
    "${as_user[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

# Stops the cluster that STATE records, if any, and removes STATE.
stop_recorded() {
  if [ -f "$state" ]; then
    PG_DIR=""
    # shellcheck disable=SC1090
    . "$state"
    if [ -n "$PG_DIR" ]; then stop_cluster "$PG_DIR"; fi
    rm -f "$state"
  fi
}

case "$action" in
start)
  stop_recorded # a cluster left by an interrupted run
  # Under root the server's user must reach the folder: /tmp, not a private TMPDIR.
  base="${TMPDIR:-/tmp}"
  if [ -n "$owner" ]; then base=/tmp; fi
  dir="$(mktemp -d "$base/vorbel-pg.XXXXXX")"
  chmod 755 "$dir"
  if [ -n "$owner" ]; then chown "$owner" "$dir"; fi
  trap 'stop_cluster "$dir"' ERR
  "${as_user[@]}" "$bindir/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C --auth=trust \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; false; }
  # Members of vorbel_password_logins log in with a password (tests make such roles with a
  # password of their own making); every other login from 127.0.0.1 needs none.
  { echo "host all +vorbel_password_logins 127.0.0.1/32 scram-sha-256"; cat "$dir/data/pg_hba.conf"; } >"$dir/pg_hba.new"
  "${as_user[@]}" cp "$dir/pg_hba.new" "$dir/data/pg_hba.conf"
  rm -f "$dir/pg_hba.new"
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 32MB
EOF
  started=""
  for _ in $(seq 1 30); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if "${as_user[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
         -o "-p $port" start >/dev/null 2>&1; then
      started=yes
      break
    fi
    # Another program may have the port: try another one, unless the failure was something else.
    if ! grep -q "could not bind\|Address already in use\|could not create any TCP/IP sockets" "$dir/server.log" 2>/dev/null; then
      cat "$dir/server.log" >&2 2>/dev/null || true
      break
    fi
    : >"$dir/server.log"
  done
  if [ -z "$started" ]; then
    echo "the private PostgreSQL server did not start" >&2
    false
  fi
  psql=("${as_user[@]}" "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres)
  "${psql[@]}" -d postgres -c "CREATE ROLE vorbel LOGIN CREATEDB CREATEROLE" \
    -c "GRANT pg_signal_backend TO vorbel" \
    -c "CREATE ROLE vorbel_password_logins NOLOGIN" \
    -c "CREATE DATABASE vorbel_template OWNER vorbel"
  "${psql[@]}" -d vorbel_template -c "CREATE EXTENSION citext"
  printf 'PG_PORT=%s\nPG_DIR=%s\n' "$port" "$dir" >"$state.tmp"
  mv "$state.tmp" "$state"
  trap - ERR
  echo "$port"
  ;;
stop)
  stop_recorded
  ;;
*)
  echo "usage: $0 start|stop STATE-FILE" >&2
  exit 2
  ;;
esac
