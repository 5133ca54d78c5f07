#!/bin/sh
# Installs what is missing, builds everything and runs every test: the release build (engine and windows),
# the engine again under the address and undefined-behaviour sanitizers, and the clang fuzz build, whose
# every target replays its corpus and then fuzzes a fixed set of inputs (QT_QPA_PLATFORM=offscreen: no
# display). Build and test jobs follow the processors this command may use (taskset, cgroups).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
stage() {
  echo "== $1: $(date +%T)"
}
stage "release build"
cmake --preset release
cmake --build --preset release -j "$jobs"
stage "release tests"
ctest --preset release -j "$jobs"
stage "sanitize build"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
stage "sanitize tests"
ctest --preset sanitize -j "$jobs"
stage "fuzz build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
stage "fuzz runs"
QT_QPA_PLATFORM=offscreen ctest --preset fuzz -j "$jobs"
stage "done"
