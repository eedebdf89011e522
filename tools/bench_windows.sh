#!/usr/bin/env bash
# The purge of one generated base through the Windows driver under Wine 10 against the Linux
# driver on this machine, in one run: `kelvarnost-cli clean --registers` on a fresh copy of the
# same base each time, the Linux program through unixODBC and libdbfodbc.so, the installed 64-bit
# kelvarnost-cli.exe through Wine 10's odbc32 and dbfodbc.dll (and the 32-bit one through the
# x86 DLL). Prints the median wall time of each, the program's start on a base of a few
# kilobytes, the analysis alone (reads only) and the ratio Windows / Linux, also less the start. Needs root (the Wine 10 root of
# .ci/wine10-root).
#
#   tools/bench_windows.sh [SCALE] [RUNS]
#
# SCALE: the demo base's scale (default 3500: 350,000 documents, about 130 MB); RUNS: purges of
# each (default 3). Uses build/ (the default preset), build-mingw64/ with its installer (cpack -G
# NSIS) and build-mingw32/, all built beforehand; .ci/windows-installer leaves them so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scale=${1:-3500}
runs=${2:-3}
cli=$top/build/cli/kelvarnost-cli
gen=$top/build/tools/demo_base/kelvarnost-demo-base
driver=$top/build/odbc-dbf/odbc/libdbfodbc.so
installer=$(ls "$top"/build-mingw64/Kelvarnost-*-win64.exe 2>/dev/null | tail -n 1)
cli32=$top/build-mingw32/cli/kelvarnost-cli.exe
for f in "$cli" "$gen" "$driver" "$installer" "$cli32"; do
  if [ ! -f "$f" ]; then
    echo "bench_windows: ${f:-the 64-bit installer} is missing: build the default, mingw32 and mingw64 presets and cpack -G NSIS in build-mingw64" >&2
    exit 2
  fi
done

source "$top/.ci/wine10-root"
wine10_lock "$wine10_dir"
root=$(wine10_root)
# The base lives inside the root, where both programs reach the same files.
work=$(mktemp -d "$root/tmp/kelvarnost-bench.XXXXXX")
inner=${work#"$root"}
winwork="Z:${inner//\//\\}"
cleanup() {
  wine10_unmount "$root"
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
wine10_mount "$root"
wine() { wine10_run "$root" "$inner" wine "$@"; }

echo "Generating the base (scale $scale) and a small one ..."
"$gen" "$work/pristine" --scale "$scale" >/dev/null
"$gen" "$work/tiny" --scale 1 >/dev/null
mkdir -p "$work/base" "$work/odbc"
eval "$(bash "$top/odbc-dbf/register-odbc.sh" "$work/odbc" "$work/base" BenchLinux "$driver")"
eval "$(bash "$top/odbc-dbf/register-odbc.sh" "$work/odbc" "$work/tiny" BenchLinuxTiny "$driver")"
export ODBCSYSINI ODBCINI
settings() {  # file dsn
  printf '[Параметры]\r\nDSN=%s\r\nДата=2005-01-01\r\n' "$2" | iconv -f UTF-8 -t WINDOWS-1251 >"$1"
}
for dsn in BenchLinux BenchLinuxTiny Kelvarnost BenchTiny BenchX86 BenchX86Tiny; do
  settings "$work/$dsn.ini" "$dsn"
done

echo "Installing the 64-bit package under Wine 10 ..."
wine10_run "$root" "$inner" wineboot -i >/dev/null 2>&1
cp "$installer" "$work/setup64.exe"
wine "$winwork\\setup64.exe" /S "/BASE=$winwork\\base"
pf='C:\Program Files\Kelvarnost'
dsn() {  # view name dll folder
  local key='HKLM\SOFTWARE\ODBC\ODBC.INI'
  wine reg add "$key\\$2" /v Driver /d "$3" /reg:$1 /f >/dev/null
  wine reg add "$key\\$2" /v DefaultDir /d "$4" /reg:$1 /f >/dev/null
  wine reg add "$key\\ODBC Data Sources" /v "$2" /d "Kelvarnost DBF" /reg:$1 /f >/dev/null
}
dsn 64 BenchTiny "$pf\\dbfodbc.dll" "$winwork\\tiny"
dsn 32 BenchX86 "$pf\\x86\\dbfodbc.dll" "$winwork\\base"
dsn 32 BenchX86Tiny "$pf\\x86\\dbfodbc.dll" "$winwork\\tiny"
cp "$cli32" "$work/kelvarnost-cli32.exe"
# One server for all the runs, as on a Windows machine that is up already.
wine10_run "$root" "$inner" wineserver -p || true
wine "$pf\\kelvarnost-cli.exe" --help >/dev/null 2>&1 || true

# The wall time of a command in seconds, its output discarded; fails with the command.
timed() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >"$work/out.txt" 2>&1 || { cat "$work/out.txt" >&2; return 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fresh() {
  rm -rf "$work/base"
  cp -r "$work/pristine" "$work/base"
  sync
  cat "$work/base"/* >/dev/null
}
# side dsn command...: `clean --registers` purges; `analyze` only reads.
linux() { "$cli" --settings "$work/$1.ini" "${@:2}"; }
win64() { wine "$pf\\kelvarnost-cli.exe" --settings "$winwork\\$1.ini" "${@:2}"; }
win32() { wine "$winwork\\kelvarnost-cli32.exe" --settings "$winwork\\$1.ini" "${@:2}"; }

declare -A purge start analysis
for side in linux win64 win32; do
  case $side in
    linux) big=BenchLinux tiny=BenchLinuxTiny ;;
    win64) big=Kelvarnost tiny=BenchTiny ;;
    win32) big=BenchX86 tiny=BenchX86Tiny ;;
  esac
  echo "Purging through $side ($runs runs) ..."
  times=()
  for _ in $(seq "$runs"); do
    fresh
    times+=("$(timed "$side" "$big" clean --registers)")
  done
  purge[$side]=$(printf '%s\n' "${times[@]}" | median)
  # The analysis alone reads the journal and the headers and writes nothing.
  times=()
  for _ in $(seq "$runs"); do times+=("$(timed "$side" "$big" analyze)"); done
  analysis[$side]=$(printf '%s\n' "${times[@]}" | median)
  times=()
  for _ in 1 2 3; do times+=("$(timed "$side" "$tiny" clean --registers)"); done
  start[$side]=$(printf '%s\n' "${times[@]}" | median)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
echo
echo "base: $(du -sh "$work/pristine" | cut -f1), $((scale * 100)) documents; load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
printf '%-34s %9s %9s %11s %10s\n' "" "purge s" "start s" "less start" "analyze s"
for side in linux win64 win32; do
  case $side in
    linux) label="Linux, libdbfodbc.so" ;;
    win64) label="Wine 10, 64-bit dbfodbc.dll" ;;
    win32) label="Wine 10, 32-bit x86\\dbfodbc.dll" ;;
  esac
  printf '%-34s %9s %9s %11s %10s\n' "$label" "${purge[$side]}" "${start[$side]}" \
    "$(less "${purge[$side]}" "${start[$side]}")" "${analysis[$side]}"
done
for side in win64 win32; do
  echo "ratio $side / linux: $(ratio "${purge[$side]}" "${purge[linux]}")" \
    "(less the start: $(ratio "$(less "${purge[$side]}" "${start[$side]}")" \
    "$(less "${purge[linux]}" "${start[linux]}")")); goal at most 1.5"
done
