#!/usr/bin/env bash
# Installs whatever Debian packages are missing and builds Quarvel into build/<type>.
# Usage: scripts/setup.sh [Release|Debug|Sanitize]   (sourced by run.sh and test.sh)
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev
          fonts-liberation2 fonts-dejavu-core clang libclang-rt-14-dev ent)
packages+=(dpkg-dev desktop-file-utils appstream)   # the Debian package and its check
packages+=(valgrind)                                 # scripts/memcheck.sh

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_type="${1:-Release}"
build_dir="$root/build/$(echo "$build_type" | tr '[:upper:]' '[:lower:]')"
extra=()
if [ "$build_type" = Sanitize ]; then
    extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_SANITIZE=ON)
else
    extra=(-DCMAKE_BUILD_TYPE="$build_type")
fi
cmake -S "$root" -B "$build_dir" "${extra[@]}" ${QUARVEL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
export QUARVEL_BUILD_DIR="$build_dir"
