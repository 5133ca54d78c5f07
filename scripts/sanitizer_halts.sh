#!/bin/sh
# Runs the sanitizer probe with one fault and passes only when the sanitizer reported it and stopped the
# program: a build whose sanitizers print and go on would let a fault pass its test.
# Usage: sanitizer_halts.sh PROBE KIND
out=$("$1" "$2" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "the probe ran on after its fault ($2): a sanitizer report does not stop the program"
  echo "$out"
  exit 1
fi
case "$out" in
  *"runtime error"*|*"AddressSanitizer"*) echo "stopped with status $status after the report"; exit 0 ;;
esac
echo "the probe failed with status $status without a sanitizer report:"
echo "$out"
exit 1
