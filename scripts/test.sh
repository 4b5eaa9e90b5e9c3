#!/usr/bin/env bash
# Installs what is missing, builds Varnick and runs every test, in five
# stages: the plain build in build/; again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/; the fuzz targets for a short
# while in build-fuzz/; the Windows builds (the window, the class library,
# varnick-cli, the shell extension and the installer) in build-win/ and, for
# 32-bit Windows, build-win32/, their tests under Wine; the browser build
# (the window on the web widget set) in build-web/, its tests in headless
# Chromium and Firefox. Each stage says how long it took.
#
#   scripts/test.sh                 every stage, as CI runs it
#   scripts/test.sh --only STAGE    one stage: plain, sanitize, fuzz, windows or web
set -euo pipefail
cd "$(dirname "$0")/.."

stages=(plain sanitize fuzz windows web)
only=""
case "${1:-}" in
  "") ;;
  --only)
    only="${2:-}"
    if [[ ! " ${stages[*]} " == *" $only "* ]]; then
      echo "usage: scripts/test.sh [--only plain|sanitize|fuzz|windows|web]" >&2
      exit 2
    fi
    ;;
  *)
    echo "usage: scripts/test.sh [--only plain|sanitize|fuzz|windows|web]" >&2
    exit 2
    ;;
esac

source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

jobs="$(nproc)"

stage_plain() {
  echo "== Plain build"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$jobs"
  ctest --test-dir build --output-on-failure -j"$jobs"
}

stage_sanitize() {
  echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNICK_SANITIZE=ON
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

stage_fuzz() {
  echo "== Fuzz targets (libFuzzer with clang), a short run each"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVARNICK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j"$jobs"
  bash scripts/fuzz.sh 30
}

stage_windows() {
  echo "== Windows build, tested under Wine"
  bash scripts/build-windows.sh --test
  # After the 64-bit build: the 32-bit one compares its files with it.
  echo "== 32-bit Windows build, tested under 32-bit Wine"
  bash scripts/build-windows.sh --arch x86 --test
}

stage_web() {
  echo "== Browser build, tested in headless Chromium and Firefox"
  bash scripts/build-web.sh --test
}

timings=()
for stage in "${stages[@]}"; do
  [ -z "$only" ] || [ "$only" = "$stage" ] || continue
  started=$SECONDS
  "stage_$stage"
  timings+=("$(printf '%-9s %4d s' "$stage" $((SECONDS - started)))")
  echo "== $stage: $((SECONDS - started)) s"
done

echo "== Time of each stage"
printf '%s\n' "${timings[@]}"
