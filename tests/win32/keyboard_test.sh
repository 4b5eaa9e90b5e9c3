#!/usr/bin/env bash
# varnick.exe under Wine, used from the keyboard alone as a person would: Load
# through the system's open dialog, a new title, Save As into a new name and
# Save BMP through the system's save dialog, the overwrite question answered
# with Esc and then with Enter, and Exit. The files it writes are compared
# byte for byte with the ones tests/e2e/fixtures.py builds from the format
# itself, and the icon view with that frame's bitmap as ImageMagick draws it.
#
# VARNICK_WINE_LOCALE runs Wine under another locale. Wine then names its
# dialogs in that language (E2E_OPEN_TITLE, E2E_SAVE_TITLE), and the title is
# stored in that system's code page (E2E_TITLE, E2E_CODE_PAGE); E2E_PASTE=1
# pastes the title instead of typing it.
source "$(dirname "$0")/../e2e/lib.sh"
OPEN_TITLE="${E2E_OPEN_TITLE:-Open}"
SAVE_TITLE="${E2E_SAVE_TITLE:-Save As}"
TITLE="${E2E_TITLE:-Typed In Wine}"
FIXTURES="python3 $VARNICK_SOURCE_DIR/tests/e2e/fixtures.py"
# The status is handed on as it is: under set -e, a trap that set it with
# "(exit 1)" would end right there, leaving Xvfb and openbox behind to hold
# the test's output open until CTest gives up on it.
trap 'status=$?; "$VARNICK" --stop || true; cleanup "$status"' EXIT

# Linux path -> the path Wine's programs see: its drive Z: is the root.
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# Types a name into the save dialog and accepts it; a question may follow.
choose_in_save_dialog() {
  local dialog
  dialog="$(wait_window "$SAVE_TITLE")"
  activate "$dialog"
  keys ctrl+a
  type_text "$1"
  keys Return
  wait_window_gone "$SAVE_TITLE"
}

# Answers the question box (caption "Warning") with a key.
answer_question() {
  local box
  box="$(wait_window Warning)"
  activate "$box"
  screenshot "win32-keyboard-question-$1"
  keys "$1"
  wait_window_gone Warning
  activate "$MAIN_WINDOW"
}

$FIXTURES gxe "$WORK/game.gxe" 2
cp "$WORK/game.gxe" "$WORK/game.orig"
$FIXTURES retitle "$WORK/game.gxe" "$TITLE" "$WORK/expected.gxe" "${E2E_CODE_PAGE:-1252}"
$FIXTURES bmp "$WORK/game.gxe" 0 "$WORK/expected.bmp"
convert "$WORK/expected.bmp" "$WORK/frame0.png"

start_display
"$VARNICK" --init
start_app
locate_client

keys alt+l
answer_file_dialog "$OPEN_TITLE" "$(wine_path "$WORK/game.gxe")"
wait_until "the icon view does not show frame 0 of the loaded file 1:1" view_shows "$WORK/frame0.png"
screenshot win32-keyboard-loaded

# The focus was in the ID box when the window first became active, and it is
# there again after the dialog (Alt+L presses Load without taking it); Tab
# goes on to the title box.
keys Tab
keys ctrl+a
if [ "${E2E_PASTE:-}" = 1 ]; then
  paste_text "$TITLE"
else
  type_text "$TITLE"
fi
screenshot win32-keyboard-retitled

keys alt+a
answer_file_dialog "$SAVE_TITLE" "$(wine_path "$WORK/copy.gxe")"
wait_until "Save As wrote no copy equal to the loaded file with the new title" \
  same_file "$WORK/copy.gxe" "$WORK/expected.gxe"
cmp -s "$WORK/game.gxe" "$WORK/game.orig" || fail "the loaded file changed"

# A name without an extension gets the bitmap's own.
keys alt+b
answer_file_dialog "$SAVE_TITLE" "$(wine_path "$WORK/icon")"
wait_until "Save BMP wrote no bitmap equal to frame 0" same_file "$WORK/icon.bmp" "$WORK/expected.bmp"

screenshot win32-keyboard-saved

# Save BMP onto a name that exists asks "Overwrite Existing File?": Esc
# answers No and nothing is written, Enter answers Yes. The program handles
# one thing at a time, so once the next dialog is up the answer No has been
# dealt with in full.
printf 'not a bitmap\n' >"$WORK/icon.bmp"
cp "$WORK/icon.bmp" "$WORK/junk"
keys alt+b
choose_in_save_dialog "$(wine_path "$WORK/icon.bmp")"
answer_question Escape
keys alt+b
wait_window "$SAVE_TITLE" >/dev/null
cmp -s "$WORK/icon.bmp" "$WORK/junk" || fail "Esc in the overwrite question did not keep the file"
choose_in_save_dialog "$(wine_path "$WORK/icon.bmp")"
answer_question Return
wait_until "Enter in the overwrite question did not replace the file with frame 0's bitmap" \
  same_file "$WORK/icon.bmp" "$WORK/expected.bmp"
keys alt+e
expect_exit_code 0
echo "win32 keyboard: passed"
