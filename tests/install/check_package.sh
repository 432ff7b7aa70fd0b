#!/usr/bin/env bash
# check_package.sh CPACK BUILD_FOLDER OUT_FOLDER VERSION
# Builds the Debian package into OUT_FOLDER (emptied first) and checks its files and the
# dependencies it declares, and runs lintian on it: no error and no warning may be said.
# Exit 77 when the Debian packaging tools or lintian are not installed; under CI (CI=true) a
# missing tool is a failure, so that a check cannot be skipped there unnoticed.
set -euo pipefail
cpack=$1
build=$2
out=$3
version=$4
for tool in dpkg-deb dpkg-shlibdeps file lintian; do
  command -v "$tool" >/dev/null && continue
  echo "$tool is not installed (scripts/setup.sh test installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
done

rm -rf "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 ||
  { cat "$out.log"; exit 1; }
deb=$out/rokutama_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $deb"; ls "$out"; exit 1; }

failed=0
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/rokutama ./usr/lib/rokutama/rokutama-analysis.so ./usr/share/applications/jp.rokutama.Rokutama.desktop \
  ./usr/share/metainfo/jp.rokutama.Rokutama.metainfo.xml ./usr/share/mime/packages/rokutama.xml \
  ./usr/share/icons/hicolor/48x48/apps/rokutama.png ./usr/share/icons/hicolor/scalable/apps/rokutama.svg \
  ./usr/share/man/man1/rokutama.1.gz ./usr/share/doc/rokutama/copyright ./usr/share/doc/rokutama/changelog.gz; do
  grep -qxF "$f" <<<"$files" || { echo "not in the package: $f"; failed=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n \
  "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic"; do
  grep -qF "$d" <<<"$depends" || { echo "Depends lacks $d: $depends"; failed=1; }
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "version is not $version"; failed=1; }
# No maintainer scripts: the package needs none (CPack would add ldconfig calls).
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vxE 'control|md5sums|' || true)
[ -z "$scripts" ] || { echo "maintainer scripts in the package: $scripts"; failed=1; }
# The changelog's newest entry is this version.
top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/rokutama/changelog.gz | gzip -dc | head -1)
case $top in
"rokutama ($version) "*) ;;
*) echo "the changelog begins with \"$top\", not version $version"; failed=1 ;;
esac
# lintian exits 0 on warnings: its report must be empty of errors and warnings. Its notes
# (I:, the hardening and .comment of a build without the distribution's flags) are not asked for.
report=$(lintian --fail-on none "$deb" 2>&1 | grep -v '^running with root privileges' || true)
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "lintian:"
  echo "$report"
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "$deb: $(grep -c . <<<"$files") entries; Depends: $depends"
