# Shared steps of the end-to-end tests: a private X display with a window
# manager, the real program started on it, and a person's keys and clicks
# through xdotool. Sourced by each test script.
set -euo pipefail

VARNICK="${VARNICK:?path of the built program}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varnick-e2e.XXXXXX")"
SHOTS="${VARNICK_SCREENSHOTS:-$WORK}"
APP_PID=""
XVFB_PID=""
WM_PID=""

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$WORK/failure.png" 2>/dev/null && echo "screenshot of the failure: $WORK/failure.png" >&2
  fi
  exit 1
}

cleanup() {
  local status=$?
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "$status" -eq 0 ] && [ -z "${VARNICK_SCREENSHOTS:-}" ]; then rm -rf "$WORK"; fi
  exit "$status"
}
trap cleanup EXIT

# Starts Xvfb on a free display number and openbox on it.
start_display() {
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":$n"
      local tries
      for tries in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
      done
      if xdpyinfo >/dev/null 2>&1; then
        openbox >"$WORK/openbox.log" 2>&1 &
        WM_PID=$!
        # The window manager is ready once it announces itself on the root
        # window; keys such as Alt+F4 reach it only from then on.
        for tries in $(seq 100); do
          xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
          sleep 0.1
        done
        sleep 0.3
        return 0
      fi
      kill "$XVFB_PID" 2>/dev/null || true
    fi
  done
  fail "no X display could be started"
}

# Starts the program with the given arguments and waits for its window.
start_app() {
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME= "$VARNICK" "$@" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  MAIN_WINDOW="$(wait_window 'Varnick V1.3')"
  xdotool windowactivate --sync "$MAIN_WINDOW" 2>/dev/null || xdotool windowfocus --sync "$MAIN_WINDOW"
  sleep 0.3
}

# Prints the id of the first visible window whose title matches, waiting for it.
wait_window() {
  local title="$1" id="" tries
  for tries in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window titled '$title' appeared"
}

wait_window_gone() {
  local title="$1" tries
  for tries in $(seq 100); do
    xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$title' did not go away"
}

# Waits for the program to end and checks its exit code.
expect_exit_code() {
  local expected="$1" code tries
  for tries in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
  set +e
  wait "$APP_PID"
  code=$?
  set -e
  APP_PID=""
  [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected"
}

# Closes the main window as a person would, with Alt+F4 to the window
# manager. A key pressed while the manager is still settling can go
# unnoticed; a person would press it again, and so does this.
close_main_window() {
  local attempt tries
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$MAIN_WINDOW" >/dev/null 2>&1 || true
    keys alt+F4
    for tries in $(seq 50); do
      xdotool search --onlyvisible --name '^Varnick V1.3$' >/dev/null 2>&1 || return 0
      sleep 0.1
    done
    echo "the window was still open after Alt+F4 (attempt $attempt)" >&2
  done
  fail "Alt+F4 did not close the window"
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; sleep 0.3; }

# Types a text into the focused widget.
type_text() { xdotool type --clearmodifiers --delay 20 "$1"; sleep 0.2; }

# Answers a file dialog: waits for the dialog of that title, types the path
# into its name box and presses Enter.
answer_file_dialog() {
  local title="$1" path="$2"
  wait_window "$title" >/dev/null
  sleep 0.5
  # The name box has the focus when the dialog opens; replace what it holds.
  keys ctrl+a
  type_text "$path"
  keys Return
  sleep 0.5
}

screenshot() { import -window root "$SHOTS/$1.png"; }

# Client area of a window: "WIDTHxHEIGHT".
client_size() {
  xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}'
}

# Hex of a byte range of a file: file, offset, count.
bytes_at() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -d ' \n'; }

# Where the window's client area starts on the screen, below the menu bar:
# sets CLIENT_X and CLIENT_Y. The menu bar is whatever the window holds above
# its 200-pixel client area.
locate_client() {
  local info x y h
  info="$(xwininfo -id "$MAIN_WINDOW")"
  x="$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")"
  y="$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")"
  h="$(awk '/^  Height:/ {print $2}' <<<"$info")"
  CLIENT_X="$x"
  CLIENT_Y=$((y + h - 200))
}

# Clicks at a point given in client coordinates.
click_client() {
  xdotool mousemove --sync $((CLIENT_X + $1)) $((CLIENT_Y + $2)) click 1
  sleep 0.3
}

# Saves the 32 x 32 icon view as it is on screen.
grab_icon_view() {
  import -window root -crop "32x32+$((CLIENT_X + 16 + 72))+$((CLIENT_Y + 8 + 88))" +repage "$1"
}

# Whether two pictures have the same pixels.
same_pixels() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}
