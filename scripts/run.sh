#!/bin/sh
# Installs what is missing, builds the program and starts it with an example problem open. On a machine
# without a display it says so and runs the main job without windows: the data check, then every example
# problem solved (scripts/run_examples.sh). Only the targets that are started are built (and the PDF
# manual, which Help > QOR Manual opens from beside the program).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  cmake --build --preset release --target qorvant qor_manual
  exec ./build/release/qorvant examples/nonlinear_pair.eqn
fi
echo "No display: the examples are solved without windows."
cmake --build --preset release --target qor-core qor-solve qor_example_colebrook
exec ./scripts/run_examples.sh build/release
