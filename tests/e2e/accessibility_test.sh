#!/usr/bin/env bash
# Screen readers see the main window as a window: on the accessibility bus
# its top-level object is a frame named by its title.
# The program and the reader share a private session bus of their own.
source "$(dirname "$0")/private_bus.sh"
source "$(dirname "$0")/lib.sh"

# Qt exposes its widgets on the bus only when asked to, or when a screen
# reader is known to run.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_display
start_app

objects="$(/usr/bin/python3 "$(dirname "$0")/window_role.py" "Varnick V1.3" 20)"
printf '%s\n' "$objects" >"$WORK/objects.txt"
grep -qxF "$(printf 'frame\tVarnick V1.3')" <<<"$objects" ||
  fail "no frame named 'Varnick V1.3' on the accessibility bus; seen: $(tr '\t\n' ': ' <<<"$objects")"

close_main_window
expect_exit_code 0
echo "accessibility: passed"
