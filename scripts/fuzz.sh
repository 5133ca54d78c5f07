#!/bin/sh
# Fuzzes one reader of outside input from a random seed for as long as asked (the test run fuzzes from a
# fixed seed only). A failing input that it finds is copied into the target's corpus, tests/fuzz/corpus/,
# where every test run replays it: mend the reader, then commit the input with the mend.
# Usage: sh scripts/fuzz.sh TARGET [MINUTES]   (TARGET: a folder name of tests/fuzz/corpus; MINUTES: 10)
set -e
cd "$(dirname "$0")/.."
target=$1
minutes=${2:-10}
if [ -z "$target" ] || [ ! -d "tests/fuzz/corpus/$target" ]; then
  echo "usage: sh scripts/fuzz.sh TARGET [MINUTES], TARGET one of:"
  ls tests/fuzz/corpus
  exit 2
fi
./scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target"
work="build/fuzz/fuzz_random/$target"
mkdir -p "$work/inputs" "$work/found"
status=0
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
  "build/fuzz/fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=60 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$work/found/" "$work/inputs" "tests/fuzz/corpus/$target" || status=$?
found=0
for input in "$work"/found/*; do
  [ -f "$input" ] || continue
  cp "$input" "tests/fuzz/corpus/$target/"
  echo "found: tests/fuzz/corpus/$target/$(basename "$input")"
  found=1
done
if [ "$found" -eq 1 ]; then
  rm -f "$work"/found/*
  echo "Mend the reader; the test run replays these inputs from now on."
  exit 1
fi
exit "$status"
