#!/usr/bin/env bash
# check_wmclass.sh PROGRAM_FOLDER DESKTOP_ENTRY
# Starts the program on a virtual X screen and checks that its main window's WM_CLASS is the
# launcher's StartupWMClass, by which a desktop puts the window under the launcher's icon.
# Exit 77 when Xvfb or xprop is not installed; under CI (CI=true) that is a failure.
set -euo pipefail
bin=$1
entry=$2
for tool in xvfb-run xprop xwininfo; do
  command -v "$tool" >/dev/null && continue
  echo "$tool is not installed (scripts/setup.sh test installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
done
want=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$want" ] || { echo "$entry has no StartupWMClass"; exit 1; }

# A copy of the program in a scratch folder, with a home of its own: it writes its parafile
# beside itself and its lock, settings and journal under the home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/home" "$scratch/run"
cp "$bin/rokutama" "$bin/rokutama-analysis.so" "$scratch/bin/"
chmod 700 "$scratch/run"

# Inside the virtual screen: start the program, wait for its window, say the WM_CLASS of each
# top-level window named ロクタマ, end the program.
cat >"$scratch/inside.sh" <<'INSIDE'
set -u
"$1" >"$2/program.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  for w in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    case $(xprop -id "$w" WM_NAME 2>/dev/null) in
    *'"ロクタマ"'*) xprop -id "$w" WM_CLASS; kill "$pid"; wait "$pid"; exit 0 ;;
    esac
  done
  sleep 0.1
done
kill "$pid"
echo "no window named ロクタマ appeared"
cat "$2/program.log"
exit 1
INSIDE
out=$(env -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
  XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache" \
  XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$scratch/inside.sh" "$scratch/bin/rokutama" "$scratch") ||
  { echo "$out"; exit 1; }
# WM_CLASS(STRING) = "instance", "class": a desktop matches StartupWMClass with the class.
got=$(sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p' <<<"$out")
[ "$got" = "$want" ] || { echo "the window's WM_CLASS is \"$got\", StartupWMClass is \"$want\""; echo "$out"; exit 1; }
echo "WM_CLASS class $got = StartupWMClass"
