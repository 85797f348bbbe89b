#!/usr/bin/env bash
# Starts Debian's PostgreSQL cluster and prepares the database that stands in
# for the register's Oracle database.
#
#   db/setup.sh           the login role and the template database that tests
#                         copy (one per version of the db/*.sql files)
#   db/setup.sh --demo    also (re)creates the demo database from the template,
#                         with one register for both owners (demo_register.sql)
#
# Settings (environment, with their defaults):
#   RFID_DB_HOST=127.0.0.1  RFID_DB_PORT=5432   where the programs connect
#   RFID_DB_USER=rfid       RFID_DB_PASSWORD=rfid  the login role
#   RFID_DB_DEMO=rfid_demo  name of the demo database (the SERVICE_NAME)
# The template is named rfid_tpl_ + the first 12 hex digits of the SHA-256 of
# the db/*.sql files, concatenated in name order; the test support computes the
# same name.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

RFID_DB_HOST="${RFID_DB_HOST:-127.0.0.1}"
RFID_DB_PORT="${RFID_DB_PORT:-5432}"
RFID_DB_USER="${RFID_DB_USER:-rfid}"
RFID_DB_PASSWORD="${RFID_DB_PASSWORD:-rfid}"
RFID_DB_DEMO="${RFID_DB_DEMO:-rfid_demo}"
owners=(voviv durevod)

demo=0
for arg in "$@"; do
  case "$arg" in
    --demo) demo=1 ;;
    *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
  esac
done

# Several worktrees and test runs may call this at once.
exec 9>/tmp/rfid-db-setup-v2.lock
flock 9

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    sudo -u postgres "$@"
  fi
}
psql_admin() { PGOPTIONS="-c client_min_messages=warning" as_postgres psql -X -q -v ON_ERROR_STOP=1 "$@"; }

# A psql meta-command that sets variable $1 to the text $2, for psql's input.
# Secrets go in this way: a command line is visible to every user (ps).
# Within the quotes psql reads '' as ' and a backslash as an escape.
psql_set() {
  local text=${2//\\/\\\\}
  text=${text//\'/\'\'}
  text=${text//$'\n'/\\n}
  text=${text//$'\r'/\\r}
  printf "\\\\set %s '%s'\\n" "$1" "$text"
}

# The server must not inherit the lock: it would hold it for its lifetime.
if ! pg_lsclusters -h 15 main 2>/dev/null | awk '{print $4}' | grep -qx online; then
  if [ "$(id -u)" -eq 0 ]; then
    pg_ctlcluster 15 main start 9>&-
  else
    sudo pg_ctlcluster 15 main start 9>&-
  fi
fi
for _ in $(seq 1 60); do
  pg_isready -q -h "$RFID_DB_HOST" -p "$RFID_DB_PORT" && break
  sleep 0.5
done
pg_isready -q -h "$RFID_DB_HOST" -p "$RFID_DB_PORT" || {
  echo "PostgreSQL does not answer on $RFID_DB_HOST:$RFID_DB_PORT" >&2
  exit 1
}

# The login role: password login over TCP, may create the per-test databases,
# finds the owner's tables first, then orafce's Oracle objects.
{
  psql_set password "$RFID_DB_PASSWORD"
  cat <<'SQL'
SELECT format('CREATE ROLE %I LOGIN', :'login')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login') \gexec
ALTER ROLE :"login" LOGIN CREATEDB PASSWORD :'password';
ALTER ROLE :"login" SET search_path = voviv, oracle, public;
SQL
} | psql_admin -d postgres -v login="$RFID_DB_USER"

template="rfid_tpl_$(cd "$here" && LC_ALL=C cat $(LC_ALL=C ls -- *.sql) | sha256sum | cut -c1-12)"

exists() {
  [ "$(psql_admin -d postgres -tA -v db="$1" <<<"SELECT count(*) FROM pg_database WHERE datname = :'db'")" = 1 ]
}

if ! exists "$template"; then
  build="${template}_build"
  psql_admin -d postgres -v db="$build" <<'SQL'
DROP DATABASE IF EXISTS :"db";
CREATE DATABASE :"db" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8';
SQL
  psql_admin -d "$build" -v login="$RFID_DB_USER" -f "$here/schema.sql"
  for owner in "${owners[@]}"; do
    psql_admin -d "$build" -v login="$RFID_DB_USER" -v owner="$owner" -f "$here/owner_schema.sql"
    psql_admin -d "$build" -v owner="$owner" -f "$here/sample_data.sql"
  done
  # Copies need no connection to it; any role allowed to create databases
  # may copy it.
  psql_admin -d postgres -v build="$build" -v db="$template" <<'SQL'
ALTER DATABASE :"build" RENAME TO :"db";
ALTER DATABASE :"db" WITH IS_TEMPLATE true ALLOW_CONNECTIONS false;
SQL
  echo "db/setup.sh: template database $template built"
fi

if [ "$demo" = 1 ]; then
  psql_admin -d postgres -v db="$RFID_DB_DEMO" -v template="$template" -v login="$RFID_DB_USER" <<'SQL'
DROP DATABASE IF EXISTS :"db" WITH (FORCE);
CREATE DATABASE :"db" TEMPLATE :"template" OWNER :"login";
SQL
  psql_admin -d "$RFID_DB_DEMO" -v login="$RFID_DB_USER" -v file="$here/demo_register.sql" <<'SQL'
SET ROLE :"login";
\i :file
SQL
  echo "db/setup.sh: demo database $RFID_DB_DEMO ready"
fi
