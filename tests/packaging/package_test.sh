#!/usr/bin/env bash
# Builds the Debian package of an already built tree, unpacks it into a temporary root and
# checks what a user would get: the program, its menu entry, icons and AppStream data, each
# valid for the desktop tools, and a package lintian finds no error or warning in. Needs
# dpkg-dev, desktop-file-utils, appstream and lintian; no display.
# Usage: package_test.sh <build dir> <source dir>
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# The project's own install rules stage the files under /usr, where a Debian package puts them;
# cpack then wraps that stage with the project's package settings. Left to itself cpack would first build every target of the tree, which
# belongs to the build, not to a test. Everything goes to the temporary folder.
stage="$work/stage"
# Stripped, as cpack's own install step would do it.
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/out" -D CPACK_INSTALL_CMAKE_PROJECTS= \
    -D "CPACK_INSTALLED_DIRECTORIES=$stage;." >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
shopt -s nullglob
packages=("$work"/out/quarvel_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "FAIL: expected one quarvel_*.deb, found ${#packages[@]}" >&2; exit 1; }
deb="${packages[0]}"

root="$work/root"
dpkg-deb -x "$deb" "$root"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarvel ] || fail "Package is '$(field Package)'"
[ "$(field Maintainer)" = "Quarvel team <quarvel@example.org>" ] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Version)" = 0.80~beta-1 ] || fail "Version is '$(field Version)'"
field Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt 6 widgets library: '$(field Depends)'"

# Files in place.
[ -x "$root/usr/bin/quarvel" ] || fail "usr/bin/quarvel missing or not executable"
for f in usr/share/applications/quarvel.desktop usr/share/metainfo/org.example.Quarvel.metainfo.xml; do
    [ -f "$root/$f" ] || fail "$f missing"
done
for f in usr/share/man/man1/quarvel.1.gz usr/share/doc/quarvel/copyright usr/share/doc/quarvel/changelog.Debian.gz; do
    [ -f "$root/$f" ] || fail "$f missing"
done
gzip -dc "$root/usr/share/man/man1/quarvel.1.gz" | cmp -s - "$source/docs/quarvel.1" ||
    fail "the installed manual page is not docs/quarvel.1"
gzip -dc "$root/usr/share/doc/quarvel/changelog.Debian.gz" | head -n 1 | grep -q '^quarvel (0.80~beta-1) ' ||
    fail "changelog.Debian does not start with this version"

# Each icon exists and has the size its folder names (width and height from the PNG header).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 16 32 48 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/quarvel.png"
    if [ ! -f "$icon" ]; then
        fail "icon ${size}x${size} missing"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
        fail "icon ${size}x${size} is $(png_size "$icon")"
    fi
done

# The menu entry names what the package holds.
entry="$root/usr/share/applications/quarvel.desktop"
if [ -f "$entry" ]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
    grep -qx 'Exec=quarvel %f' "$entry" || fail "entry does not start quarvel with the file"
    grep -qx 'Icon=quarvel' "$entry" || fail "entry does not name the quarvel icon"
fi
metainfo="$root/usr/share/metainfo/org.example.Quarvel.metainfo.xml"
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
    grep -q '<launchable type="desktop-id">quarvel.desktop</launchable>' "$metainfo" ||
        fail "metadata does not launch quarvel.desktop"
fi

# The packaged program runs, and apt can install the package: every dependency resolves.
[ "$("$root/usr/bin/quarvel" --version)" = "Quarvel 0.80 beta" ] || fail "the packaged program does not run"
apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }

# Debian's own checks: no error and no warning. Informational and pedantic notes may stay.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian finds errors or warnings"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures packaging check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") checked"
