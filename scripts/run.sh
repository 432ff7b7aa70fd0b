#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target rokutama
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program inside a virtual screen (xvfb-run)."
  exec xvfb-run -a -s '-screen 0 1280x800x24' build/bin/rokutama
fi
exec build/bin/rokutama
