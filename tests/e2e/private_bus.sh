# Sourced first by a test that talks over the accessibility bus: runs the
# test again inside a session bus of its own. The accessibility bus that the
# session starts puts its socket in the runtime folder (or, with none, at one
# fixed path under the home folder), so each test gets a runtime folder of
# its own too: two tests run at once, from this or another checkout, would
# otherwise share one accessibility bus, and the first to end would take it
# from the other.
if [ -z "${VARNICK_PRIVATE_BUS:-}" ]; then
  runtime="$(mktemp -d "${TMPDIR:-/tmp}/varnick-runtime.XXXXXX")"
  status=0
  VARNICK_PRIVATE_BUS=1 XDG_RUNTIME_DIR="$runtime" dbus-run-session -- bash "$0" "$@" || status=$?
  rm -rf "$runtime"
  exit "$status"
fi
