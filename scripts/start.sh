#!/usr/bin/env bash
# Starts the built program in the current folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
exec "$build/src/app/vantrel" "$@"
