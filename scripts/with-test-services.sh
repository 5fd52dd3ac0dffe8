#!/usr/bin/env bash
# Runs a command (the test run) with the services the tests use beside it: a throwaway
# PostgreSQL server on loopback, so that the data tests run against SQLite and PostgreSQL, and a
# print queue writing PDF files, so that the printing tests reach a real queue. Each is started
# only where this machine has the packages and the rights, and only for this run: its own data
# folder, a free port, queues of its own names; all of it is stopped and removed at the end.
# Nothing that was running before is touched, but for the print scheduler, which is started
# when it is not running (and stopped again at the end) and given two queues of this run's own.
#
# Without them, one line says what is skipped and why; the command runs all the same.
# VELMORA_TEST_PG already set: that server is used and none is started.
# VELMORA_TEST_SERVICES=none: nothing is started.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

RUN_ID="$$"
PGDIR=""
PGBIN=""
PRINT_OUT=""
PRINT_QUEUE=""
PRINT_CONF=""
STARTED_CUPSD=""

as_pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_services() {
  if [ -n "$PGDIR" ]; then
    if [ -f "$PGDIR/data/postmaster.pid" ]; then
      as_pg_owner "$PGBIN/pg_ctl" -D "$PGDIR/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PGDIR"
  fi
  if [ -n "$PRINT_QUEUE" ]; then
    lpadmin -x "$PRINT_QUEUE" >/dev/null 2>&1 || true
    lpadmin -x "${PRINT_QUEUE}Stopped" >/dev/null 2>&1 || true
  fi
  [ -n "$PRINT_CONF" ] && rm -f "$PRINT_CONF"
  [ -n "$PRINT_OUT" ] && rm -rf "$PRINT_OUT"
  # A scheduler this run started goes again with it.
  if [ -n "$STARTED_CUPSD" ]; then pkill -x cupsd >/dev/null 2>&1 || true; fi
}
trap stop_services EXIT
trap 'exit 130' INT TERM

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_postgres() {
  if [ -n "${VELMORA_TEST_PG:-}" ]; then
    echo "test services: PostgreSQL tests use the server of VELMORA_TEST_PG"
    return
  fi
  PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
    echo "test services: PostgreSQL is not installed (scripts/bootstrap.sh installs it): its tests are skipped"
    return
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "test services: no postgres user to run the server as: PostgreSQL tests are skipped"
    return
  fi
  local port
  for port in $(seq 55432 55532); do port_free "$port" && break; done
  PGDIR=$(mktemp -d /tmp/velmora-test-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres "$PGDIR"
  if ! as_pg_owner "$PGBIN/initdb" -D "$PGDIR/data" -E UTF8 --locale=C.UTF-8 -A trust -U postgres >"$PGDIR/initdb.log" 2>&1 \
    || ! as_pg_owner "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$PGDIR -c max_connections=200 -c fsync=off" \
      -w start >/dev/null 2>&1 \
    || ! as_pg_owner "$PGBIN/createdb" -h "$PGDIR" -p "$port" -U postgres velmora_test >/dev/null 2>&1; then
    echo "test services: a PostgreSQL server could not be started here: its tests are skipped"
    tail -n 3 "$PGDIR/initdb.log" "$PGDIR/server.log" 2>/dev/null | sed 's/^/  /'
    return
  fi
  export VELMORA_TEST_PG="host=127.0.0.1 port=$port dbname=velmora_test user=postgres"
  echo "test services: PostgreSQL test server on 127.0.0.1:$port"
}

# `lpstat -r` exits 0 whether or not the scheduler runs: read what it says.
cups_running() { lpstat -r 2>/dev/null | grep -q '^scheduler is running'; }

start_print_queue() {
  if [ -n "${VELMORA_TEST_PRINTER:-}" ]; then
    echo "test services: printing tests use the queue of VELMORA_TEST_PRINTER"
    return
  fi
  if ! command -v lpadmin >/dev/null 2>&1 || [ ! -x /usr/sbin/cupsd ] || [ ! -d /usr/share/ppd/cups-pdf ]; then
    echo "test services: CUPS or cups-pdf is not installed (scripts/bootstrap.sh installs them): printing tests are skipped"
    return
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "test services: adding a print queue needs root: printing tests are skipped"
    return
  fi
  if ! cups_running; then
    /usr/sbin/cupsd && STARTED_CUPSD=1
    for _ in $(seq 1 50); do cups_running && break; sleep 0.2; done
  fi
  if ! cups_running; then
    echo "test services: the print scheduler could not be started: printing tests are skipped"
    return
  fi
  local name="velmora-test-$RUN_ID"
  PRINT_OUT=$(mktemp -d /tmp/velmora-print.XXXXXX)
  chmod 1777 "$PRINT_OUT"
  # cups-pdf reads the settings named after the queue's address.
  PRINT_CONF="/etc/cups/cups-pdf-$name.conf"
  printf 'Out %s\nAnonDirName %s\nLabel 0\n' "$PRINT_OUT" "$PRINT_OUT" >"$PRINT_CONF"
  local ppd
  ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>/dev/null || ls /usr/share/ppd/cups-pdf/*.ppd | head -n 1)
  PRINT_QUEUE="VelmoraTest$RUN_ID"
  # A queue that is stopped: a job sent there must not count as printed.
  if lpadmin -p "$PRINT_QUEUE" -E -v "cups-pdf:/$name" -P "$ppd" \
    && lpadmin -p "${PRINT_QUEUE}Stopped" -E -v "cups-pdf:/$name" -P "$ppd" \
    && cupsdisable "${PRINT_QUEUE}Stopped"; then
    export VELMORA_TEST_PRINTER="$PRINT_QUEUE" VELMORA_TEST_PRINTER_OUT="$PRINT_OUT"
    export VELMORA_TEST_STOPPED_PRINTER="${PRINT_QUEUE}Stopped"
    echo "test services: print queue $PRINT_QUEUE writes into $PRINT_OUT"
  else
    echo "test services: the test print queue could not be added: printing tests are skipped"
  fi
}

if [ "${VELMORA_TEST_SERVICES:-}" != "none" ]; then
  start_postgres
  start_print_queue
fi

"$@"
