#!/usr/bin/env bash
# Runs each libFuzzer target of tests/fuzz for SECONDS seconds (default 20),
# from the corpus kept in the repository (tests/fuzz/corpus/TARGET) and the
# starting files make_seeds writes, keeping what each run finds in
# build-fuzz/corpus/TARGET so that a later run goes on from there. Needs the
# fuzz build (scripts/test.sh makes it):
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVARNICK_FUZZ=ON
#   cmake --build build-fuzz
#   scripts/fuzz.sh 900              # a quarter of an hour each, for a longer search
#   scripts/fuzz.sh --grow 900       # the same, then the repository's corpus is
#                                    # minimised afresh with what the run found
#
# With --grow, each target's corpus in the repository is rebuilt by
# libFuzzer's -merge=1 from itself and the run's finds: the smallest set of
# inputs that keeps every edge and feature either reached. Commit it, so that
# every later run, CI's short ones included, starts that deep.
#
# A crash leaves the input in build-fuzz/ as crash-* and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
grow=false
if [ "${1:-}" = --grow ]; then
  grow=true
  shift
fi
seconds="${1:-20}"
build=build-fuzz
"$build/tests/fuzz/make_seeds" "$build/seeds"
for target in picture header shell; do
  kept="tests/fuzz/corpus/$target"
  mkdir -p "$build/corpus/$target" "$kept"
  echo "-- $target: ${seconds} s"
  # Output of the target itself is of no interest; the statistics are. New
  # finds go into the first folder only, so the repository's stays as it is.
  if ! (cd "$build" && "./tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
          -close_fd_mask=3 "corpus/$target" "../$kept" "seeds/$target" > "fuzz-$target.log" 2>&1); then
    tail -n 60 "$build/fuzz-$target.log"
    echo "fuzz target $target failed: see $build/fuzz-$target.log and $build/crash-*" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz-$target.log" | sed 's/^/   /'
  grep -E '^#[0-9]+.*DONE' "$build/fuzz-$target.log" | tail -n 1 | sed 's/^/   /'
  if $grow; then
    merged="$build/merged-$target"
    rm -rf "$merged"
    mkdir -p "$merged"
    "$build/tests/fuzz/${target}_fuzz" -merge=1 -close_fd_mask=3 "$merged" "$kept" "$build/corpus/$target" \
      "$build/seeds/$target" > "$build/merge-$target.log" 2>&1
    rm -rf "$kept"
    mv "$merged" "$kept"
    echo "   corpus kept: $(ls "$kept" | wc -l) files in $kept"
  fi
done
