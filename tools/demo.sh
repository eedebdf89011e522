#!/usr/bin/env bash
# Builds Kelvarnost, generates the demo base, registers a DSN on the project's driver in a private
# unixODBC folder and runs the program on it: the window when there is a display, otherwise the
# batch command (analysis, then a purge that prints its journal).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

cmake --preset default >/dev/null
cmake --build --preset default
demo="$top/build/demo"
rm -rf "$demo"
cmake --install build --prefix "$demo/app" >/dev/null

base="$demo/base"
"$demo/app/bin/kelvarnost-demo-base" "$base"
eval "$(bash odbc-dbf/register-odbc.sh "$demo/odbc" "$base" KelvarnostDemo "$demo/app/lib/libdbfodbc.so")"
export ODBCSYSINI ODBCINI

# The settings file lives beside the program; point it at the demo DSN and the demo cut-off.
printf '[Параметры]\r\nDSN=KelvarnostDemo\r\nДата=2005-01-01\r\n' | iconv -f UTF-8 -t WINDOWS-1251 \
    > "$demo/app/bin/Kelvarnost.ini"

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the window on the demo base ($base)."
  exec "$demo/app/bin/kelvarnost"
fi
echo "No display: running kelvarnost-cli on the demo base ($base)."
"$demo/app/bin/kelvarnost-cli" analyze
echo
"$demo/app/bin/kelvarnost-cli" clean --registers
