#!/bin/sh
# Installs what is missing, builds everything and runs every test: the release build (engine and windows)
# and the engine again under the address and undefined-behaviour sanitizers.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
