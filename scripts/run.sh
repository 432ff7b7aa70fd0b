#!/usr/bin/env bash
# scripts/run.sh [FILE]
# Installs what building and running need, builds the program in build-run/ and starts it from a
# folder of its own outside the build (ROKUTAMA_RUN_DIR, by default
# ~/.local/share/rokutama-dev), so that its parafile, with the shop and model names, survives
# rebuilds, `rm -rf build*` and fresh clones.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
# Benchmarks off: Google Benchmark is a test package.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROKUTAMA_BENCH=OFF >/dev/null
cmake --build build-run --target rokutama

dir=${ROKUTAMA_RUN_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/rokutama-dev}
mkdir -p "$dir"
install -m 755 build-run/bin/rokutama "$dir/rokutama"
# The windows that show the year: a module the program loads from beside itself.
install -m 644 build-run/bin/rokutama-analysis.so "$dir/rokutama-analysis.so"
# The names an earlier run.sh kept inside build/ come along once.
if [ ! -e "$dir/parafile" ] && [ -f build/bin/parafile ]; then
  cp build/bin/parafile "$dir/parafile"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program inside a virtual screen (xvfb-run)."
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$dir/rokutama" "$@"
fi
exec "$dir/rokutama" "$@"
