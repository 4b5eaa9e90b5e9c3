#!/usr/bin/env bash
# A person loads a three-frame icon, steps the slider with the arrow key and
# sees the next frame, then animates it and sees the frames change, while
# Save BMP is disabled.
source "$(dirname "$0")/lib.sh"
FIXTURES="python3 $(dirname "$0")/fixtures.py"

$FIXTURES gxe "$WORK/anim.gxe" 3
for n in 0 1 2; do
  $FIXTURES bmp "$WORK/anim.gxe" "$n" "$WORK/frame$n.bmp"
  convert "$WORK/frame$n.bmp" "$WORK/frame$n.png"
done

start_display
start_app
locate_client

keys alt+l
answer_file_dialog "Open" "$WORK/anim.gxe"
wait_until "frame 0 is not on view after the load" view_shows "$WORK/frame0.png"

# The slider comes right after the company box in the tab order.
click_client $((16 + 264 + 100)) $((8 + 24 + 10))
keys Tab
keys Right
wait_until "the arrow key did not bring frame 1 into view" view_shows "$WORK/frame1.png"
screenshot stepped

# Tick "Animate Icon": the frames come on view in turn, so frame 2 and then
# frame 0 again show. (How many ticks pass between two looks depends on the
# machine's load, so no order of single looks is asserted.)
click_client $((16 + 368 + 8)) $((8 + 96 + 8))
wait_until "the animation never showed frame 2" view_shows "$WORK/frame2.png"
wait_until "the animation never came back to frame 0" view_shows "$WORK/frame0.png"
screenshot animating

# Save BMP is disabled: its access key opens no dialog. The program handles
# keys in order, so once Load's dialog (asked for next) is up, Alt+B has been
# handled; had it opened its dialog, that modal dialog would have taken Alt+L.
keys alt+b
keys alt+l
wait_until "neither Load's dialog nor Save BMP's appeared" eval 'window_shown Open || window_shown "Save As"'
if window_shown "Save As"; then fail "Save BMP opened a dialog while animating"; fi
activate "$(window_id Open)"
keys Escape
wait_window_gone Open
activate "$MAIN_WINDOW"

close_main_window
expect_exit_code 0
echo "slider: passed"
