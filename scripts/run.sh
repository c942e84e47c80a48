#!/usr/bin/env bash
# Sets up, builds the program alone in Release and starts Quarvel on the file given (or on none).
# The program has a build folder of its own, build/program, configured without the test suite:
# a first start then installs no test packages and compiles no tests, and since build/release
# keeps the suite switched on, this command and scripts/test.sh never reconfigure each other's
# folder when used in turn. The price is that the program's sources compile in both folders.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh" Program
exec "$QUARVEL_BUILD_DIR/src/quarvel" "$@"
