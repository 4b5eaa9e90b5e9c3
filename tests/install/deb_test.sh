#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it from this build, dpkg
# installs it into a throw-away root and removes it again without a trace, and
# lintian finds no errors in it.
#   deb_test.sh BUILD_DIR
set -euo pipefail

BUILD_DIR="$(cd "${1:?build folder}" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varnick-deb.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }

cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
shopt -s nullglob
debs=("$WORK"/pkg/varnick_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] || { ls "$WORK/pkg" >&2; echo "FAIL: no single varnick_<version>_amd64.deb" >&2; exit 1; }
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
[ "$(basename "$deb")" = "varnick_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"

# The control fields a user and apt see; the libraries come from the binaries.
[ "$(dpkg-deb -f "$deb" Package)" = varnick ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "no Section"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no Description"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libc6 libstdc++6 libqt6widgets6 qt6-qpa-plugins; do
  [[ ",$depends" == *[,\ ]"$needed"[\ ,\(]* || ",$depends," == *[,\ ]"$needed," ]] ||
    fail "Depends lacks $needed: $depends"
done

# Install into a root of its own. Its dependencies are not in that root,
# hence --force-depends; there are no maintainer scripts to run.
root="$WORK/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root=(dpkg --root="$root" --force-not-root --force-depends --log=/dev/null)
"${dpkg_root[@]}" -i "$deb" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "dpkg -i"; }
for file in usr/bin/varnick usr/bin/varnick-cli usr/share/applications/varnick.desktop \
            usr/share/icons/hicolor/256x256/apps/varnick.png usr/share/mime/packages/varnick.xml \
            usr/share/metainfo/io.github.varnick.Varnick.metainfo.xml usr/share/thumbnailers/varnick.thumbnailer \
            usr/share/man/man1/varnick.1.gz usr/share/man/man1/varnick-cli.1.gz \
            usr/share/bash-completion/completions/varnick-cli usr/share/doc/varnick/copyright; do
  [ -f "$root/$file" ] || fail "not installed: /$file"
done
[ "$("${dpkg_root[@]}" -s varnick 2>/dev/null | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "dpkg does not list varnick as installed"
# The packaged program runs (its libraries are the machine's own).
"$root/usr/bin/varnick-cli" --version | grep -qx "varnick-cli $version" || fail "the packaged varnick-cli --version"

"${dpkg_root[@]}" --purge varnick >"$WORK/remove.log" 2>&1 || { cat "$WORK/remove.log" >&2; fail "dpkg --purge"; }
left="$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/*')"
[ -z "$left" ] || fail "left behind after removal: $left"
[ -z "$("${dpkg_root[@]}" -l 2>/dev/null | grep '^.i *varnick ' || true)" ] || fail "dpkg still lists varnick"

# lintian: warnings are allowed, errors are not.
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1 || lintian_status=$?
cat "$WORK/lintian.log"
[ "$lintian_status" -le 1 ] || fail "lintian could not check the package (exit $lintian_status)"
if [ "$lintian_status" -eq 1 ] || grep -q '^E: ' "$WORK/lintian.log"; then fail "lintian reports errors"; fi

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failures" >&2; exit 1; }
echo "deb: $(basename "$deb") installs, removes cleanly, no lintian errors"
