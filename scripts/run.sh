#!/bin/sh
# Installs what is missing, builds the program and runs its main job: the data check, then every example
# problem compiled and solved (the windows are not built out yet; build/release/qorvant opens the frame).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
./build/release/qor-core --data data
for problem in examples/*.eqn; do
  echo "== $problem"
  ./build/release/qor-solve --data data "$problem"
done
