#!/usr/bin/env bash
# The purge of one generated base through the Windows driver under Wine 10 against the Linux
# driver on this machine, in one run: `kelvarnost-cli clean --registers` on a fresh copy of the
# same base each time, the Linux program through unixODBC and libdbfodbc.so, the installed 64-bit
# kelvarnost-cli.exe through Wine 10's odbc32 and dbfodbc.dll (and the 32-bit one through the
# x86 DLL). The sides take turns going first, round after round; prints each round, then
# min/median/max of the purge, the start (the purge of a fresh copy of a base of a few kilobytes:
# the program's start and what each statement and each table costs whatever its size) and the
# analysis alone (reads only), and per round the ratio Windows / Linux, also less each side's
# median start. Needs root (the Wine 10 root of .ci/wine10-root).
#
#   tools/bench_windows.sh [SCALE] [RUNS]
#
# SCALE: the demo base's scale (default 3500: 350,000 documents, about 130 MB); RUNS: rounds
# (default 5). Uses build/ (the default preset), build-mingw64/ with its installer (cpack -G
# NSIS) and build-mingw32/, all built beforehand; .ci/windows-installer leaves them so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scale=${1:-3500}
runs=${2:-5}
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
"$gen" "$work/tiny-pristine" --scale 1 >/dev/null
mkdir -p "$work/base" "$work/tiny" "$work/odbc"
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
fresh() {  # folder pristine: a copy to purge, in the page cache
  rm -rf "$work/$1"
  cp -r "$work/$2" "$work/$1"
  sync
  cat "$work/$1"/* >/dev/null
}
# side dsn command...: `clean --registers` purges; `analyze` only reads.
linux() { "$cli" --settings "$work/$1.ini" "${@:2}"; }
win64() { wine "$pf\\kelvarnost-cli.exe" --settings "$winwork\\$1.ini" "${@:2}"; }
win32() { wine "$winwork\\kelvarnost-cli32.exe" --settings "$winwork\\$1.ini" "${@:2}"; }

# One round: each side purges a fresh copy, reads it through (the analysis) and purges a fresh
# copy of the small base (a purged one would spare it the marks and syncs of every table), the
# sides taking turns going first from round to round.
sides=(linux win64 win32)
declare -A big tiny
big=([linux]=BenchLinux [win64]=Kelvarnost [win32]=BenchX86)
tiny=([linux]=BenchLinuxTiny [win64]=BenchTiny [win32]=BenchX86Tiny)
declare -A purge start analysis
for side in "${sides[@]}"; do purge[$side]="" start[$side]="" analysis[$side]=""; done
for round in $(seq "$runs"); do
  shift_by=$(((round - 1) % ${#sides[@]}))
  order=("${sides[@]:shift_by}" "${sides[@]:0:shift_by}")
  line="round $round:"
  for side in "${order[@]}"; do
    fresh base pristine
    p=$(timed "$side" "${big[$side]}" clean --registers)
    a=$(timed "$side" "${big[$side]}" analyze)
    fresh tiny tiny-pristine
    t=$(timed "$side" "${tiny[$side]}" clean --registers)
    purge[$side]+="$p " analysis[$side]+="$a " start[$side]+="$t "
    line+=" $side purge $p analyze $a start $t;"
  done
  echo "$line load $(cut -d' ' -f1-3 /proc/loadavg)"
done

# min/median/max of numbers on stdin
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f/%.3f/%.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
words() { tr ' ' '\n' | grep -v '^$'; }
echo
echo "base: $(du -sh "$work/pristine" | cut -f1), $((scale * 100)) documents; load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
echo "seconds, min/median/max of $runs rounds"
printf '%-34s %20s %20s %20s\n' "" "purge" "start" "analyze"
for side in "${sides[@]}"; do
  case $side in
    linux) label="Linux, libdbfodbc.so" ;;
    win64) label="Wine 10, 64-bit dbfodbc.dll" ;;
    win32) label="Wine 10, 32-bit x86\\dbfodbc.dll" ;;
  esac
  printf '%-34s %20s %20s %20s\n' "$label" "$(words <<<"${purge[$side]}" | stats)" \
    "$(words <<<"${start[$side]}" | stats)" "$(words <<<"${analysis[$side]}" | stats)"
done
# Per round, each side's purge less its median start, over the Linux one of the same round.
linux_start=$(words <<<"${start[linux]}" | median)
read -r -a linux_purge <<<"${purge[linux]}"
for side in win64 win32; do
  side_start=$(words <<<"${start[$side]}" | median)
  read -r -a side_purge <<<"${purge[$side]}"
  plain="" less=""
  for i in "${!side_purge[@]}"; do
    plain+=$(awk -v a="${side_purge[$i]}" -v b="${linux_purge[$i]}" 'BEGIN { printf "%.3f ", a / b }')
    less+=$(awk -v a="${side_purge[$i]}" -v sa="$side_start" -v b="${linux_purge[$i]}" \
      -v sb="$linux_start" 'BEGIN { printf "%.3f ", (a - sa) / (b - sb) }')
  done
  echo "ratio $side / linux, min/median/max: $(words <<<"$plain" | stats)" \
    "(less the start: $(words <<<"$less" | stats)); goal at most 1.5"
done
