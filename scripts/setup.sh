#!/usr/bin/env bash
# Installs whatever Debian packages the chosen build is missing and builds Quarvel into build/<type>.
# Usage: scripts/setup.sh [Program|Release|Debug|Sanitize|Fuzz] [--full]   (sourced by run.sh and test.sh)
#   Program          the program alone (Release, no test suite), for run.sh
#   Release, Debug   the program and the whole test suite
#   Sanitize         the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   Fuzz             the libFuzzer targets (clang, no test suite)
#   --full           also installs what only `scripts/test.sh --full` needs, so a full run
#                    installs everything in one go
# QUARVEL_CMAKE_ARGS adds arguments to the configure step; QUARVEL_BUILD_DIR names the folder built.
set -euo pipefail

quarvel_setup() {
    local build_type="${1:-Release}" full="${2:-}"
    [ -z "$full" ] || [ "$full" = --full ] || { echo "setup.sh: unknown option $full" >&2; return 2; }

    # Building and running the program.
    local program=(build-essential cmake pkg-config qt6-base-dev libgl-dev zlib1g-dev libyara-dev fonts-liberation2 fonts-dejavu-core)
    # The test suite: GoogleTest; ent, whose figures the statistics are checked against; and the
    # tools the Debian package test runs (tests/packaging/package_test.sh).
    local suite=(libgtest-dev ent dpkg-dev desktop-file-utils appstream lintian)
    # The tools whose output the signature scan is tested on (tests/engine/signature_scan_test.cpp).
    suite+=(gzip xz-utils zstd bzip2 zip p7zip-full tar cpio e2fsprogs dosfstools squashfs-tools u-boot-tools
            device-tree-compiler gdisk fdisk)
    # hexdump, whose lines --hexdump is checked against (tests/cli/cli_find_test.cpp).
    suite+=(bsdextrautils)
    local fuzz=(clang libclang-rt-14-dev)
    local memcheck=(valgrind)   # scripts/memcheck.sh

    local packages=("${program[@]}")
    case "$build_type" in
        Program) ;;
        Release | Debug | Sanitize) packages+=("${suite[@]}") ;;
        Fuzz) packages+=("${fuzz[@]}") ;;
        *) echo "setup.sh: unknown build type $build_type (Program, Release, Debug, Sanitize or Fuzz)" >&2; return 2 ;;
    esac
    if [ -n "$full" ]; then packages=("${program[@]}" "${suite[@]}" "${fuzz[@]}" "${memcheck[@]}"); fi

    local p missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        # Through env, as sudo would drop the caller's environment.
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi

    local root build_dir compilers=() extra=() target=()
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    build_dir="$root/build/$(echo "$build_type" | tr '[:upper:]' '[:lower:]')"
    case "$build_type" in
        # The tests are off, so this folder needs no test packages (run.sh says why it is apart).
        Program) extra=(-DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF); target=(--target quarvel) ;;
        Sanitize) extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_SANITIZE=ON) ;;
        Fuzz) compilers=(CC=clang CXX=clang++)
              extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON -DQUARVEL_TESTS=OFF)
              target=(--target quarvel_fuzzers) ;;
        *) extra=(-DCMAKE_BUILD_TYPE="$build_type") ;;
    esac
    env "${compilers[@]}" cmake -S "$root" -B "$build_dir" "${extra[@]}" ${QUARVEL_CMAKE_ARGS:-} >/dev/null
    cmake --build "$build_dir" -j"$(nproc)" "${target[@]}"
    export QUARVEL_BUILD_DIR="$build_dir"
}

quarvel_setup "$@"
unset -f quarvel_setup
