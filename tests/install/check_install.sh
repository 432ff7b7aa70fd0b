#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_FOLDER PREFIX VERSION
# Installs the build into PREFIX (emptied first), checks that every file a desktop needs is
# there and that the installed program starts from its installed path.
set -euo pipefail
cmake=$1
build=$2
prefix=$3
version=$4

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/rokutama
  lib/rokutama/rokutama-analysis.so
  share/applications/jp.rokutama.Rokutama.desktop
  share/metainfo/jp.rokutama.Rokutama.metainfo.xml
  share/mime/packages/rokutama.xml
  share/icons/hicolor/scalable/apps/rokutama.svg
  share/man/man1/rokutama.1.gz
  share/doc/rokutama/copyright
  share/doc/rokutama/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/rokutama.png")
done

missing=0
for f in "${expected[@]}"; do
  if [ ! -s "$prefix/$f" ]; then
    echo "missing: $f"
    missing=1
  fi
done
[ -x "$prefix/bin/rokutama" ] || { echo "not executable: bin/rokutama"; missing=1; }
# Nothing besides: no test, benchmark or library of the build is installed.
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort |
  comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
if [ -n "$extra" ]; then
  echo "installed but not expected:"
  echo "$extra"
  missing=1
fi
# Each PNG has the size its folder says.
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/rokutama.png"
  [ -s "$png" ] || continue
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$got" = "${size}x${size}" ] || { echo "rokutama.png in ${size}x${size} is $got"; missing=1; }
done
[ "$missing" -eq 0 ] || exit 1

# The installed program answers --version without a display, with the project's version.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/rokutama" --version)
case $out in
*"$version"*) ;;
*) echo "--version said: $out (expected $version)"; exit 1 ;;
esac
echo "installed into $prefix: ${#expected[@]} files, $out"
