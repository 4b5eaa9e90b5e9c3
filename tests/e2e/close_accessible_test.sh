#!/usr/bin/env bash
# A screen reader's user reads the window over the accessibility bus, fills
# its boxes through it, and clicks the window manager's close button once:
# every start, the program ends with exit 0 on that one request.
# The program and the reader share a private session bus of their own.
source "$(dirname "$0")/private_bus.sh"
source "$(dirname "$0")/lib.sh"

export QT_ACCESSIBILITY=1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
STARTS="${E2E_STARTS:-20}"
start_display
# A screen reader stays on the bus the whole time, hearing every event.
/usr/bin/python3 "$(dirname "$0")/accessible_session.py" listen >"$WORK/reader.log" 2>&1 &
READER_PID=$!
trap 'status=$?; kill "$READER_PID" 2>/dev/null; cleanup "$status"' EXIT

for start in $(seq 1 "$STARTS"); do
  start_app
  /usr/bin/python3 "$(dirname "$0")/accessible_session.py" use "Varnick V1.3" "$E2E_DEADLINE" >"$WORK/read-$start.txt" ||
    fail "start $start: the window could not be used over the accessibility bus"
  screenshot "accessible-$start"
  /usr/bin/python3 "$(dirname "$0")/accessible_session.py" close "$MAIN_WINDOW"
  # One request, never repeated: a person who clicks close once and sees
  # nothing happen has met the fault.
  poll_until "$E2E_DEADLINE" app_ended || fail "start $start: the close request was ignored"
  expect_exit_code 0
done
echo "close under the accessibility bus: passed ($STARTS starts)"
