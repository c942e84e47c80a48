#!/usr/bin/env bash
# Times Quarvel's runs over many files, and its entropy profile, against the other ways of
# getting the same figures, as whole processes in the hot page cache, interleaved round by
# round. Prints medians, ratios and peak RSS.
#
#   10,000 files of 4 KiB:  quarvel --stats -r  vs  ent once per file  vs  quarvel --stats once per file
#   1,000 files of 1 MiB:   quarvel --stats -r  vs  quarvel --counts of one 1 GiB file
#   one 1 GiB file:         quarvel --entropy   vs  quarvel --counts
#
# The once-per-file loops run over the first 1,000 of the small files and are scaled by ten
# (they take minutes otherwise); the figures say so.
#
# Usage: bench/batch_compare.sh [ROUNDS]        (default 3)
# Uses the quarvel of QUARVEL_BUILD_DIR (default build/release). Needs ent and GNU time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-3}"
build="${QUARVEL_BUILD_DIR:-$root/build/release}"
quarvel="$build/src/quarvel"
[ -x "$quarvel" ] || { echo "no $quarvel: build first" >&2; exit 1; }
command -v ent >/dev/null || { echo "ent is missing (apt-get install ent)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is missing (apt-get install time)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-batch-XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "Making the files in $work ..."
mkdir -p "$work/small" "$work/medium"
head -c $((10000 * 4096)) /dev/urandom >"$work/small.all"
split -a 5 -d -b 4096 "$work/small.all" "$work/small/f"
rm "$work/small.all"
head -c $((1000 * 1048576)) /dev/urandom >"$work/medium.all"
split -a 4 -d -b 1048576 "$work/medium.all" "$work/medium/f"
rm "$work/medium.all"
head -c $((1024 * 1048576)) /dev/urandom >"$work/big.bin"
ls "$work/small" | sed -n "1,1000s|^|$work/small/|p" >"$work/first1000"
cat "$work/big.bin" "$work"/medium/* "$work"/small/* >/dev/null  # into the page cache

names=("stats -r, 10,000 x 4 KiB" "ent per file (x10)" "quarvel --stats per file (x10)"
       "stats -r, 1,000 x 1 MiB" "counts, 1 GiB" "entropy, 1 GiB")
command_for() {
    case "$1" in
        0) cmd=("$quarvel" --stats -r "$work/small") ;;
        1) cmd=(sh -c 'while read -r f; do ent "$f"; done <"$1"' sh "$work/first1000") ;;
        2) cmd=(sh -c 'while read -r f; do "$2" --stats "$f"; done <"$1"' sh "$work/first1000" "$quarvel") ;;
        3) cmd=("$quarvel" --stats -r "$work/medium") ;;
        4) cmd=("$quarvel" --counts "$work/big.bin") ;;
        5) cmd=("$quarvel" --entropy "$work/big.bin") ;;
    esac
}
scale_of() { case "$1" in 1 | 2) echo 10 ;; *) echo 1 ;; esac; }

measure() {
    local start end
    command_for "$1"
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/rss" "${cmd[@]}" >/dev/null 2>"$work/err" ||
        echo "note: ${names[$1]} ended with status $?: $(head -c 300 "$work/err")" >&2
    end=$(date +%s%N)
    echo "$(((end - start) / 1000 * $(scale_of "$1"))) $(tail -n 1 "$work/rss")" >>"$work/times.$1"
}

for ((r = 1; r <= rounds; r++)); do
    echo "Round $r of $rounds ..."
    for i in "${!names[@]}"; do measure "$i"; done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
seconds() { cut -d' ' -f1 "$work/times.$1" | median; }
echo
echo "Hot page cache, random data, $rounds rounds interleaved, medians; jobs: default ($(nproc) CPUs)."
printf '%-34s %10s %14s\n' "what" "seconds" "peak RSS MiB"
for i in "${!names[@]}"; do
    us=$(seconds "$i")
    kib=$(cut -d' ' -f2 "$work/times.$i" | median)
    awk -v n="${names[$i]}" -v us="$us" -v kib="$kib" 'BEGIN {printf "%-34s %10.3f %14.1f\n", n, us / 1e6, kib / 1024}'
done
echo
awk -v a="$(seconds 0)" -v b="$(seconds 1)" -v c="$(seconds 2)" -v d="$(seconds 3)" -v e="$(seconds 4)" -v f="$(seconds 5)" 'BEGIN {
    printf "stats -r over 10,000 small files: %.1f times as fast as ent per file, %.1f times as fast as quarvel per file\n", b / a, c / a
    printf "stats -r over 1,000 x 1 MiB: %.2f times the speed (bytes per second) of counting one 1 GiB file\n", (1000 / d) / (1024 / e)
    printf "entropy profile of 1 GiB: %.2f times the speed of counting it\n", e / f
}'
