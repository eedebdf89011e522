#!/usr/bin/env bash
# Times a purge of the benchmark base through `kelvarnost-cli clean --registers` and, in the same
# run on the same files, the floor no purge can beat: one read of every table file plus one fsync
# of each file the purge modified.
#
#   tools/bench_purge.sh [BUILD_DIR] [SCALE]
#
# BUILD_DIR defaults to build/ (configured and built beforehand); SCALE to 10000, that is
# 1,000,000 documents in the journal (see tools/demo_base/demo_base.h). WORK_DIR, when set, keeps
# the base there instead of a temporary folder removed at the end.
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
eval "$(bash "$top/tools/register-odbc.sh" "$work/odbc" "$base" KelvarnostBench "$driver")"
export ODBCSYSINI ODBCINI
printf '[Параметры]\r\nDSN=KelvarnostBench\r\nДата=2005-01-01\r\n' | iconv -f UTF-8 -t WINDOWS-1251 \
  > "$work/app/Kelvarnost.ini"

size=$(du -sh "$base" | cut -f1)
# What the purge rewrites: every table but the reference tables.
mapfile -t modified < <(find "$base" -maxdepth 1 -name '*.DBF' ! -name 'SC*' | sort)
mapfile -t all < <(find "$base" -maxdepth 1 -type f | sort)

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

# The floor on the same files, now in the page cache as they were for the purge.
t0=$(now)
cat "${all[@]}" > /dev/null
t1=$(now)
sync "${modified[@]}"
t2=$(now)
read_all=$(elapsed "$t0" "$t1")
fsync_all=$(elapsed "$t1" "$t2")
floor=$(elapsed "$t0" "$t2")

deleted=$(awk -F'\t' 'NF >= 3 { gsub(/[ ()]/, "", $3); n += $3 } END { print n + 0 }' "$work/journal.txt")
echo
echo "base:            $size in ${#all[@]} files, $((scale * 100)) documents"
echo "records deleted: $deleted (sum of the journal's counts)"
echo "purge:           $purge s  (kelvarnost-cli clean --registers, analysis included)"
echo "floor:           $floor s  (read of every file $read_all s + fsync of ${#modified[@]} files $fsync_all s)"
awk -v p="$purge" -v f="$floor" 'BEGIN { if (f > 0) printf "purge / floor:   %.1f\n", p / f }'
if [ -n "$bench_engine" ]; then
  echo
  echo "The engine's own benchmark on a fresh base of the same scale:"
  "$bench_engine" --scale "$scale" || echo "(kelvarnost-bench-engine failed: $?)"
fi
echo
echo "Journal of the purge:"
cat "$work/journal.txt"
