#!/usr/bin/env bash
# Measures what the benchmarks claim, each beside its baseline in the same run,
# and prints one table of ratios. Run by hand on a quiet machine, after a
# RelWithDebInfo build with the benchmarks (not part of the test command):
#
#   bash bench/compare.sh [BUILD_DIR]        (default: build)
#   RUNS=21 bash bench/compare.sh            (more runs of each whole process)
#
# Whole-process comparisons start both sides the same way and alternate them
# (waga_side_by_side); the start-up needs Xvfb and the CUPS spooler
# (scripts/cups.sh starts it), the month file comparison mawk or gawk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-11}
bin=$build/bench
for program in waga_side_by_side waga_bench_tool waga_one_window bench_lists bench_vehicles \
  bench_record_file bench_workbook; do
  [ -x "$bin/$program" ] || { echo "compare: $bin/$program is not built" >&2; exit 1; }
done
[ -x "$build/src/waga" ] || { echo "compare: $build/src/waga is not built" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

rows=()
# work | ours | baseline | ratio | goal
row() { rows+=("$1|$2|$3|$4|$5"); }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
load_before=$(loadavg)

# "RESULT<TAB>label<TAB>ours<TAB>baseline<TAB>ratio<TAB>ours KiB<TAB>baseline KiB<TAB>
# ours cpu<TAB>baseline cpu<TAB>cpu ratio"
side_by_side() {
  "$bin/waga_side_by_side" --runs "$runs" "$@" | tee -a "$work/log" | awk -F'\t' '$1 == "RESULT"'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.0f MiB", k / 1024 }'; }
# One side of a whole-process comparison: wall time, processor time, peak memory.
side() { echo "$1 ms (cpu $2 ms), $(mib "$3")"; }

# Milliseconds of one benchmark from Google Benchmark's CSV output.
bench_ms() {
  awk -F, -v name="\"$2\"" '$1 == name {
    t = $3; u = $5; gsub(/"/, "", u)
    if (u == "us") t /= 1000; else if (u == "ns") t /= 1000000; else if (u == "s") t *= 1000
    printf "%.1f", t }' "$1"
}
# The same with its processor time, which a busy machine disturbs least.
bench_cpu_ms() {
  awk -F, -v name="\"$2\"" '$1 == name {
    t = $4; u = $5; gsub(/"/, "", u)
    if (u == "us") t /= 1000; else if (u == "ns") t /= 1000000; else if (u == "s") t *= 1000
    printf "%.1f", t }' "$1"
}
timed() { echo "$(bench_ms "$1" "$2") (cpu $(bench_cpu_ms "$1" "$2"))"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== record file: a month of 50,000 weighings, read as a whole process" >&2
month=$work/201103.txt
"$bin/waga_bench_tool" month "$month" 50000
for awk_program in mawk gawk; do
  command -v "$awk_program" >/dev/null || continue
  IFS=$'\t' read -r _ _ ours base r ours_kib base_kib ours_cpu base_cpu r_cpu < <(
    side_by_side --label "sum/$awk_program" -- "$bin/waga_bench_tool" sum "$month" \
      --vs-- "$awk_program" -F'\t' '{ s += $10 + $12 } END { print s }' "$month")
  row "Month read, each record parsed and checked (vs $awk_program -F'\\t', sum of two fields)" \
    "$(side "$ours" "$ours_cpu" "$ours_kib")" "$(side "$base" "$base_cpu" "$base_kib")" \
    "$r (cpu $r_cpu)" "≤ 1.2"
  IFS=$'\t' read -r _ _ ours base r ours_kib base_kib ours_cpu base_cpu r_cpu < <(
    side_by_side --label "list/$awk_program" -- "$bin/waga_bench_tool" list "$month" \
      --vs-- "$awk_program" -F'\t' '{ s += $10 + $12 } END { print s }' "$month")
  # The goal is on the read; keeping every record is the lists' cost on top,
  # shown for what it is, with its memory judged below.
  row "Same, every record kept in memory as the lists do (vs $awk_program)" \
    "$(side "$ours" "$ours_cpu" "$ours_kib")" "$(side "$base" "$base_cpu" "$base_kib")" \
    "$r (cpu $r_cpu)" "—"
  list_kib=$ours_kib
done
# What the kept records hold: each record's size and each text it refers to,
# shared texts once (waga_bench_tool need). The peak of the whole process
# above includes the program and its libraries.
if [ -n "${list_kib:-}" ]; then
  need_kib=$("$bin/waga_bench_tool" need "$month")
  row "Peak memory of the month kept in memory (vs what its 50,000 records hold)" \
    "$(mib "$list_kib")" "$(mib "$need_kib")" "$(ratio "$list_kib" "$need_kib")" "≤ 2"
fi

echo "== record file rewrites, in this process" >&2
"$bin/bench_record_file" --benchmark_format=csv \
  --benchmark_filter='BM_(Parse|Scan)Month|BM_Delete|BM_CopyAndSync' 2>/dev/null >"$work/record.csv"
copy=$(bench_ms "$work/record.csv" BM_CopyAndSyncMonth/real_time)
delete=$(bench_ms "$work/record.csv" BM_DeleteMiddleRecord/real_time)
missing=$(bench_ms "$work/record.csv" BM_DeleteMissingRecord/real_time)
row "Delete one record of the month, in-process (vs read + write + fsync + rename of its bytes)" \
  "$(timed "$work/record.csv" BM_DeleteMiddleRecord/real_time) ms" \
  "$(timed "$work/record.csv" BM_CopyAndSyncMonth/real_time) ms" "$(ratio "$delete" "$copy")" "—"
row "Delete of a record that is not there (file untouched)" \
  "$(timed "$work/record.csv" BM_DeleteMissingRecord/real_time) ms" \
  "$(timed "$work/record.csv" BM_CopyAndSyncMonth/real_time) ms" "$(ratio "$missing" "$copy")" "file untouched"
row "Month parsed in-process: records kept" "$(timed "$work/record.csv" BM_ParseMonth/real_time) ms" \
  "—" "—" "—"
row "Month parsed in-process: records streamed" \
  "$(timed "$work/record.csv" BM_ScanMonth/real_time) ms" "—" "—" "—"

echo "== finished list, 25 monthly files" >&2
"$bin/bench_lists" --benchmark_format=csv --benchmark_filter='BM_(read|refill)_finished' \
  2>/dev/null >"$work/lists.csv"
for per_month in 5000 20000; do
  for today in 0 1; do
    name="per_month:$per_month/N:1000/today:$today/real_time"
    what="all weighings"
    goal="—"
    if [ "$today" = 1 ]; then
      what="only today's weighings"
      [ "$per_month" = 5000 ] && goal="< 30 ms"
    fi
    row "Finished list N = 1000, 25 × $per_month, $what: core read" \
      "$(timed "$work/lists.csv" "BM_read_finished_rows/$name") ms" "—" "—" "$goal"
    row "Same, through the table model and shown" \
      "$(timed "$work/lists.csv" "BM_refill_finished_list/$name") ms" "—" "—" "$goal"
  done
done

echo "== report list as a workbook, in this process" >&2
# Both sides in turn, seven times each, shuffled, so that a busy moment of the
# machine falls on either; the medians are compared.
"$bin/bench_workbook" --benchmark_format=csv --benchmark_filter='BM_(ListToXlsx|LibraryAlone)' \
  --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/workbook.csv"
export_wall=$(bench_ms "$work/workbook.csv" BM_ListToXlsx/real_time_median)
library_wall=$(bench_ms "$work/workbook.csv" BM_LibraryAlone/real_time_median)
export_cpu=$(bench_cpu_ms "$work/workbook.csv" BM_ListToXlsx/real_time_median)
library_cpu=$(bench_cpu_ms "$work/workbook.csv" BM_LibraryAlone/real_time_median)
row "Report list of 100,000 weighings saved as .xlsx (vs libxlsxwriter alone writing the same cells)" \
  "$(timed "$work/workbook.csv" BM_ListToXlsx/real_time_median) ms" \
  "$(timed "$work/workbook.csv" BM_LibraryAlone/real_time_median) ms" \
  "$(ratio "$export_wall" "$library_wall") (cpu $(ratio "$export_cpu" "$library_cpu"))" "≤ 1.1"

echo "== vehicle look-ups" >&2
"$bin/bench_vehicles" --benchmark_format=csv 2>/dev/null >"$work/vehicles.csv"
for lines in 5000 20000 40000; do
  read_ms=$(bench_ms "$work/vehicles.csv" "BM_read_lines/$lines")
  lookup=$(bench_ms "$work/vehicles.csv" "BM_vehicle_lookup/$lines")
  client=$(bench_ms "$work/vehicles.csv" "BM_client_vehicles/$lines")
  goal="—"
  [ "$lines" = 40000 ] && goal="< 50 ms"
  row "Vehicle look-up, $lines lines of one vehicle, each its own driver (vs reading the lines)" \
    "$(timed "$work/vehicles.csv" "BM_vehicle_lookup/$lines") ms" \
    "$(timed "$work/vehicles.csv" "BM_read_lines/$lines") ms" "$(ratio "$lookup" "$read_ms")" "$goal"
  row "Client's vehicles, the same file" "$(timed "$work/vehicles.csv" "BM_client_vehicles/$lines") ms" \
    "$(timed "$work/vehicles.csv" "BM_read_lines/$lines") ms" "$(ratio "$client" "$read_ms")" "$goal"
done

echo "== start-up to the mapped window, whole process" >&2
if command -v Xvfb >/dev/null && bash "$root/scripts/cups.sh" >/dev/null 2>&1; then
  "$bin/waga_bench_tool" folder "$work/station" "$root/data/dane" 25 5000 20000
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
  done
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  mkdir -m 700 -p "$work/xdg"
  IFS=$'\t' read -r _ _ ours base r ours_kib base_kib ours_cpu base_cpu r_cpu < <(
    cd "$work/station"
    # The administrator of a new operator file, logged in from the command line.
    export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/xdg
    export WAGA_INSTANCE_MARKER="waga-compare-$$"
    side_by_side --until map --label start-up \
      -- "$build/src/waga" ADMINISTRATOR 351 --vs-- "$bin/waga_one_window")
  row "Start-up to the mapped window: 25 × 5,000 weighings, 20,000 clients, CUPS (vs a one-window Qt program)" \
    "$(side "$ours" "$ours_cpu" "$ours_kib")" "$(side "$base" "$base_cpu" "$base_kib")" \
    "$r (cpu $r_cpu)" "≤ 2"
else
  row "Start-up to the mapped window" "not measured: no Xvfb or no CUPS spooler" "—" "—" "≤ 2"
fi

load_after=$(loadavg)
echo
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores; load average before: $load_before, after: $load_after"
echo "Whole processes: median of $runs alternating runs each after 2 warm-up runs; in-process: Google"
echo "Benchmark. Times are wall times, with processor times (user + system) in brackets."
echo
echo "| Work | Ours | Baseline | Ratio | Goal |"
echo "|---|---|---|---|---|"
for r in "${rows[@]}"; do
  IFS='|' read -r w o b q g <<<"$r"
  echo "| $w | $o | $b | $q | $g |"
done
