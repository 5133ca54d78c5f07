#!/bin/sh
# Installs what is missing, builds everything and runs every test: the release build (engine and windows),
# the engine again under the address and undefined-behaviour sanitizers, and the clang fuzz build, whose
# every target replays its corpus and then fuzzes for 20 seconds (QT_QPA_PLATFORM=offscreen: no display).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
cmake --preset fuzz
cmake --build --preset fuzz
QT_QPA_PLATFORM=offscreen ctest --preset fuzz
