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
# How long any awaited condition may take. Every wait polls for a condition
# and ends as soon as it holds: a busy machine only makes a test slower,
# never wrong. The deadline only ends a test that would otherwise hang.
E2E_DEADLINE="${VARNICK_E2E_DEADLINE:-60}"

# The test's own standard error, kept so that a failure found inside a
# silenced wait is still reported.
exec 4>&2

fail() {
  echo "FAIL: $*" >&4
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$WORK/failure.png" 2>/dev/null && echo "screenshot of the failure: $WORK/failure.png" >&4
  fi
  exit 1
}

# wait_until DESCRIPTION COMMAND...: runs COMMAND until it succeeds; fails
# the test with DESCRIPTION once the deadline has passed.
wait_until() {
  local what="$1"
  shift
  local end=$((SECONDS + E2E_DEADLINE))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || fail "$what (waited ${E2E_DEADLINE}s)"
    sleep 0.05
  done
}

# poll_until COMMAND...: like wait_until, but gives failure instead of
# failing the test, for callers that try again.
poll_until() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# cleanup [STATUS]: ends what the test started and exits with STATUS (by
# default the status the script is ending with).
cleanup() {
  local status=${1:-$?}
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "$status" -eq 0 ] && [ -z "${VARNICK_SCREENSHOTS:-}" ]; then rm -rf "$WORK"; fi
  exit "$status"
}
trap cleanup EXIT

# Starts Xvfb on a free display number and openbox on it. Xvfb picks the
# number itself (-displayfd) and writes it once it listens, so two tests
# started at once (by this or another checkout) never share a display.
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until "no X display could be started" display_written
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  wait_until "the X display does not answer" xdpyinfo
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  # The window manager is ready once it announces itself on the root
  # window; keys such as Alt+F4 reach it only from then on.
  wait_until "the window manager did not start" wm_ready
}

display_written() {
  kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended: $(cat "$WORK/xvfb.log")"
  # Whole only once the line is ended: a half-read number names another display.
  grep -q '^[0-9]' "$WORK/display" && [ -z "$(tail -c 1 "$WORK/display")" ]
}

WM_STARTS=1
wm_ready() {
  if ! kill -0 "$WM_PID" 2>/dev/null; then
    # On a loaded machine openbox has been seen to give up on a display that
    # had just answered; start it again a few times before calling it failed.
    [ "$WM_STARTS" -lt 4 ] || fail "openbox ended: $(cat "$WORK/openbox.log")"
    WM_STARTS=$((WM_STARTS + 1))
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    return 1
  fi
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Whether the window is the active one, so that keys go to it.
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Makes the window the active one and waits until it is.
activate() {
  local id="$1"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
  poll_until 5 is_active "$id" && return 0
  wait_until "window $id did not become active" activate_once "$id"
}
activate_once() {
  xdotool windowactivate "$1" >/dev/null 2>&1 || true
  poll_until 1 is_active "$1"
}

# Starts the program with the given arguments and waits for its window.
# APP_LOCALE, when set, is the program's locale (LC_ALL) alone: the test's own
# tools keep the plain one, whose multi-byte text they can read.
start_app() {
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME= ${APP_LOCALE:+LC_ALL="$APP_LOCALE"} "$VARNICK" "$@" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  MAIN_WINDOW="$(wait_window 'Varnick V1.3')"
  activate "$MAIN_WINDOW"
}

window_id() {
  if LC_ALL=C grep -q '[^ -~]' <<<"$1"; then
    # A title beyond ASCII (a dialog of Wine's under a Russian locale): Wine
    # writes it to the old WM_NAME as "?" marks, which is what a search by
    # name reads, so compare each visible window's UTF-8 name instead.
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
    done
    return 0
  fi
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
window_shown() { [ -n "$(window_id "$1")" ]; }
window_not_shown() { ! window_shown "$1"; }

# Prints the id of the first visible window whose title matches, waiting for it.
wait_window() {
  wait_until "no window titled '$1' appeared" window_shown "$1"
  window_id "$1"
}

wait_window_gone() {
  wait_until "window '$1' did not go away" window_not_shown "$1"
}

app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Waits for the program to end and checks its exit code.
expect_exit_code() {
  local expected="$1" code
  wait_until "the program did not end" app_ended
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
  local attempt
  for attempt in 1 2 3; do
    activate "$MAIN_WINDOW"
    keys alt+F4
    poll_until 10 window_not_shown 'Varnick V1.3' && return 0
    echo "the window was still open after Alt+F4 (attempt $attempt)" >&2
  done
  fail "Alt+F4 did not close the window"
}

# Keys and text go to the active window in the order sent, and the program
# handles them in that order; what they cause is awaited by each caller.
keys() { xdotool key --clearmodifiers --delay 30 "$@"; }

# Types a text into the focused widget.
type_text() { xdotool type --clearmodifiers --delay 20 "$1"; }
# Puts text on the clipboard and pastes it with Ctrl+V, as a person pastes
# what they copied. For text outside the keyboard's layout (Cyrillic on a US
# keymap), which xdotool can only type by remapping keys on the fly, and
# loses letters when the machine is busy.
paste_text() {
  printf '%s' "$1" | xclip -selection clipboard -in
  keys ctrl+v
}

# Answers a file dialog: waits for the dialog of that title to be the active
# window, types the path into its name box (which has the focus when the
# dialog opens), presses Enter, and waits for the dialog to go.
answer_file_dialog() {
  local title="$1" path="$2" dialog
  dialog="$(wait_window "$title")"
  activate "$dialog"
  keys ctrl+a
  type_text "$path"
  keys Return
  wait_window_gone "$title"
  activate "$MAIN_WINDOW"
}

screenshot() { import -window root "$SHOTS/$1.png"; }

# Client area of a window: "WIDTHxHEIGHT".
client_size() {
  xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}'
}

# The window's outer geometry, title bar and border included, as the window
# manager framed it: sets OUTER_X, OUTER_Y, OUTER_WIDTH and OUTER_HEIGHT.
# Fails while the window manager has not told the frame's extents yet.
locate_frame() {
  local extents info left right top bottom
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)" || return 1
  [[ "$extents" == *=* ]] || return 1
  read -r left right top bottom <<<"$(sed 's/.*= //; s/,//g' <<<"$extents")"
  info="$(xwininfo -id "$1")" || return 1
  OUTER_X=$(($(awk '/Absolute upper-left X:/ {print $4}' <<<"$info") - left))
  OUTER_Y=$(($(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info") - top))
  OUTER_WIDTH=$(($(awk '/^  Width:/ {print $2}' <<<"$info") + left + right))
  OUTER_HEIGHT=$(($(awk '/^  Height:/ {print $2}' <<<"$info") + top + bottom))
}

# Whether the window's frame sits in the middle of the 1024 x 768 screen,
# to a pixel either way.
frame_centred() {
  locate_frame "$1" || return 1
  local dx=$((OUTER_X - (1024 - OUTER_WIDTH) / 2)) dy=$((OUTER_Y - (768 - OUTER_HEIGHT) / 2))
  [ "$dx" -ge -1 ] && [ "$dx" -le 1 ] && [ "$dy" -ge -1 ] && [ "$dy" -le 1 ]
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
}

# Saves the 32 x 32 icon view as it is on screen.
grab_icon_view() {
  import -window root -crop "32x32+$((CLIENT_X + 16 + 72))+$((CLIENT_Y + 8 + 88))" +repage "$1"
}

# Whether two pictures have the same pixels.
same_pixels() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}

# Saves the first picture of a window's icon (_NET_WM_ICON: width, height,
# then one ARGB value a pixel, row by row) as a picture file; fails when the
# window has no icon.
window_icon() {
  xprop -id "$1" -notype 32c _NET_WM_ICON | tr -c '0-9\n' ' ' | awk '
    { for (i = 1; i <= NF; i++) v[n++] = $i }
    END {
      if (n < 2 || n < 2 + v[0] * v[1]) exit 1
      printf "P3\n%d %d\n255\n", v[0], v[1]
      for (i = 2; i < 2 + v[0] * v[1]; i++)
        printf "%d %d %d\n", int(v[i] / 65536) % 256, int(v[i] / 256) % 256, v[i] % 256
    }' > "$2.ppm" && convert "$2.ppm" "$2" && rm -f "$2.ppm"
}

# Whether the icon view shows the picture: grabs it anew into $WORK/view.png.
view_shows() {
  grab_icon_view "$WORK/view.png" && same_pixels "$WORK/view.png" "$1"
}

# Whether the view shows something other than the picture.
view_differs() {
  grab_icon_view "$WORK/view.png" && ! same_pixels "$WORK/view.png" "$1"
}

# Whether the file exists with exactly the bytes of the other.
same_file() { [ -f "$1" ] && cmp -s "$1" "$2"; }
