#!/usr/bin/env bash
# Runs every benchmark of a release build, prints the results table and writes it as CSV:
#   bash bench/run.sh BENCH_BUILD_DIR RESULTS_CSV [Google Benchmark flags]
# Google Benchmark's report of every repetition goes to benchmark.log beside the CSV.
set -uo pipefail

build=$1
csv=$2
shift 2
out=$(dirname "$csv")
mkdir -p "$out"
rows=$(mktemp)
notes=$(mktemp)
trap 'rm -f "$rows" "$notes"' EXIT
log=$out/benchmark.log
: >"$log"

failed=()
for bench in read_bench frame_bench startup_bench alloc_count import_fit_bench urdf_bench xacro_bench robots_bench; do
  echo "running $bench ..." >&2
  flags=("$@")
  [ "$bench" = alloc_count ] && flags=()  # a count, not a timing: no Google Benchmark flags
  "$build/bench/$bench" "$rows" "$notes" "$log" "${flags[@]}" || failed+=("$bench")
done

{ echo "name,project,baseline,ratio,target"; cat "$rows"; } >"$csv"

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
mesa=$(grep -o 'Mesa [0-9][0-9.]*' "$notes" | head -1)
echo
echo "Quorvane benchmarks: $(nproc) cores, $cpu, ${mesa:-Mesa version unknown}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Each time is the median of interleaved repetitions; ratio = project / baseline."
echo
awk -F, '
  BEGIN {
    unit["read_example"] = "us (CPU)"; unit["read_full"] = "us (CPU)"; unit["frame"] = "us"
    unit["startup"] = "ms"; unit["rss"] = "KiB"; unit["alloc"] = "count"
    unit["import_fit"] = "ms"; unit["import_fit_rss"] = "KiB"; unit["import_urdf"] = "ms"
    printf "%-13s %-9s %12s %12s %8s %8s  %s\n", "figure", "unit", "project", "baseline", "ratio", "target", ""
  }
  NR > 1 {
    if ($1 ~ /^(xacro_|arm_|arms_all)/) unit[$1] = "ms"
    absolute = ($1 == "import_urdf" || $1 ~ /^xacro_/)  # their targets are times, not ratios
    met = absolute ? ($2 <= $5) : ($4 <= $5)
    printf "%-13s %-9s %12.1f %12.1f %8.3f %8s  %s\n", $1, unit[$1], $2, $3, $4,
           ($1 == "alloc" ? "0" : absolute ? "<" $5 "ms" : "<= " $5), (met ? "met" : "MISSED")
  }' "$csv"
echo
sed 's/^/  /' "$notes"
echo
echo "written: $csv (Google Benchmark's full report: $log)"

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (see above and $log)" >&2
  exit 1
fi
