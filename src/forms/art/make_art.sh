#!/usr/bin/env bash
# Draws Quarvel's pictures: the program icon (and its desktop sizes), the banner of the
# main window and the check-mark glyphs of the about window's OK button.
# Needs ImageMagick 6 (/usr/bin/convert) and fontconfig; run from anywhere:
#   src/forms/art/make_art.sh
# The results are committed, so building the program never needs this script.
set -euo pipefail

convert=/usr/bin/convert
art="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
forms="$(dirname "$art")"
root="$(cd "$forms/../.." && pwd)"
icons="$root/data/icons/hicolor"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Written without time stamps or comments, so running the script twice gives the same bytes.
strip=(-strip -define png:exclude-chunks=date,time)

# The icon: a 5 x 5 grid of 2 x 2 byte cells on a near-black square, the lit cells standing
# as histogram bars. Drawn once at 16 px; every desktop size is an integer multiple of 16,
# so sampling it up keeps every edge on a pixel.
heights=(3 5 2 4 1)                                        # lit cells per column, from the bottom
rowColours=('#e02020' '#f07818' '#f0c020' '#60c040' '#3090f0')   # bottom row first
icon16="$work/icon16.png"
draw=()
for col in 0 1 2 3 4; do
    x=$((1 + 3 * col))
    for row in 0 1 2 3 4; do                               # row 0 is the bottom one
        y=$((13 - 3 * row))
        if ((row < heights[col])); then colour=${rowColours[row]}; else colour='#303048'; fi
        draw+=(-fill "$colour" -draw "rectangle $x,$((y - 1)) $((x + 1)),$y")
    done
done
"$convert" -size 16x16 xc:'#101018' "${draw[@]}" "$icon16"
"$convert" "$icon16" -colors 16 "${strip[@]}" PNG8:"$forms/quarvel.png"
for size in 16 32 48 128 256; do
    mkdir -p "$icons/${size}x${size}/apps"
    "$convert" "$icon16" -sample "${size}x${size}" "${strip[@]}" PNG24:"$icons/${size}x${size}/apps/quarvel.png"
done

# The banner: "Quarvel" in light silver lettering on black, a vertical sheen through the letters.
font="$(fc-match -f '%{file}' 'Liberation Serif:bold')"
"$convert" -size 517x45 xc:black -font "$font" -pointsize 42 -kerning 4 -fill white \
    -gravity center -annotate +0+1 'Quarvel' "$work/mask.png"
"$convert" -size 517x45 gradient:'#f8f8f8'-'#a8a8b0' "$work/sheen.png"
"$convert" -size 517x45 xc:black "$work/sheen.png" "$work/mask.png" -composite \
    "${strip[@]}" PNG24:"$forms/banner.png"

# The check mark: a green tick on a transparent 18 x 18 glyph, and its greyed copy for the
# disabled button.
"$convert" -size 18x18 xc:none -fill none -stroke '#108010' -strokewidth 3 \
    -draw 'stroke-linecap round stroke-linejoin round polyline 3,9 7,13 15,4' \
    -stroke '#40d040' -strokewidth 1 -draw 'polyline 3,9 7,13 15,4' \
    "${strip[@]}" PNG32:"$forms/check.png"
"$convert" "$forms/check.png" -channel RGB -colorspace gray +level 45%,80% +channel \
    "${strip[@]}" PNG32:"$forms/check_disabled.png"
