#!/usr/bin/env bash
# Sets up, builds and runs every test with no display (Qt's offscreen platform).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen

source "$root/scripts/setup.sh" Release
ctest --test-dir "$QUARVEL_BUILD_DIR" --output-on-failure -j"$(nproc)"
