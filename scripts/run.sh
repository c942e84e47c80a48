#!/usr/bin/env bash
# Sets up, builds in Release and starts Quarvel on the file given (or on none).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh" Release
exec "$QUARVEL_BUILD_DIR/src/quarvel" "$@"
