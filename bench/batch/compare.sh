#!/usr/bin/env bash
# Whole-run figures of two builds side by side, on distinct documents (each with its own
# UUID, folio and total, so its own QR symbol: no cache keyed by content hides the work).
#
#   bench/batch/compare.sh BEFORE_BUILD AFTER_BUILD [N]
#
# BEFORE_BUILD and AFTER_BUILD are Release build folders (app/tezmora inside; the report
# bench in bench/report/ when built).  N is the size of the large batch (default 2000).
# Needs /usr/bin/time (Debian package time) and python3.  Prints, for each build:
#   - the single-document command writing a PDF, as a whole process: wall and CPU per run
#     (the median of 30 runs);
#   - one process per document over 200 documents: documents per second;
#   - tezmora batch over 200 and N documents (AFTER only, where it exists): documents per
#     second and peak memory;
#   - the report bench's warm, in-process CPU time per distinct document.
set -euo pipefail

before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
large=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

python3 "$here/distinct.py" "$root/tests/data/report/factura.xml" "$work/d200" 200
python3 "$here/distinct.py" "$root/tests/data/report/factura.xml" "$work/dlarge" "$large"

# Median wall and CPU milliseconds of 30 single-document runs, each on another document.
single() {
  local bin=$1 i TIMEFORMAT='%3R %3U %3S'
  for i in $(seq 0 29); do
    { time "$bin" "xml=$work/d200/doc$(printf %05d "$i").xml" "pdf=$work/single.pdf" destino=file >/dev/null 2>&1; } 2>&1
  done > "$work/single.txt"
  local wall cpu
  wall=$(awk '{ print $1 * 1000 }' "$work/single.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  cpu=$(awk '{ print ($2 + $3) * 1000 }' "$work/single.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf "%.0f ms wall, %.0f ms CPU (medians of 30 runs)" "$wall" "$cpu"
}

# One process per document over the 200 documents, one after the other.
per_process() {
  local bin=$1 start end f
  start=$(date +%s.%N)
  for f in "$work"/d200/*.xml; do "$bin" "xml=$f" "pdf=$work/pp.pdf" destino=file >/dev/null 2>&1; done
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f documents/s (%.1f ms each)", 200 / (e - s), (e - s) * 1000 / 200 }'
}

# tezmora batch over a folder: documents per second and peak memory.
batch() {
  local bin=$1 folder=$2 out
  out="$work/out"
  rm -rf "$out"
  /usr/bin/time -f "%e %M" "$bin" batch -o "$out" "$folder" 2>&1 >/dev/null | tail -1 |
    awk -v n="$(ls "$folder" | wc -l)" '{ printf "%d documents in %.2f s: %.0f documents/s, peak %.1f MB", n, $1, n / $1, $2 / 1024 }'
}

bench() {
  local b=$1/bench/report/report_bench
  if [ -x "$b" ]; then
    "$b" --benchmark_filter='Distinct' --benchmark_min_time=2 2>/dev/null |
      awk '/Distinct/ { printf "%s %s ms CPU per document; ", $1, $4 }'
  else
    printf "(no report bench in this build)"
  fi
}

for side in before after; do
  dir=${!side}
  bin=$dir/app/tezmora
  echo "== $side: $dir"
  echo "single-document command: $(single "$bin")"
  echo "one process per document: $(per_process "$bin")"
  if "$bin" batch --help 2>/dev/null | grep -q -- --shard; then
    echo "tezmora batch, 200:       $(batch "$bin" "$work/d200")"
    echo "tezmora batch, $large:      $(batch "$bin" "$work/dlarge")"
  fi
  echo "in process, warm:         $(bench "$dir")"
done
