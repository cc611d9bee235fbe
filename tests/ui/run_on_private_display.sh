#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb takes the first free display
# number and says which once it accepts clients.
#   run_on_private_display.sh COMMAND [ARGUMENTS...]
set -euo pipefail

ready=$(mktemp -u)
mkfifo "$ready"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$ready"' EXIT
read -r display <"$ready"
# No session bus either: without an address libdbus would try to start one for the
# display, which fails here and leaks what it read.
DISPLAY=:$display QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
