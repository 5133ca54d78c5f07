#!/bin/sh
# Fuzzes one target as the test run does: from an emptied work folder, so that the same seed and count
# try the same inputs every time (the corpus in the source tree is only read).
# Usage: fuzz_run.sh WORK PROGRAM CORPUS [libFuzzer options]
work=$1
program=$2
corpus=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
exec "$program" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work" "$corpus"
