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
grab_icon_view "$WORK/view0.png"
same_pixels "$WORK/view0.png" "$WORK/frame0.png" || fail "frame 0 is not on view after the load"

# The slider comes right after the company box in the tab order.
click_client $((16 + 264 + 100)) $((8 + 24 + 10))
keys Tab
keys Right
grab_icon_view "$WORK/view1.png"
screenshot stepped
same_pixels "$WORK/view1.png" "$WORK/frame1.png" || fail "the arrow key did not bring frame 1 into view"

# Tick "Animate Icon": within two seconds another frame is on view.
click_client $((16 + 368 + 8)) $((8 + 96 + 8))
changed=no
for tries in $(seq 20); do
  sleep 0.1
  grab_icon_view "$WORK/viewN.png"
  if ! same_pixels "$WORK/viewN.png" "$WORK/frame1.png"; then changed=yes; break; fi
done
[ "$changed" = yes ] || fail "the animation showed no other frame within two seconds"
same_pixels "$WORK/viewN.png" "$WORK/frame2.png" || fail "the animation did not step to frame 2"
screenshot animating

# Save BMP is disabled: its access key opens no dialog.
keys alt+b
sleep 1
if xdotool search --onlyvisible --name '^Save As$' >/dev/null 2>&1; then fail "Save BMP opened a dialog while animating"; fi

close_main_window
expect_exit_code 0
echo "slider: passed"
