#!/usr/bin/env bash
# Starts the built program in the current folder. When no KX2 drive is attached, a
# simulated KX2 drive and a simulated KX1 drive are served for the time the program
# runs; the KX1 drive is on a pseudo terminal that the KX1 window's port list shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
sim=""
if [ -x "$build/sim/vantrel-drivesim" ]; then
  "$build/sim/vantrel-drivesim" --if-no-drive --demo &
  sim=$!
  trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null || true' EXIT
fi
"$build/src/app/vantrel" "$@"
