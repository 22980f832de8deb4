#!/usr/bin/env bash
# Builds the Debian packages once and checks them: lintian finds no error or warning in
# them, each holds what it should, and the programs run from a root unpacked as dpkg
# lays it out, finding their library, pictures and sounds there, never in the build
# tree. Then installs the pet as `make install` does and checks that `make uninstall`
# removes it.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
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

# `make package` leaves the manifest of `make install` alone.
manifest_before=$(cat "$build/install_manifest.txt" 2>/dev/null || echo none)
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack failed"
fi
[ "$(cat "$build/install_manifest.txt" 2>/dev/null || echo none)" = "$manifest_before" ] \
    || fail "cpack overwrote $build/install_manifest.txt"
deb() { ls "$work"/out/"$1"_*.deb 2>/dev/null || fail "no package $1"; }
pet_deb=$(deb pemmo)
server_deb=$(deb pemmo-server)
browser_deb=$(deb pemmo-browser-host)

# Errors fail the test; warnings are shown.
if ! lintian --fail-on error,warning "$pet_deb" "$server_deb" "$browser_deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log"
    fail "lintian finds errors or warnings"
fi
cat "$work/lintian.log"

holds() { # package, path...
    local listing
    listing=$(dpkg-deb -c "$1" | awk '{ print $6 }')
    for path in "${@:2}"; do
        grep -qx "\./$path" <<<"$listing" || fail "$(basename "$1") lacks /$path"
    done
}
lacks() { # package, pattern
    ! dpkg-deb -c "$1" | awk '{ print $6 }' | grep -q "$2" || fail "$(basename "$1") holds $2"
}
man=usr/share/man/man1
holds "$pet_deb" usr/bin/pemmo usr/bin/pemmo-widget usr/bin/pemmo-snapshot \
    $man/pemmo.1.gz $man/pemmo-widget.1.gz $man/pemmo-snapshot.1.gz \
    usr/share/doc/pemmo/copyright usr/share/doc/pemmo/changelog.gz \
    usr/share/metainfo/com.tarnwelly.pet.metainfo.xml usr/share/icons/hicolor/scalable/apps/pemmo.svg \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-desktop-calendar" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-calendar-files" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-keyring.so" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-gif.so" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-pulse.so" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-web-socket.so" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pemmo/pemmo-gnome-banners.so"
lacks "$pet_deb" 'pemmo-server\|pemmo-browser-host'
holds "$server_deb" usr/bin/pemmo-server $man/pemmo-server.1.gz usr/share/doc/pemmo-server/copyright
holds "$browser_deb" usr/bin/pemmo-browser-host $man/pemmo-browser-host.1.gz \
    usr/share/pemmo/extension/manifest.json usr/share/pemmo/extension/background.js \
    usr/lib/mozilla/native-messaging-hosts/com.tarnwelly.pet.shoo.json \
    etc/chromium/native-messaging-hosts/com.tarnwelly.pet.shoo.json

# Dependencies come from the libraries the programs link, plus the loaded Qt plugins.
depends=$(dpkg-deb -f "$pet_deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 qt6-qpa-plugins; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

for package in "$pet_deb" "$server_deb" "$browser_deb"; do
    dpkg -x "$package" "$work/root"
done
usr=$work/root/usr
unset PEMMO_ASSETS
export QT_QPA_PLATFORM=offscreen

for program in pemmo pemmo-snapshot pemmo-server pemmo-widget pemmo-browser-host; do
    [ -x "$usr/bin/$program" ] || fail "no $program in the packages"
    # Read whole: grep -q leaves at its match, and a help longer than one write of the
    # program's would end it by SIGPIPE, which pipefail takes for a failure.
    help=$("$usr/bin/$program" --help) || fail "$program --help fails"
    grep -q "usage: $program" <<<"$help" || fail "$program --help says no usage"
done
grep -q '"path": "/usr/bin/pemmo-browser-host"' "$work/root/etc/chromium/native-messaging-hosts/com.tarnwelly.pet.shoo.json" \
    || fail "the Chromium manifest does not name the packaged program"
desktop-file-validate "$usr"/share/applications/*.desktop || fail "a launcher entry is not valid"
appstreamcli validate --no-net "$usr/share/metainfo/com.tarnwelly.pet.metainfo.xml" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log"; fail "the AppStream metainfo is not valid"; }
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

# `make install` of the pet's part into a staging root that has a bin folder already,
# then `make uninstall` from its manifest (the component's, so the user's own install
# manifest stays): nothing of ours is left, nor any shared folder the install made, and
# the shared folder that was there before is.
mkdir -p "$work/stage/usr/local/bin"
DESTDIR=$work/stage "$source/tools/install" "$build" /usr/local --component pet >/dev/null
[ -x "$work/stage/usr/local/bin/pemmo" ] || fail "make install installed no pemmo"
DESTDIR=$work/stage "$source/tools/uninstall" "$build/install_manifest_pet.txt" >/dev/null
left=$(find "$work/stage" -type f -o -type l)
[ -z "$left" ] || fail "make uninstall left $left"
[ ! -e "$work/stage/usr/local/share/pemmo" ] && [ -z "$(find "$work/stage/usr/local/lib" -name pemmo 2>/dev/null)" ] \
    || fail "make uninstall left the folders of ours"
[ -d "$work/stage/usr/local/bin" ] || fail "make uninstall removed the shared bin folder that was there before"
made=$(find "$work/stage/usr/local" -mindepth 1 ! -path "$work/stage/usr/local/bin")
[ -z "$made" ] || fail "make uninstall left the empty folders the install made: $made"
[ ! -e "$build/install_manifest_pet_folders.txt" ] || fail "make uninstall left its note of the folders made"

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

# With meetings on, the pet reads the desktop's calendars as it starts, through the
# installed program, which says that there is no calendar server: no session bus here,
# so none is started for it.
mkdir "$work/meetings"
python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)")
db.execute("INSERT INTO prefs VALUES (?, ?, ?)", ("deskMeetings", "bool", 1))
db.commit()' "$work/meetings/host.sqlite"
PEMMO_HOME=$work/meetings DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus QT_QPA_PLATFORM=xcb \
    "$usr/bin/pemmo" >"$work/meetings.log" 2>&1 &
pet=$!
for _ in $(seq 300); do
    grep -q "no Evolution Data Server" "$work/meetings.log" && break
    kill -0 "$pet" 2>/dev/null || break
    sleep 0.1
done
grep -q "no Evolution Data Server" "$work/meetings.log" \
    || { cat "$work/meetings.log"; fail "the installed pet did not start its calendar program"; }
kill -TERM "$pet"
wait "$pet" || true
pet=
echo "package_test: $(basename "$pet_deb"), $(basename "$server_deb") and $(basename "$browser_deb") pass lintian, install and run"
