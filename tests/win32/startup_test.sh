#!/usr/bin/env bash
# varnick.exe under Wine starts with its window at its fixed size, with the
# program icon, and its icon view shows the placeholder picture one screen
# pixel for each of its pixels, in the picture's own colours. The taskbar
# lists it as "Varnick", and it minimises into that entry and comes back
# from it. It ends with exit code 0 when its window is closed.
source "$(dirname "$0")/../e2e/lib.sh"
# Wine's processes of the prefix go with the display they were started on.
# The status is handed on as it is: under set -e, a trap that set it with
# "(exit 1)" would end right there, leaving Xvfb and openbox behind to hold
# the test's output open until CTest gives up on it.
trap 'status=$?; "$VARNICK" --stop || true; cleanup "$status"' EXIT

start_display
"$VARNICK" --init
start_app
screenshot win32-startup

size="$(client_size "$MAIN_WINDOW")"
width="${size%x*}"
height="${size#*x}"
[ "$width" -eq 523 ] || fail "window is $size; its client area must be 523 wide"
[ "$height" -gt 210 ] && [ "$height" -lt 240 ] || fail "window is $size; expected 200 plus the menu bar"

# A fixed single border: the window manager is told the window has one size.
xprop -id "$MAIN_WINDOW" WM_NORMAL_HINTS | grep -q "program specified minimum size: 523 by $height" ||
  fail "no fixed minimum size: $(xprop -id "$MAIN_WINDOW" WM_NORMAL_HINTS)"
xprop -id "$MAIN_WINDOW" WM_NORMAL_HINTS | grep -q "program specified maximum size: 523 by $height" ||
  fail "no fixed maximum size"

# MAINICON is the window's icon, pixel for pixel (Wine's own logo stands in
# where a window has none).
convert "$VARNICK_SOURCE_DIR/resources/mainicon.bmp" "$WORK/mainicon.png"
window_icon "$MAIN_WINDOW" "$WORK/window-icon.png" || fail "the window carries no icon"
same_pixels "$WORK/window-icon.png" "$WORK/mainicon.png" || fail "the window's icon is not MAINICON"

# The icon view, pixel for pixel, against the placeholder as ImageMagick
# reads it from the committed bitmap.
locate_client
grab_icon_view "$WORK/view.png"
convert "$VARNICK_SOURCE_DIR/resources/placeholder.bmp" "$WORK/expected.png"
screenshot win32-icon-view
same_pixels "$WORK/view.png" "$WORK/expected.png" ||
  fail "the icon view does not show the placeholder 1:1 ($(compare -metric AE "$WORK/view.png" "$WORK/expected.png" null: 2>&1) pixels differ)"

# The desktop's taskbar lists the program once, by the application's title
# "Varnick"; the window's own caption, with the version, stays off it.
taskbar_entries() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || xdotool getwindowname "$id"
  done
}
entries="$(taskbar_entries)"
[ "$entries" = "Varnick" ] || fail "the taskbar lists '${entries//$'\n'/', '}', not just 'Varnick'"
BUTTON="$(window_id Varnick)"
window_icon "$BUTTON" "$WORK/entry-icon.png" && same_pixels "$WORK/entry-icon.png" "$WORK/mainicon.png" ||
  fail "the taskbar entry does not show MAINICON"

# Minimising the window minimises the program into its entry, and the entry
# brings it back, as a click on the taskbar does. (Which window then has the
# keyboard is openbox's choice under Wine, and it varies; on Windows the
# window is activated, as vcl.rules.win32 shows.)
map_state() { xwininfo -id "$1" | awk '/Map State:/ {print $3}'; }
wm_state() { xprop -id "$1" WM_STATE | awk '/window state:/ {print $3}'; }
minimised() { [ "$(map_state "$MAIN_WINDOW")" = IsUnMapped ] && [ "$(wm_state "$BUTTON")" = Iconic ]; }
restored() { [ "$(map_state "$MAIN_WINDOW")" = IsViewable ] && [ "$(wm_state "$BUTTON")" = Normal ]; }
xdotool windowminimize "$MAIN_WINDOW"
wait_until "minimising the window did not minimise the program into its taskbar entry" minimised
xdotool windowactivate "$BUTTON" >/dev/null 2>&1 || true
wait_until "the taskbar entry did not bring the window back" restored
screenshot win32-restored

close_main_window
expect_exit_code 0
echo "win32 startup: passed"
