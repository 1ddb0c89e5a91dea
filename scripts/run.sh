#!/usr/bin/env bash
# Installs what is missing, builds Tallyburn and starts it. Extra arguments go to the program
# (for example --headless, --home DIR, --config-dir DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$here/build"
exec "$here/build/src/app/tallyburn" "$@"
