#!/usr/bin/env bash
# Registers the project's DBF driver and one DSN with unixODBC without root and without /etc:
# writes DIR/odbcinst.ini (the driver "Kelvarnost DBF") and DIR/odbc.ini (the DSN, DefaultDir =
# TABLES_DIR), then prints the two lines that point unixODBC at them:
#
#   eval "$(odbc-dbf/register-odbc.sh DIR TABLES_DIR [DSN] [DRIVER_SO])"
#   isql -v Kelvarnost
#
# DSN defaults to Kelvarnost. DRIVER_SO defaults to $KELVARNOST_DBF_DRIVER, then to the library
# beside an installed copy of this script (../lib*/libdbfodbc.so), then to the newest one built
# under the source tree (build*/odbc-dbf/odbc/libdbfodbc.so, or build*/odbc/libdbfodbc.so when the
# driver was built on its own).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
  echo "usage: $(basename "$0") DIR TABLES_DIR [DSN] [DRIVER_SO]" >&2
  exit 2
fi
dir=$1
tables=$2
dsn=${3:-Kelvarnost}
driver=${4:-${KELVARNOST_DBF_DRIVER:-}}

here=$(cd "$(dirname "$0")" && pwd)
if [ -z "$driver" ]; then
  for candidate in "$here"/../lib*/libdbfodbc.so "$here"/../lib/*/libdbfodbc.so; do
    if [ -f "$candidate" ]; then driver=$candidate; break; fi
  done
fi
if [ -z "$driver" ]; then
  driver=$(ls -t "$here"/../build*/odbc-dbf/odbc/libdbfodbc.so "$here"/build*/odbc/libdbfodbc.so \
    2>/dev/null | head -n 1 || true)
fi
if [ -z "$driver" ] || [ ! -f "$driver" ]; then
  echo "register-odbc: the driver libdbfodbc.so was not found${driver:+ at $driver}; build it" \
       "(cmake --build build --target dbfodbc) or pass its path" >&2
  exit 1
fi
if [ ! -d "$tables" ]; then
  echo "register-odbc: the folder of the tables $tables does not exist" >&2
  exit 1
fi
case "$dsn" in
  *[][=\;]* | "") echo "register-odbc: '$dsn' cannot name a DSN" >&2; exit 2 ;;
esac

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
tables=$(cd "$tables" && pwd)
driver=$(cd "$(dirname "$driver")" && pwd)/$(basename "$driver")

cat > "$dir/odbcinst.ini" <<INI
[Kelvarnost DBF]
Description=Kelvarnost driver for DBF tables
Driver=$driver
INI
cat > "$dir/odbc.ini" <<INI
[$dsn]
Description=Kelvarnost DBF base
Driver=Kelvarnost DBF
DefaultDir=$tables
INI

printf 'export ODBCSYSINI=%q\n' "$dir"
printf 'export ODBCINI=%q\n' "$dir/odbc.ini"
