#!/usr/bin/env sh
# The demo host over PostgreSQL: "--demo --alias" fills an empty database of the tests' private
# server through psqlODBC, and the shelf–goods window opens on it without an error.
#   demo_on_server.sh HOST-EXECUTABLE STATE-FILE WORK-FOLDER
set -eu
host="$1"; state="$2"; work="$3"
. "$state"
database="vt_demo_host_$$"
psql() { command psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PG_PORT" -U vorbel "$@"; }
rm -rf "$work" && mkdir -p "$work"
psql -d postgres -c "CREATE DATABASE $database TEMPLATE vorbel_template"
trap 'psql -d postgres -c "DROP DATABASE IF EXISTS $database WITH (FORCE)"' EXIT
cat >"$work/db-aliases.ini" <<EOT
[ZELPG]
Driver = ODBC
DataSource = "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=$PG_PORT;Database=$database;Uid=vorbel"
EOT
VPLATFORM_ALIASES="$work/db-aliases.ini" "$host" --demo --alias ZELPG --picture "$work/main.png" 2>"$work/stderr.txt"
test -s "$work/main.png"
test "$(psql -d "$database" -At -c 'select count(*) from shelf')" = 30
test "$(psql -d "$database" -At -c 'select count(*) from goods')" = 2000
! grep -q 'rror' "$work/stderr.txt"
