#!/usr/bin/env bash
# The program takes nothing from its command line and keeps no settings: a
# start with toolkit options looks exactly like a plain start, and using the
# real file dialogs leaves nothing in a fresh configuration folder.
source "$(dirname "$0")/lib.sh"
FIXTURES="python3 $(dirname "$0")/fixtures.py"

$FIXTURES gxe "$WORK/game.gxe" 1
mkdir -p "$WORK/config"
export XDG_CONFIG_HOME="$WORK/config"
start_display

# The window as it first shows, with the focus moved onto the Exit button so
# that no text cursor blinks in the picture. Only the window itself is
# compared: where the window manager puts it may differ from start to start.
shoot_start() {
  start_app "$@"
  keys shift+Tab
  import -window "$MAIN_WINDOW" "$SHOTS/$1.png"
  close_main_window
  expect_exit_code 0
}
shoot_start plain
shoot_start -reverse -style windows
same_pixels "$SHOTS/plain.png" "$SHOTS/-reverse.png" ||
  fail "a start with -reverse -style windows looks different from a plain one"

start_app
keys alt+l
answer_file_dialog "Open" "$WORK/game.gxe"
keys alt+a
answer_file_dialog "Save As" "$WORK/copy.gxe"
[ -f "$WORK/copy.gxe" ] || fail "Save As wrote no file"
close_main_window
expect_exit_code 0
left="$(find "$WORK/config" -mindepth 1 | head -n 5)"
[ -z "$left" ] || fail "settings were written: $left"
echo "toolkit: passed"
