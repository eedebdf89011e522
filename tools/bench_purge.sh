#!/usr/bin/env bash
# Times a purge of the benchmark base through `kelvarnost-cli clean --registers` and, in the same
# run on the same files, the floor no purge can beat: one read of every table file plus one fsync
# of each file the purge modified.
#
#   tools/bench_purge.sh [BUILD_DIR] [SCALE]
#
# BUILD_DIR defaults to build/ (configured and built beforehand); SCALE to 10000, that is
# 1,000,000 documents in the journal (see tools/demo_base/demo_base.h). WORK_DIR, when set, keeps
# the base there instead of a temporary folder removed at the end; BENCH_ENGINE=0 skips the
# engine's own benchmark (kelvarnost-bench-engine) that otherwise runs after the purge.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
scale=${2:-10000}

find_built() {
  local found
  found=$(find "$build" -name "$1" -type f -perm -u+x 2>/dev/null | head -n 1)
  [ -n "$found" ] || found=$(find "$build" -name "$1" -type f 2>/dev/null | head -n 1)
  if [ -z "$found" ]; then
    echo "bench_purge: $1 not found under $build (build it first)" >&2
    exit 2
  fi
  echo "$found"
}
cli=$(find_built kelvarnost-cli)
gen=$(find_built kelvarnost-demo-base)
driver=$(find_built libdbfodbc.so)
bench_engine=$(find "$build" -name kelvarnost-bench-engine -type f -perm -u+x 2>/dev/null | head -n 1)

if [ -n "${WORK_DIR:-}" ]; then
  work=$WORK_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarnost-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
base="$work/base"
rm -rf "$base" "$work/app" "$work/odbc"
mkdir -p "$work/app"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

echo "Generating the benchmark base (scale $scale) in $base ..."
"$gen" "$base" --scale "$scale"
if [ -f "$top/odbc-dbf/register-odbc.sh" ]; then
  eval "$(bash "$top/odbc-dbf/register-odbc.sh" "$work/odbc" "$base" KelvarnostBench "$driver")"
else
  # The same private registration by hand: a driver and a system DSN under ODBCSYSINI.
  mkdir -p "$work/odbc"
  printf '[Kelvarnost DBF]\nDriver=%s\n' "$driver" > "$work/odbc/odbcinst.ini"
  printf '[KelvarnostBench]\nDriver=Kelvarnost DBF\nDefaultDir=%s\n' "$base" > "$work/odbc/odbc.ini"
  ODBCSYSINI="$work/odbc"
  ODBCINI="$work/odbc/odbc.ini"
fi
export ODBCSYSINI ODBCINI
printf '[Параметры]\r\nDSN=KelvarnostBench\r\nДата=2005-01-01\r\n' | iconv -f UTF-8 -t WINDOWS-1251 \
  > "$work/app/Kelvarnost.ini"

size=$(du -sh "$base" | cut -f1)
# What the purge rewrites: every table but the reference tables.
mapfile -t modified < <(find "$base" -maxdepth 1 -name '*.DBF' ! -name 'SC*' | sort)
mapfile -t all < <(find "$base" -maxdepth 1 -type f | sort)

# The analysis alone (it only reads), so that the cleaning's share of the purge shows.
echo "Analysing through kelvarnost-cli analyze ..."
t0=$(now)
"$cli" --settings "$work/app/Kelvarnost.ini" analyze > /dev/null 2> "$work/stderr.txt" || {
  echo "bench_purge: kelvarnost-cli analyze failed" >&2
  cat "$work/stderr.txt" >&2
  exit 1
}
t1=$(now)
analysis=$(elapsed "$t0" "$t1")

echo "Purging through kelvarnost-cli clean --registers ..."
t0=$(now)
set +e
"$cli" --settings "$work/app/Kelvarnost.ini" clean --registers > "$work/journal.txt" 2> "$work/stderr.txt"
rc=$?
set -e
t1=$(now)
purge=$(elapsed "$t0" "$t1")
if [ "$rc" -ne 0 ]; then
  echo "bench_purge: kelvarnost-cli exited with $rc" >&2
  cat "$work/journal.txt" "$work/stderr.txt" >&2
  exit 1
fi

# The floor on the same files, in the page cache as they were for the purge: one sequential read
# of every file, then for each file the purge modified one page made dirty (its first byte
# rewritten unchanged) and one fsync. The purge has already synced its own writes.
read -r read_all fsync_all floor < <(/usr/bin/python3 - "${#all[@]}" "${all[@]}" "${modified[@]}" <<'PY'
import os, sys, time
n = int(sys.argv[1]); everything = sys.argv[2:2 + n]; modified = sys.argv[2 + n:]
t0 = time.perf_counter()
for path in everything:
    with open(path, "rb", buffering=0) as f:
        while f.read(1 << 20):
            pass
t1 = time.perf_counter()
for path in modified:
    fd = os.open(path, os.O_RDWR)
    try:
        first = os.pread(fd, 1, 0)
        os.pwrite(fd, first, 0)
        os.fsync(fd)
    finally:
        os.close(fd)
t2 = time.perf_counter()
print(f"{t1 - t0:.2f} {t2 - t1:.2f} {t2 - t0:.2f}")
PY
)

deleted=$(awk -F'\t' 'NF >= 3 { gsub(/[ ()]/, "", $3); n += $3 } END { print n + 0 }' "$work/journal.txt")
echo
echo "base:            $size in ${#all[@]} files, $((scale * 100)) documents"
echo "records deleted: $deleted (sum of the journal's counts)"
echo "purge:           $purge s  (kelvarnost-cli clean --registers, analysis included)"
echo "analysis alone:  $analysis s  (kelvarnost-cli analyze); cleaning ~ $(elapsed "$analysis" "$purge") s"
echo "floor:           $floor s  (read of every file $read_all s + fsync of ${#modified[@]} files $fsync_all s)"
awk -v p="$purge" -v f="$floor" 'BEGIN { if (f > 0) printf "purge / floor:   %.1f\n", p / f }'
if [ -n "$bench_engine" ] && [ "${BENCH_ENGINE:-1}" != 0 ]; then
  echo
  echo "The engine's own benchmark (same statements without ODBC) on a fresh base of the same scale:"
  "$bench_engine" "$work/engine-base" --scale "$scale" || echo "(kelvarnost-bench-engine failed: $?)"
  rm -rf "$work/engine-base"
fi
echo
echo "Journal of the purge:"
cat "$work/journal.txt"
