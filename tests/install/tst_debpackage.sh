#!/usr/bin/env bash
# Builds the .deb package from the install rules and checks what it holds.
set -euo pipefail
BUILD=$1
WORK=$(mktemp -d /tmp/vantoro-deb-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$WORK" && cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; fail "cpack"; }
deb=$(find "$WORK/out" -maxdepth 1 -name 'vantoro_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no vantoro_*.deb made"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/vantoro ./usr/libexec/vantoro/vantoro-sponsor ./usr/libexec/vantoro/vantoro-convert "./usr/share/vantoro/Pattern List.MDB" ./usr/share/applications/vantoro.desktop \
  ./usr/share/icons/hicolor/48x48/apps/vantoro.png; do
  grep -qF " $f" <<<"$contents" || fail "$f is not in the package"
done

[ "$(dpkg-deb -f "$deb" Package)" = vantoro ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6sql6-sqlite libqt6webenginecore6-bin espeak-ng-data fonts-liberation2; do
  grep -q "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done

# The database in the package is the one the build made.
dpkg-deb -x "$deb" "$WORK/root"
cmp -s "$WORK/root/usr/share/vantoro/Pattern List.MDB" "$BUILD/bin/Pattern List.MDB" || fail "packaged database differs"
echo "package: $(basename "$deb")"
