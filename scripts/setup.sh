#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, but only those missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev
  fonts-noto-cjk
  fonts-vlgothic   # a second Japanese font: the window tests run again under it (tests/fonts)
  clang-14 libclang-rt-14-dev
  xvfb xauth
  libbenchmark-dev
)
# What bench/compare needs besides.
[ "${ROKUTAMA_WITH_BENCH:-0}" = 1 ] && packages+=(hyperfine time)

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
