#!/bin/sh
# Runs a test program of the windows on a real X server (Xvfb, the xcb platform) instead of the offscreen
# one. Exits 77 (a skipped test for ctest) with a note when xvfb-run is not installed.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (Debian package xvfb)"
  exit 77
fi
program="$1"
shift
exec env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
