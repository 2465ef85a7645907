#!/usr/bin/env bash
# The RTAS bundle's editor in an X window: rtas_host editor shows it on the display for a few
# seconds while xdotool, as the user, finds the window by its title and clicks Play; the control
# that Play moves (9) then reads on.
#   editor-on-display.sh RTAS_HOST RTAS_BUNDLE
set -euo pipefail
rtas_host=$1 bundle=$2
source "$(dirname "$0")/data-folder.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: run under xvfb-run"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$rtas_host" --bundle "$bundle" editor --show 5 --print-control 9 > "$out" &
host=$!
xdotool search --sync --name rtas_host mousemove --window %1 700 80 click 1
wait "$host"
printed=$(cat "$out")
echo "control 9 after the click: $printed"
[ "$printed" = 2147483647 ]
