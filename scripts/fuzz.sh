#!/usr/bin/env bash
# Runs each libFuzzer target of tests/fuzz for SECONDS seconds (default 20),
# from the starting files make_seeds writes, keeping what each run finds in
# build-fuzz/corpus/TARGET so that a later run goes on from there. Needs the
# fuzz build (scripts/test.sh makes it):
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVARNICK_FUZZ=ON
#   cmake --build build-fuzz
#   scripts/fuzz.sh 3600        # an hour each, for a longer search
#
# A crash leaves the input in build-fuzz/ as crash-* and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
build=build-fuzz
"$build/tests/fuzz/make_seeds" "$build/seeds"
for target in picture header shell; do
  mkdir -p "$build/corpus/$target"
  echo "-- $target: ${seconds} s"
  # Output of the target itself is of no interest; the statistics are.
  if ! (cd "$build" && "./tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
          -close_fd_mask=3 "corpus/$target" "seeds/$target" > "fuzz-$target.log" 2>&1); then
    tail -n 60 "$build/fuzz-$target.log"
    echo "fuzz target $target failed: see $build/fuzz-$target.log and $build/crash-*" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz-$target.log" | sed 's/^/   /'
done
