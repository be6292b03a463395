#!/usr/bin/env bash
# The Debian package: cpack -G DEB on the build folder (into a scratch folder),
# then the package's fields, its layout once unpacked (dpkg-deb -x), and the
# desktop entries and AppStream metainfo it carries (validated).
#
#   deb_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    exit 1
}
debs=("$scratch"/pebblewick_*.deb)
[ -f "${debs[0]}" ] || { echo "no pebblewick_*.deb made"; ls "$scratch"; exit 1; }
deb="${debs[0]}"

failed=0
fail() { echo "FAILED: $*"; failed=1; }

[ "$(dpkg-deb -f "$deb" Package)" = pebblewick ] || fail "package name"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libc6 libsdl1.2 libqt6widgets6 libopenmpt0 libmpg123-0 zlib1g; do
    case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib" ;; esac
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expected=(
    usr/bin/Pebblewick usr/bin/mapeditor usr/bin/Boxpress usr/bin/mapcheck usr/bin/mkpack usr/bin/mapgen
    usr/share/pebblewick/Pebblewick.vev4 usr/share/pebblewick/Main.pw usr/share/pebblewick/Hard.pw
    usr/share/applications/org.pebblewick.Pebblewick.desktop
    usr/share/applications/org.pebblewick.MapEditor.desktop
    usr/share/mime/packages/pebblewick.xml
    usr/share/metainfo/org.pebblewick.Pebblewick.metainfo.xml
    usr/share/man/man6/Pebblewick.6 usr/share/man/man6/mapeditor.6
    usr/share/man/man1/Boxpress.1 usr/share/man/man1/mapcheck.1 usr/share/man/man1/mkpack.1 usr/share/man/man1/mapgen.1
)
for size in 16 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/pebblewick.png"
               "usr/share/icons/hicolor/${size}x${size}/apps/pebblewick-mapeditor.png")
done
for f in "${expected[@]}"; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
for p in Pebblewick mapeditor Boxpress mapcheck mkpack mapgen; do
    [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is not executable"
done
# Icons are PNG pictures of the size their folder names.
for size in 16 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/pebblewick.png"
    [ -f "$icon" ] || continue
    dims="$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')"
    [ "$dims" = "${size}x${size}" ] || fail "$icon is $dims"
done
# Nothing else than the layout above (the programs' own folders stay clean).
unexpected="$(cd "$root" && find . -type f | sed 's|^\./||' | grep -v -E '^usr/(bin|share/(pebblewick|applications|mime/packages|metainfo|man/man[16]|icons/hicolor/[0-9]+x[0-9]+/apps))/[^/]+$' || true)"
[ -z "$unexpected" ] || fail "files outside the layout: $unexpected"

desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
grep -q 'MimeType=application/x-pebblewick-pack;' "$root/usr/share/applications/org.pebblewick.MapEditor.desktop" ||
    fail "the editor declares no MIME type for map packs"
grep -q '<glob pattern="\*.pw"/>' "$root/usr/share/mime/packages/pebblewick.xml" || fail "no *.pw glob"

if [ "$failed" -ne 0 ]; then
    echo "contents:"
    (cd "$root" && find . -type f | sort)
    exit 1
fi
echo "ok: $(basename "$deb")"
