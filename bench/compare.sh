#!/usr/bin/env bash
# Times Quarvel's byte count of a large file against other ways of reading or counting it,
# as whole processes, interleaved round by round (A B C D A B C D ...) so a machine that
# drifts in speed affects them alike. Prints each command's median wall time, GB/s, how
# many times slower than Quarvel it is, and its peak RSS; then the peak RSS of counting a
# 4 GiB sparse file against that of counting an empty one.
#
# Usage: bench/compare.sh [SIZE_MIB] [ROUNDS]      (default 1024 MiB, 5 rounds)
# Uses the build in QUARVEL_BUILD_DIR (default build/release, as scripts/setup.sh makes it):
# its quarvel --counts, or else bench/quarvel_count_file from a -DQUARVEL_BENCH=ON build.
# Installs ent and python3-numpy with apt-get when they are missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size_mib="${1:-1024}"
rounds="${2:-5}"
build="${QUARVEL_BUILD_DIR:-$root/build/release}"
tmp="${TMPDIR:-/tmp}"

need=()
command -v ent >/dev/null || need+=(ent)
/usr/bin/python3 -c 'import numpy' 2>/dev/null || need+=(python3-numpy)
[ -x /usr/bin/time ] || need+=(time)
if ((${#need[@]})); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${need[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work="$(mktemp -d "$tmp/quarvel-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT
file="$work/random.bin"

# The program's own headless count when it has one, else the benchmark driver.
printf 'AB' >"$work/probe.bin"
quarvel="$build/src/quarvel"
if [ -x "$quarvel" ] && "$quarvel" --counts "$work/probe.bin" 2>/dev/null | grep -q '^value,'; then
    count_cmd=("$quarvel" --counts)
elif [ -x "$build/bench/quarvel_count_file" ]; then
    count_cmd=("$build/bench/quarvel_count_file")
else
    echo "no counting program in $build (configure with -DQUARVEL_BENCH=ON and build)" >&2
    exit 1
fi

echo "Making $size_mib MiB of random bytes in $work ..."
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$file"
bytes=$(stat -c %s "$file")
cat "$file" >/dev/null  # into the page cache

names=("quarvel count" "quarvel count, 1 cpu" "read() loop (dd bs=1M)" "ent -c" "numpy bincount")
command_for() {
    case "$1" in
        0) cmd=("${count_cmd[@]}" "$file") ;;
        1) cmd=(taskset -c 0 "${count_cmd[@]}" "$file") ;;
        2) cmd=(dd if="$file" of=/dev/null bs=1M status=none) ;;
        3) cmd=(ent -c "$file") ;;
        # OpenBLAS tuning variables some machines set only slow numpy down; bincount needs none.
        4) cmd=(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 -c
                'import numpy as np,sys; np.bincount(np.fromfile(sys.argv[1],dtype=np.uint8),minlength=256)'
                "$file") ;;
    esac
}

# One timed run: appends "microseconds peak_kib" to the case's list.
measure() {
    local start end
    command_for "$1"
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/rss" "${cmd[@]}" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - start) / 1000)) $(tail -n 1 "$work/rss")" >>"$work/times.$1"
}

for ((r = 1; r <= rounds; r++)); do
    echo "Round $r of $rounds ..."
    for i in "${!names[@]}"; do measure "$i"; done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
base_us=$(cut -d' ' -f1 "$work/times.0" | median)
echo
echo "File: $bytes bytes of random data, hot page cache; $rounds rounds interleaved; medians."
echo "Counting program: ${count_cmd[*]}"
printf '%-26s %10s %8s %16s %14s\n' "what" "seconds" "GB/s" "time / quarvel" "peak RSS MiB"
for i in "${!names[@]}"; do
    us=$(cut -d' ' -f1 "$work/times.$i" | median)
    kib=$(cut -d' ' -f2 "$work/times.$i" | median)
    awk -v n="${names[$i]}" -v us="$us" -v b="$bytes" -v base="$base_us" -v kib="$kib" \
        'BEGIN {printf "%-26s %10.3f %8.2f %16.2f %14.1f\n", n, us / 1e6, b / (us * 1e3), us / base, kib / 1024}'
done

# Memory does not grow with the file: a 4 GiB sparse file (tmpfs when there is one, so
# the holes read fast) against an empty file.
sparse_dir="$work"
[ -d /dev/shm ] && [ -w /dev/shm ] && sparse_dir="$(mktemp -d /dev/shm/quarvel-compare-XXXXXX)"
trap 'rm -rf "$work" "$sparse_dir"' EXIT
truncate -s 4G "$sparse_dir/sparse.bin"
: >"$sparse_dir/empty.bin"
/usr/bin/time -f '%M' -o "$work/rss.sparse" "${count_cmd[@]}" "$sparse_dir/sparse.bin" >/dev/null
/usr/bin/time -f '%M' -o "$work/rss.empty" "${count_cmd[@]}" "$sparse_dir/empty.bin" >/dev/null
sparse_kib=$(tail -n 1 "$work/rss.sparse")
empty_kib=$(tail -n 1 "$work/rss.empty")
echo
echo "Peak RSS counting a 4 GiB sparse file ($sparse_dir): $((sparse_kib / 1024)) MiB;" \
     "an empty file: $((empty_kib / 1024)) MiB; extra: $(((sparse_kib - empty_kib) / 1024)) MiB"
