#!/bin/sh
# Installs what is missing, builds the program and runs it: the window program when a display is
# available, otherwise the headless engine check (units, numbers and messages from the program's data).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/qorvant "$@"
fi
exec ./build/release/qor-core --data data "$@"
