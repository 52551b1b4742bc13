#!/usr/bin/env bash
# Runs a command on a virtual X server of its own. The server picks a free display number itself
# and reports it, so test runs started together never take the same one (xvfb-run -a chooses
# a number before its server starts, and two runs can choose alike).
set -uo pipefail
report=$(mktemp -u)
mkfifo "$report"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$report" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$report"' EXIT
if ! read -r -t 30 number <"$report"; then
    echo "with_display: the X server did not start" >&2
    exit 1
fi
DISPLAY=":$number" "$@"
