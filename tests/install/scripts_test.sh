#!/usr/bin/env bash
# The README's set-up scripts where a new user meets them: a user without root
# or sudo, a user with sudo, root, nothing missing, and a session without a
# display. apt-get, sudo, id and cmake are stand-ins that only record how they
# were called, so nothing is installed or built.
#   scripts_test.sh SOURCE_DIR
set -euo pipefail

SOURCE_DIR="${1:?source folder}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varnick-scripts.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }

ABSENT=varnick-absent-package-for-tests
PRESENT=dpkg  # always installed on Debian

# A PATH of stand-ins plus the few real tools deps.sh needs.
make_bin() {  # make_bin DIR UID WITH_SUDO
  local bin="$1"
  mkdir -p "$bin"
  ln -s "$(command -v dpkg-query)" "$bin/dpkg-query"
  ln -s "$(command -v grep)" "$bin/grep"
  ln -s "$(command -v env)" "$bin/env"
  printf '#!/bin/bash\necho %s\n' "$2" >"$bin/id"
  printf '#!/bin/bash\necho "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"%s/calls"\n' "$bin" >"$bin/apt-get"
  printf '#!/bin/bash\necho "cmake $*" >>"%s/calls"\n' "$bin" >"$bin/cmake"
  if [ "$3" = yes ]; then
    printf '#!/bin/bash\necho "sudo $*" >>"%s/calls"\nexec "$@"\n' "$bin" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
  touch "$bin/calls"
}

# case: name, uid, sudo there, packages asked for, expected status,
#       expected calls (one per line), text that stderr must hold
check_deps() {
  local name="$1" uid="$2" sudo="$3" packages="$4" status="$5" calls="$6" message="$7"
  local bin="$WORK/$name/bin" got=0
  make_bin "$bin" "$uid" "$sudo"
  env -u DEBIAN_FRONTEND PATH="$bin" /bin/bash -c 'set -e; source "$1/scripts/deps.sh"; shift; varnick_install_missing "$@"' \
    bash "$SOURCE_DIR" $packages >"$WORK/$name/out" 2>"$WORK/$name/err" || got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit $got, not $status ($(cat "$WORK/$name/err"))"
  [ "$(cat "$bin/calls")" = "$calls" ] || fail "$name: calls were [$(cat "$bin/calls")], not [$calls]"
  if [ -n "$message" ] && ! grep -qF -- "$message" "$WORK/$name/err"; then
    fail "$name: stderr lacks [$message]: $(cat "$WORK/$name/err")"
  fi
}

check_deps no-sudo 1000 no "$PRESENT $ABSENT" 1 "" \
  "apt-get update && apt-get install -y --no-install-recommends $ABSENT"
check_deps with-sudo 1000 yes "$ABSENT $PRESENT" 0 "sudo apt-get update -q
apt-get DEBIAN_FRONTEND= update -q
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $ABSENT
apt-get DEBIAN_FRONTEND=noninteractive install -y -q --no-install-recommends $ABSENT" ""
check_deps root 0 no "$ABSENT" 0 "apt-get DEBIAN_FRONTEND= update -q
apt-get DEBIAN_FRONTEND=noninteractive install -y -q --no-install-recommends $ABSENT" ""
check_deps nothing-missing 1000 no "$PRESENT" 0 "" ""

# run.sh without a display stops before it installs or builds anything.
repo="$WORK/repo"
mkdir -p "$repo/scripts"
cp "$SOURCE_DIR/scripts/run.sh" "$SOURCE_DIR/scripts/deps.sh" "$repo/scripts/"
make_bin "$WORK/run/bin" 0 yes
got=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$WORK/run/bin:/usr/bin:/bin" bash "$repo/scripts/run.sh" \
  >"$WORK/run/out" 2>"$WORK/run/err" || got=$?
[ "$got" -eq 1 ] || fail "run.sh without a display: exit $got, not 1"
grep -q "no display" "$WORK/run/err" || fail "run.sh without a display says: $(cat "$WORK/run/err")"
[ ! -s "$WORK/run/bin/calls" ] || fail "run.sh without a display went on to: $(cat "$WORK/run/bin/calls")"
[ ! -e "$repo/build" ] || fail "run.sh without a display made build/"

# test.sh --only runs the one stage it names, and says how long it took; a
# stage it does not know is refused before anything is installed or built.
cp "$SOURCE_DIR/scripts/test.sh" "$SOURCE_DIR/scripts/build-windows.sh" "$repo/scripts/"
make_bin "$WORK/only/bin" 0 yes
printf '#!/bin/bash\necho "ctest $*" >>"%s/calls"\n' "$WORK/only/bin" >"$WORK/only/bin/ctest"
chmod +x "$WORK/only/bin/ctest"
got=0
PATH="$WORK/only/bin:/usr/bin:/bin" bash "$repo/scripts/test.sh" --only windows >"$WORK/only/out" 2>&1 || got=$?
[ "$got" -eq 0 ] || fail "test.sh --only windows: exit $got: $(cat "$WORK/only/out")"
grep -q -- "-B build-win" "$WORK/only/bin/calls" || fail "test.sh --only windows did not build build-win/"
grep -q "ctest --test-dir build-win" "$WORK/only/bin/calls" || fail "test.sh --only windows ran no Windows tests"
! grep -qE -- "-B build( |-asan|-fuzz)" "$WORK/only/bin/calls" ||
  fail "test.sh --only windows ran other stages too: $(cat "$WORK/only/bin/calls")"
grep -qE "^windows +[0-9]+ s$" "$WORK/only/out" || fail "test.sh --only windows gave no stage time: $(cat "$WORK/only/out")"
: >"$WORK/only/bin/calls"
got=0
PATH="$WORK/only/bin:/usr/bin:/bin" bash "$repo/scripts/test.sh" --only everything >"$WORK/only/out" 2>&1 || got=$?
[ "$got" -eq 2 ] || fail "test.sh --only everything: exit $got, not 2"
grep -q "usage" "$WORK/only/out" || fail "test.sh --only everything says: $(cat "$WORK/only/out")"
[ ! -s "$WORK/only/bin/calls" ] || fail "test.sh --only everything went on to: $(cat "$WORK/only/bin/calls")"

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failures" >&2; exit 1; }
echo "scripts: all cases passed"
