#!/usr/bin/env bash
# A person loads a GXE file through the open dialog, changes the title, saves
# a copy under a new name, exports the icon, and leaves with Exit.
# E2E_TITLE and E2E_CODE_PAGE give the title and the code page it must be
# stored in (a Russian system's run pastes Cyrillic, stored as 1251);
# E2E_PASTE=1 pastes the title instead of typing it.
source "$(dirname "$0")/lib.sh"
FIXTURES="python3 $(dirname "$0")/fixtures.py"
TITLE="${E2E_TITLE:-New Title}"

$FIXTURES gxe "$WORK/game.gxe" 1
cp "$WORK/game.gxe" "$WORK/game.orig"
$FIXTURES retitle "$WORK/game.gxe" "$TITLE" "$WORK/expected.gxe" "${E2E_CODE_PAGE:-1252}"
$FIXTURES bmp "$WORK/game.gxe" 0 "$WORK/expected.bmp"

start_display
start_app
locate_client

keys alt+l
answer_file_dialog "Open" "$WORK/game.gxe"
screenshot loaded

# Click into the title box, replace its text.
click_client $((16 + 72 + 200)) $((8 + 56 + 10))
keys ctrl+a
if [ "${E2E_PASTE:-}" = 1 ]; then
  paste_text "$TITLE"
else
  type_text "$TITLE"
fi

keys alt+a
answer_file_dialog "Save As" "$WORK/copy.gxe"
wait_until "Save As wrote no copy equal to the loaded file with the new title" \
  same_file "$WORK/copy.gxe" "$WORK/expected.gxe"
cmp "$WORK/game.gxe" "$WORK/game.orig" || fail "the loaded file changed"

keys alt+b
answer_file_dialog "Save As" "$WORK/icon.bmp"
wait_until "Save BMP wrote no bitmap equal to frame 0" same_file "$WORK/icon.bmp" "$WORK/expected.bmp"
screenshot saved

keys alt+e
expect_exit_code 0
echo "file commands: passed"
