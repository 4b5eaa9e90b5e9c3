#!/usr/bin/env bash
# Times varnick-cli against the system's own tools on the same files:
#   copy: varnick-cli copy against cp, on a 256 MiB GXE file;
#   info: varnick-cli info (plain and --json) over 10,000 small GXE files,
#         against head reading the same 1156 header bytes of each, and the
#         peak memory of each over 1,000 and over 10,000 files (a listing
#         that streams needs no more for ten times the files).
# The copy is timed as the best of several runs, the listing as the median of
# alternating runs, all with warm caches; peak memory is the
# largest resident set, as /usr/bin/time (Debian package time) reports it. The fixtures are
# built in a temporary folder that is removed at the end.
#
# Usage: bench/cli_bench.sh [path/to/varnick-cli]   (default: build/varnick-cli)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${1:-$here/../build/varnick-cli}"
if [ ! -x "$cli" ]; then
  echo "varnick-cli not found at $cli; build it first (cmake --build build --target varnick-cli)" >&2
  exit 2
fi
cli="$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")"  # the listing runs from the files' folder
runs="${VARNICK_BENCH_RUNS:-5}"

work="$(mktemp -d "${TMPDIR:-/tmp}/varnick-cli-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

now() { echo "${EPOCHREALTIME/,/.}"; }

# best_of CLEANUP COMMAND...: the shortest wall time of $runs runs, in seconds;
# CLEANUP runs before each run, untimed.
best_of() {
  local cleanup="$1"
  shift
  local best="" start end took
  for ((i = 0; i < runs; i++)); do
    eval "$cleanup"
    start="$(now)"
    "$@" >/dev/null
    end="$(now)"
    took="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')"
    if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best="$took"; fi
  done
  echo "$best"
}

# peak_kib COMMAND...: the command's peak resident memory in KiB.
peak_kib() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
  cat "$work/peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%9.1f ms", t * 1000 }'; }

# A GXE header: tag 108, texts, icon size for 4 frames; random bytes after.
gxe_header() {
  printf 'l\0\0\0BENCH001'
  printf 'Benchmark Title'
  head -c 49 /dev/zero
  printf 'Benchmark Co'
  head -c 20 /dev/zero
  head -c 20 /dev/zero
  printf '\0\020\0\0'
}

echo "varnick-cli benchmark ($("$cli" --version)), best of $runs runs"
echo

# --- copy: one 256 MiB file -------------------------------------------------
big="$work/big.gxe"
{ gxe_header; head -c $((256 * 1024 * 1024 - 132)) /dev/urandom; } >"$big"
cat "$big" >/dev/null  # warm the cache

t_cli_copy="$(best_of "rm -f '$work/copy.gxe'" "$cli" copy "$big" "$work/copy.gxe" --title "Copied")"
cmp -s <(tail -c +109 "$big") <(tail -c +109 "$work/copy.gxe") || { echo "copy differs from its source" >&2; exit 1; }
t_cp="$(best_of "rm -f '$work/copy.gxe'" cp "$big" "$work/copy.gxe")"
rm -f "$work/copy.gxe" "$big"

echo "copy of a 256 MiB file"
echo "  varnick-cli copy  $(ms "$t_cli_copy")"
echo "  cp                $(ms "$t_cp")"
echo "  ratio             $(ratio "$t_cli_copy" "$t_cp") x cp"
echo

# --- info: 10,000 small files -----------------------------------------------
count=10000
size=1200  # header, frame 0 and a short tail
mkdir "$work/many"
{ gxe_header; head -c $((1156 - 132)) /dev/urandom; head -c $((size - 1156)) /dev/zero; } >"$work/one"
# Double the template until it covers all files, then cut it into files in
# one process: far quicker than a process per file.
cp "$work/one" "$work/stream"
while [ "$(stat -c %s "$work/stream")" -lt $((count * size)) ]; do
  cat "$work/stream" "$work/stream" >"$work/stream2" && mv "$work/stream2" "$work/stream"
done
head -c $((count * size)) "$work/stream" | (cd "$work/many" && split -b "$size" -a 5 -d --additional-suffix=.gxe - game-)
rm -f "$work/one" "$work/stream"
# The listing is timed as a person runs it: in the files' folder, by their
# relative names; head the same way. The three commands take turns, so that
# a busy moment of the machine falls on all of them alike; each time given
# is the median of its runs.
cd "$work/many"
files=(*.gxe)
[ "${#files[@]}" -eq "$count" ] || { echo "expected $count files, made ${#files[@]}" >&2; exit 1; }
"$cli" info "${files[@]}" >/dev/null || { echo "info failed on the fixtures" >&2; exit 1; }

info_runs="${VARNICK_BENCH_INFO_RUNS:-21}"
# Python starts each command from an argument list built once, so that the
# time taken is the command's alone (bash would spell out the 10,000 names
# again inside each timed run).
read -r t_info t_json t_head < <(/usr/bin/python3 - "$cli" "$info_runs" "${files[@]}" <<'PY'
import statistics, subprocess, sys, time
cli, runs, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
commands = [[cli, "info", *files], [cli, "info", "--json", *files], ["head", "-q", "-c", "1156", *files]]
times = [[] for _ in commands]
for _ in range(runs):
    for command, taken in zip(commands, times):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        taken.append(time.perf_counter() - start)
print(*(f"{statistics.median(taken):.6f}" for taken in times))
PY
)

echo "info over $count files of $size bytes, medians of $info_runs alternating runs"
echo "  varnick-cli info         $(ms "$t_info")  ($(awk -v t="$t_info" -v n=$count 'BEGIN { printf "%.1f", t * 1e6 / n }') us a file)"
echo "  varnick-cli info --json  $(ms "$t_json")"
echo "  head -q -c 1156          $(ms "$t_head")"
echo "  ratio info / head        $(ratio "$t_info" "$t_head") x"
echo "  ratio info --json / head $(ratio "$t_json" "$t_head") x"

if [ -x /usr/bin/time ]; then
  few=("${files[@]:0:1000}")
  echo
  echo "peak memory (resident, KiB)        1,000 files   10,000 files"
  printf '  varnick-cli info          %12s %14s\n' "$(peak_kib "$cli" info "${few[@]}")" "$(peak_kib "$cli" info "${files[@]}")"
  printf '  varnick-cli info --json   %12s %14s\n' "$(peak_kib "$cli" info --json "${few[@]}")" \
    "$(peak_kib "$cli" info --json "${files[@]}")"
  printf '  head -c 1156              %12s %14s\n' "$(peak_kib head -q -c 1156 "${few[@]}")" \
    "$(peak_kib head -q -c 1156 "${files[@]}")"
else
  echo "(peak memory not measured: /usr/bin/time is missing; install the Debian package time)"
fi
