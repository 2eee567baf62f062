#!/usr/bin/env bash
# The window thread's priority through the desktop's real-time kit: a system bus of its own,
# rtkit-daemon on it (polkit's answer stood in by tests/support/polkit-allows.py), and the
# priority test run as nobody, with no right to lower a nice value, in a session bus of its
# own as on a desktop (SDL reaches D-Bus only with one). Exits 77 (skipped) unless root and
# the kit, D-Bus and Python's D-Bus bindings are there.
#   usage: rtkit-priority.sh TESTS_PROGRAM
set -euo pipefail
program=${1:?usage: rtkit-priority.sh TESTS_PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
rtkit=/usr/libexec/rtkit-daemon
[[ $(id -u) == 0 ]] || { echo "skipped: needs root to start rtkit-daemon"; exit 77; }
for tool in dbus-daemon dbus-run-session dbus-send runuser prlimit; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
[[ -x $rtkit ]] || { echo "skipped: rtkit is missing"; exit 77; }
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "skipped: python3-dbus is missing"; exit 77; }

dir=$(mktemp -d)
chmod 755 "$dir"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
# nobody runs a copy in this folder: the build may lie where only root can reach (a clone in a
# folder from mktemp -d, say).
install -m 755 "$program" "$dir/tests"
bus=unix:path=$dir/system_bus_socket
cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>$bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bus.conf" --nofork >"$dir/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -S $dir/system_bus_socket ]] && break; sleep 0.1; done
chmod 666 "$dir/system_bus_socket"
/usr/bin/python3 "$here/../support/polkit-allows.py" "$bus" >"$dir/polkit.log" 2>&1 &
pids+=($!)
# Its own resource limits would stop it writing its log to a file.
DBUS_SYSTEM_BUS_ADDRESS=$bus "$rtkit" --stderr --no-canary --no-limit-resources \
  >"$dir/rtkit.log" 2>&1 &
pids+=($!)
has() {
  dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do has org.freedesktop.RealtimeKit1 && has org.freedesktop.PolicyKit1 && break
  sleep 0.1; done
has org.freedesktop.RealtimeKit1 || { echo "FAIL: rtkit-daemon is not on the bus"; cat "$dir/rtkit.log"; exit 1; }

status=0
runuser -u nobody -- env -u DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS="$bus" \
  CORVANE_RTKIT_BUS="$bus" prlimit --nice=0:0 dbus-run-session -- \
  "$dir/tests" --gtest_filter=ThreadPriority.TheDesktopsRealtimeKitGrantsItWhereItRuns \
  2>&1 | grep -v 'fd limit' || status=${PIPESTATUS[0]}
grep -q 'high priority at nice level' "$dir/rtkit.log" ||
  { echo "FAIL: rtkit made nothing high priority"; cat "$dir/rtkit.log"; exit 1; }
exit "$status"
