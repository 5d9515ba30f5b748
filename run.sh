#!/usr/bin/env bash
# Installs what is missing, builds Vantrel and starts it in the current folder
# (its working folder). Without a drive attached, a simulated drive is served.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "$root/scripts/start.sh" "$@"
