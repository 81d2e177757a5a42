#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a tree from which the program starts, with the
# desktop's entry, MIME package and icons; started, the installed program registers itself for the
# user by its installed path.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -L "$prefix/bin/korvo" ] || fail "bin/korvo is not a link"
[ -x "$prefix/lib/korvo/korvo" ] || fail "lib/korvo/korvo missing"
[ -f "$prefix/lib/korvo/data/ZAvudUrereDad.vlb" ] || fail "the system shape library is not installed"
[ -f "$prefix/lib/korvo/data/desktop/korvo.desktop" ] || fail "the data folder is not installed"
desktop-file-validate "$prefix/share/applications/korvo.desktop" || fail "the installed entry is not valid"
[ -f "$prefix/share/mime/packages/korvo.xml" ] || fail "the MIME package is not installed"
for s in 16 22 24 32 48 64 128 256; do
  for icon in apps/korvo mimetypes/application-x-korvo-pld mimetypes/application-x-korvo-jgd mimetypes/application-x-korvo-ylb; do
    [ -s "$prefix/share/icons/hicolor/${s}x${s}/$icon.png" ] || fail "icon ${s}x${s}/$icon.png missing"
  done
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/korvo.svg" ] || fail "the scalable icon is missing"

home="$prefix/home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
cd "$prefix"
env QT_QPA_PLATFORM=offscreen KORVO_QUIT_AFTER_MS=300 KORVO_NO_AUTO_UPDATE_CHECK=1 \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" HOME="$home" \
    "$prefix/bin/korvo" || fail "the installed program did not start and exit cleanly"
grep -qx "Exec=$prefix/lib/korvo/korvo %F" "$home/data/applications/korvo.desktop" \
  || fail "the user's entry does not name the installed program"
echo "installed and started from $prefix"
