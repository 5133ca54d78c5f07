#!/bin/sh
# Installs what is missing, builds the program and starts it with an example problem open. On a machine
# without a display it says so and runs the main job without windows: the data check, then every example
# problem compiled and solved.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec ./build/release/qorvant examples/nonlinear_pair.eqn
fi
echo "No display: the examples are solved without windows."
./build/release/qor-core --data data
for problem in examples/*.eqn; do
  echo "== $problem"
  ./build/release/qor-solve --data data "$problem"
done
