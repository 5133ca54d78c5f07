#!/bin/sh
# Fuzzes one target as the test run does: from an emptied work folder, so that the same seed and count
# try the same inputs every time, as far as the target takes the same paths (the corpus in the source tree is
# only read).
# Usage: fuzz_run.sh WORK PROGRAM CORPUS [libFuzzer options]
work=$1
program=$2
corpus=$3
shift 3
rm -rf "$work" "$work.input"
mkdir -p "$work"
# the folder the targets that read files write each input to, the same in every run
QOR_FUZZ_INPUT_DIR="$work.input"
export QOR_FUZZ_INPUT_DIR
# Without address randomization, and without the mutations taken from the values the target compares
# (-use_cmp=0): pointers are among those values, and where the target's other threads allocate at moments of
# their own they differ from run to run, so that one seed would try other inputs. scripts/fuzz.sh keeps them.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom="setarch $(uname -m) -R"
fi
exec $norandom "$program" -timeout=60 -rss_limit_mb=4096 -use_cmp=0 -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work" "$corpus"
