#!/bin/sh
# Runs a test on an X display of its own, for what only X11 has: the primary
# selection. Xvfb picks a free display and says which.
#   on_x_display.sh COMMAND [ARGS...]
set -eu
number=$(mktemp)
trap 'kill "$xvfb" 2>/dev/null; rm -f "$number"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$number" ] && break
    sleep 0.05
done
[ -s "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
# No session bus either: the test needs none, and a failed attempt to reach one
# leaves libdbus memory behind that the leak checker of the sanitizer build reports.
DISPLAY=:$(cat "$number") QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
