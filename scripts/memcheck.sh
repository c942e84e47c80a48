#!/usr/bin/env bash
# Runs scripted GUI sessions of the optimised program under valgrind's memcheck (Qt's
# offscreen platform, no display): the whole nothing-written session and the window tests,
# including their fault cases. Any invalid read or write, any use of memory never written
# (the program's buffers are not zero-filled) and any block definitely lost fail the run.
# The huge sparse-file cases are left out: memcheck would spend minutes counting zeros.
# Usage: scripts/memcheck.sh [BUILD_DIR]   (default build/release; scripts/test.sh calls it)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
export QT_QPA_PLATFORM=offscreen
# Qt compiles regular expressions (the dialogs' name filters) to machine code at run time;
# memcheck cannot follow that code and reports its reads as uninitialised. Interpreted, the
# same expressions are checked like everything else.
export QT_ENABLE_REGEXP_JIT=0
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

sessions=(
    "tests/app/app_nothing_written_tests --gtest_filter=NothingWritten.RealOpenDialog*:NothingWritten.WholeSession"
    "tests/main/main_window_tests"
    "tests/main/main_window_fault_tests --gtest_filter=-*BigFiles*"
    "tests/pattern/pattern_window_tests"
    "tests/pattern/pattern_window_fault_tests --gtest_filter=-*BigFiles*"
)
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=0
for session in "${sessions[@]}"; do
    read -r -a command <<<"$session"
    name="$(basename "${command[0]}")"
    log="$logs/$name.log"
    [ -x "$build/${command[0]}" ] || { echo "memcheck: $build/${command[0]} is not built" >&2; failed=1; continue; }
    if valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
            --track-origins=yes --num-callers=40 --error-exitcode=97 \
            "$build/${command[0]}" "${command[@]:1}" >"$log" 2>&1; then
        printf '%-28s %s\n' "$name" "$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log"), $(grep -o 'definitely lost: [0-9,]* bytes' "$log" || echo 'nothing lost')"
    else
        echo "memcheck failed for $session:" >&2
        grep -E '^==[0-9]+== ' "$log" | head -n 80 >&2
        grep -E '^\[  FAILED|Failure' "$log" | head -n 20 >&2
        failed=1
    fi
done
exit "$failed"
