#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarvix (under Xvfb when there is no display) in the
# directory the command was run from, where its dialogs start and its files go; Tarvix finds its
# help file beside itself.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/deps.sh"
# The program and its help file only; the tests and benchmarks are the test command's.
TARGETS="tarvix_app tarvix_help" bash "$ROOT/scripts/build.sh"
BIN=${BUILD_DIR:-$ROOT/build}/app/tarvix
# Outside a desktop session (a bare machine, sudo) there is no runtime directory; Qt wants one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" "$@"
fi
exec "$BIN" "$@"
