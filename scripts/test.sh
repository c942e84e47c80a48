#!/usr/bin/env bash
# Sets up, builds in Release (build/release, reused, so after an edit only what changed is
# rebuilt) and runs the whole test suite with no display (Qt's offscreen platform).
#
# scripts/test.sh --full, as CI runs it, goes on with:
#   2. scripted GUI sessions of that build under valgrind's memcheck (scripts/memcheck.sh);
#   3. the same suite built with AddressSanitizer + UndefinedBehaviorSanitizer (build/sanitize);
#   4. the libFuzzer targets (clang, build/fuzz), each for a short fixed time over its corpus.
# There QUARVEL_FUZZ_SECONDS sets the time per fuzz target (default 15; 0 skips the fuzzing) and
# QUARVEL_TEST_STAGES picks stages (default "release memcheck sanitize fuzz").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
full=""
if [ "$*" = --full ]; then
    full="--full"
    stages="${QUARVEL_TEST_STAGES:-release memcheck sanitize fuzz}"
elif [ $# -eq 0 ]; then
    [ -z "${QUARVEL_TEST_STAGES:-}" ] || echo "QUARVEL_TEST_STAGES only counts with --full; running the suite" >&2
    stages="release"
else
    echo "usage: scripts/test.sh [--full]" >&2
    exit 2
fi
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
started=$SECONDS
stage() { printf '\n== %s (%d s so far)\n' "$1" $((SECONDS - started)); }
wanted() { [[ " $stages " == *" $1 "* ]]; }

if wanted release || wanted memcheck; then
    stage "Release build and tests"
    source "$root/scripts/setup.sh" Release $full
    if wanted release; then ctest --test-dir "$QUARVEL_BUILD_DIR" --output-on-failure -j"$jobs"; fi
    if wanted memcheck; then
        stage "Memcheck of GUI sessions"
        bash "$root/scripts/memcheck.sh" "$QUARVEL_BUILD_DIR"
    fi
fi

# Any report stops the test that caused it. LeakSanitizer stays on for our own code; the
# suppressions only name system libraries that keep caches until exit (fontconfig, D-Bus, GLib).
# The options are set before the build too: test discovery runs the test executables.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if wanted sanitize; then
    stage "Sanitizer build and tests"
    source "$root/scripts/setup.sh" Sanitize $full
    ctest --test-dir "$QUARVEL_BUILD_DIR" --output-on-failure -j"$jobs"
fi

fuzz_seconds="${QUARVEL_FUZZ_SECONDS:-15}"
if wanted fuzz && [ "$fuzz_seconds" -gt 0 ]; then
    stage "Fuzz targets"
    source "$root/scripts/setup.sh" Fuzz $full
    fuzz_dir="$QUARVEL_BUILD_DIR"
    # New inputs go to a scratch folder, so the checked-in corpus only changes by hand; a
    # failing input is kept in build/fuzz/artifacts for the fuzzer to replay.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$fuzz_dir/artifacts"
    for fuzzer in "$fuzz_dir"/fuzz/fuzz_*; do
        [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
        target="$(basename "$fuzzer")"
        corpus="$root/fuzz/corpus/$target"
        [ -d "$corpus" ] || { echo "fuzz target $target has no corpus in fuzz/corpus/$target" >&2; exit 1; }
        mkdir -p "$scratch/$target"
        log="$scratch/$target.log"
        if ! "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
                -print_final_stats=1 -artifact_prefix="$fuzz_dir/artifacts/$target-" \
                "$scratch/$target" "$corpus" >"$log" 2>&1; then
            tail -n 60 "$log" >&2
            echo "fuzz target $target failed; the input is in $fuzz_dir/artifacts" >&2
            exit 1
        fi
        printf '%-28s %s runs, %s new inputs\n' "$target" \
            "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" \
            "$(sed -n 's/^stat::new_units_added: *//p' "$log")"
    done
fi
stage "All tests passed"
[ -n "$full" ] || echo "(scripts/test.sh --full adds memcheck, the sanitizer build and fuzzing)"
