#!/usr/bin/env bash
# The program starts with its window at its fixed size in the middle of the
# screen, ignores a path given on its command line, and ends with exit code 0
# when its window is closed.
source "$(dirname "$0")/lib.sh"

python3 "$(dirname "$0")/fixtures.py" gxe "$WORK/given.gxe" 1
start_display
start_app "$WORK/given.gxe"
screenshot startup

size="$(client_size "$MAIN_WINDOW")"
width="${size%x*}"
height="${size#*x}"
[ "$width" -eq 523 ] || fail "window is $size; its client area must be 523 wide"
# 200 pixels of client area below a menu bar of ordinary height.
[ "$height" -gt 210 ] && [ "$height" -lt 240 ] || fail "window is $size; expected 200 plus the menu bar"

# The window comes to rest in the middle of the screen by its outer size,
# title bar and border included; the window manager tells the frame only
# after it has mapped the window, so the program may need a moment.
if ! poll_until "$E2E_DEADLINE" frame_centred "$MAIN_WINDOW"; then
  locate_frame "$MAIN_WINDOW" || fail "the window manager never told the window's frame"
  fail "the frame ($OUTER_WIDTH x $OUTER_HEIGHT) is at $OUTER_X,$OUTER_Y; centred it would be at" \
    "$(((1024 - OUTER_WIDTH) / 2)),$(((768 - OUTER_HEIGHT) / 2))"
fi

# The window cannot be resized by the user: its size hints fix it.
xprop -id "$MAIN_WINDOW" WM_NORMAL_HINTS | grep -q "program specified minimum size: 523 by $height" ||
  fail "no fixed minimum size: $(xprop -id "$MAIN_WINDOW" WM_NORMAL_HINTS)"
xprop -id "$MAIN_WINDOW" WM_NORMAL_HINTS | grep -q "program specified maximum size: 523 by $height" ||
  fail "no fixed maximum size"

# The main icon is the window's icon, pixel for pixel.
convert "$(dirname "$0")/../../resources/mainicon.bmp" "$WORK/mainicon.png"
window_icon "$MAIN_WINDOW" "$WORK/window-icon.png" || fail "the window carries no icon"
same_pixels "$WORK/window-icon.png" "$WORK/mainicon.png" || fail "the window's icon is not the main icon"

# The file given on the command line was not touched, let alone loaded.
[ "$(stat -c %s "$WORK/given.gxe")" -eq 1933 ] || fail "the given file changed"

close_main_window
expect_exit_code 0
echo "startup: passed"
