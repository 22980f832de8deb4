#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root as dpkg would lay it
# out, and runs the programs from there: they must find their library, pictures and
# sounds inside the package, never in the build tree.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
pet=
cleanup() {
    if [ -n "$pet" ]; then kill -KILL "$pet" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package_test: $*" >&2
    exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack failed"
fi
deb=$(ls "$work"/out/pemmo_*.deb)

# Dependencies come from the libraries the programs link, plus the loaded Qt plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 qt6-qpa-plugins; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

dpkg -x "$deb" "$work/root"
usr=$work/root/usr
unset PEMMO_ASSETS
export QT_QPA_PLATFORM=offscreen

for program in pemmo pemmo-snapshot pemmo-server pemmo-widget; do
    [ -x "$usr/bin/$program" ] || fail "no $program in the package"
    "$usr/bin/$program" --help | grep -q "usage: $program" || fail "$program --help says no usage"
done
desktop-file-validate "$usr"/share/applications/*.desktop || fail "a launcher entry is not valid"
grep -qx 'Icon=pemmo' "$usr/share/applications/pemmo.desktop" || fail "the launcher entry names no icon"
grep -qx 'Exec=pemmo-widget --toggle' "$usr/share/applications/pemmo.desktop" || fail "no Show / Hide action"
for size in 48 128 256; do
    [ -s "$usr/share/icons/hicolor/${size}x${size}/apps/pemmo.png" ] || fail "no ${size} px icon"
done

# The default pet is painted with its pictures: the installed renderer, reading only
# the package, draws what the build tree's draws.
"$usr/bin/pemmo-snapshot" --style marmalade4 --size 96 --out "$work/installed.png" 2>"$work/snapshot.log"
"$build/tools/pemmo-snapshot" --style marmalade4 --size 96 --out "$work/built.png" 2>/dev/null
cmp -s "$work/installed.png" "$work/built.png" || { cat "$work/snapshot.log"; fail "the installed pet is drawn differently"; }

# The pet itself starts from the package and stops cleanly.
if [ -z "${DISPLAY:-}" ]; then
    echo "package_test: no X display; the pet's start is not tried"
    exit 0
fi
mkdir "$work/home"
PEMMO_HOME=$work/home QT_QPA_PLATFORM=xcb "$usr/bin/pemmo" >"$work/pet.log" 2>&1 &
pet=$!
for _ in $(seq 300); do
    grep -q "desk memory:" "$work/pet.log" && break
    kill -0 "$pet" 2>/dev/null || break
    sleep 0.1
done
grep -q "desk memory:" "$work/pet.log" || { cat "$work/pet.log"; fail "the installed pet did not start"; }
kill -TERM "$pet"
status=0
wait "$pet" || status=$?
pet=
[ "$status" -eq 0 ] || { cat "$work/pet.log"; fail "the installed pet exited with $status"; }
! grep -q "no such asset" "$work/pet.log" || { cat "$work/pet.log"; fail "the installed pet missed assets"; }
echo "package_test: $(basename "$deb") installs and runs"
