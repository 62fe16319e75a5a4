#!/usr/bin/env bash
# The package test: builds the Debian package from a built tree, unpacks it into a scratch
# root (never installing it) and starts the program there against a scratch home under the
# offscreen platform: its version, and a start-up that makes the shop's folder with a new
# database in the home's data folder, nothing in the program's folder.
#   scripts/package-test.sh BUILD_DIR
set -euo pipefail
build="$(realpath "${1:?build folder}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$scratch"/out/kestrelo_*.deb)"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

info="$(dpkg-deb -f "$deb" Package Depends)"
grep -q "libqt6widgets6" <<<"$info" || fail "Depends lacks the Qt libraries: $info"
grep -q "libqt6sql6-sqlite" <<<"$info" || fail "Depends lacks the SQLite driver: $info"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in opt/kestrelo/kestrelo opt/kestrelo/kestrelo-sheet opt/kestrelo/kestrelo-newdb \
         opt/kestrelo/kestrelo-installed opt/kestrelo/Kestrelo操作说明书.html opt/kestrelo/Kestrelo功能问答.txt \
         opt/kestrelo/数据导入模版/商品资料.xls usr/share/applications/kestrelo.desktop \
         usr/share/icons/hicolor/256x256/apps/kestrelo.png; do
    [ -e "$root/$f" ] || fail "missing $f"
done
[ "$(readlink "$root/usr/bin/kestrelo")" = /opt/kestrelo/kestrelo ] || fail "usr/bin/kestrelo"
ls "$root"/opt/kestrelo/操作说明书图片/*.png >/dev/null || fail "manual pictures"
[ ! -e "$root/opt/kestrelo/XKRData1.mdb" ] || fail "the package carries a database"
grep -q "^Name\[zh_CN\]=.*店铺" "$root/usr/share/applications/kestrelo.desktop" || fail "desktop entry name"
grep -q "^Comment\[zh_CN\]=" "$root/usr/share/applications/kestrelo.desktop" || fail "desktop entry comment"
grep -q "^Icon=kestrelo$" "$root/usr/share/applications/kestrelo.desktop" || fail "desktop entry icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/kestrelo.desktop"
fi

home="$scratch/home"
mkdir -p "$home"
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        timeout -s KILL 60 "$root/opt/kestrelo/kestrelo" "$@"
}
version="$(run --version)"
[ "$version" = "Kestrelo $(dpkg-deb -f "$deb" Version)" ] || fail "--version said: $version"
echo "$version"
folder="$(run --check 2>/dev/null)" || fail "start-up check"
[ "$folder" = "$home/.local/share/kestrelo" ] || fail "shop folder: $folder"
[ -f "$folder/XKRData1.mdb" ] || fail "no database in $folder"
[ -d "$folder/数据备份库" ] || fail "no backup folder"
[ -f "$folder/数据导入模版/商品资料.xls" ] || fail "no templates"
[ -f "$folder/Kestrelo操作说明书.html" ] || fail "no manual"
[ ! -e "$folder/kestrelo" ] && [ ! -e "$folder/kestrelo-installed" ] || fail "programs copied into $folder"
# The second start finds the same shop.
before="$(sha256sum "$folder/XKRData1.mdb")"
[ "$(run --check 2>/dev/null)" = "$folder" ] || fail "second start"
[ "$(sha256sum "$folder/XKRData1.mdb")" = "$before" ] || fail "the second start changed the database"
# The program's folder stays as the package made it.
[ -z "$(find "$root/opt/kestrelo" -newer "$deb" -print -quit)" ] || fail "something was written into /opt/kestrelo"
"$root/opt/kestrelo/kestrelo-newdb" "$scratch/new.mdb" >/dev/null || fail "kestrelo-newdb"
echo "package test passed"
