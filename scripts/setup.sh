#!/usr/bin/env bash
# scripts/setup.sh [run|test]
# Installs the Debian packages that are missing: with `run` only what building and running the
# program need, with `test` (the default) also what the tests, fuzzers and benchmarks need.
set -euo pipefail
what=${1:-test}

# Building and running.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libqt6opengl6-dev   # only recommended by qt6-base-dev, but Qt Charts is found through it
  fonts-noto-cjk
)
case $what in
run)
  # A virtual screen, only where there is no display to show the window on.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    packages+=(xvfb xauth)
  fi
  ;;
test)
  packages+=(
    fonts-vlgothic   # a second Japanese font: the window tests run again under it (tests/fonts)
    qt6ct            # a platform theme: the window tests run again under it (tests/theme)
    clang-14 libclang-rt-14-dev   # the fuzzers
    libbenchmark-dev              # the benchmarks, built by the plain build
    xvfb xauth
    desktop-file-utils appstream man-db   # the validators of the launcher, metainfo, manual page
    dpkg-dev file lintian                 # cpack -G DEB (dpkg-shlibdeps) and its check
    x11-utils                             # xprop: the main window's WM_CLASS
    poppler-utils                         # pdftotext: the text of the printed report
  )
  # What bench/compare needs besides.
  [ "${ROKUTAMA_WITH_BENCH:-0}" = 1 ] && packages+=(hyperfine time)
  ;;
*)
  echo "usage: scripts/setup.sh [run|test]" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
