#!/bin/sh
# The installed program works for a user who cannot write where it is installed: installs the build to a
# prefix, makes the prefix read only, and as an unprivileged user (nobody) starts the window program
# without a screen and ends it through its command server, runs a macro file named on the command line
# and solves a problem with qor-solve; the prefix's USERLIB holds a library, whose start-up scan keeps the
# user's library list. Then the stored defaults (each settings dialog's Store), a stored constant and the
# library choices are written with the prefix's data folder as the program's, by the engine's own steps
# (test_commands, UserStateFiles.*, when it is built). Every run must succeed, the program must keep its lists
# and settings in the user's own configuration folder, and nothing may be written under the prefix.
# Usage: installed_read_only.sh BUILD_DIR. Exits 77 (skipped) when not run as root or without setpriv.
set -u
build=$(cd "$1" && pwd) || exit 1
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
  echo "skipped: needs root (to run as another user) and setpriv"
  exit 77
fi
if [ ! -x "$build/qorvant" ]; then
  echo "skipped: qorvant is not built"
  exit 77
fi
base=$(mktemp -d)
trap 'chmod -R u+w "$base" 2>/dev/null; rm -rf "$base"' EXIT
chmod 755 "$base"
prefix="$base/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
data="$prefix/share/qorvant/data"
# a library shipped with the installation: the start-up scan loads it and writes the user's list
mkdir -p "$data/USERLIB"
printf 'FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\n' > "$data/USERLIB/Twice.lib"
chmod -R a+rX "$prefix"
chmod -R a-w "$prefix"
home="$base/home"
work="$base/work"
runtime="$base/run"
mkdir -p "$home" "$work" "$runtime"
chown nobody "$home" "$work" "$runtime"
chmod 700 "$runtime"
printf 'x = 3\r\ny = x^2 + 1\r\n' > "$work/p.txt"
printf 'OPEN %s\r\nSOLVE\r\nSAVE %s\r\nSAVESOL %s\r\n' "$work/p.txt" "$work/p.qor" "$work/sol.txt" > "$work/m.qmf"
chown nobody "$work"/*
touch "$base/stamp"
sleep 1
# the programs run in a folder of the user's own (which never supplies their data folder)
cd "$work" || exit 1

as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$@"
}
status=0

# the window program: started with a problem, asked to solve, then ended through its command server
as_user "$prefix/bin/qorvant" "$work/p.txt" &
program=$!
answer=""
tries=0
while [ "$answer" != "CalcsDone" ] && [ $tries -lt 60 ]; do
  answer=$(as_user "$prefix/bin/qor-send" --timeout 10 SOLVE 2>/dev/null)
  [ "$answer" = "CalcsDone" ] || sleep 1
  tries=$((tries + 1))
done
if [ "$answer" != "CalcsDone" ]; then
  echo "the installed program did not answer: '$answer'"
  status=1
fi
as_user "$prefix/bin/qor-send" QUIT >/dev/null 2>&1
wait $program || { echo "the installed program ended with status $?"; status=1; }
if [ ! -d "$home/.config/qorvant" ]; then
  echo "the user's configuration folder for the lists was not made"
  status=1
fi
for list in QOR.FNL QOR.DIR LibraryManager.txt; do
  [ -f "$home/.config/qorvant/$list" ] || { echo "the user's $list was not written"; status=1; }
done
grep -q "TWICE.LIB Y" "$home/.config/qorvant/LibraryManager.txt" 2>/dev/null ||
  { echo "the user's library list does not hold the shipped library"; status=1; }

# a macro file named on the command line
if ! as_user "$prefix/bin/qorvant" "$work/m.qmf"; then
  echo "the macro run failed:"
  cat "$work/QORMacro.log" 2>/dev/null
  status=1
fi
grep -q "y=10" "$work/sol.txt" 2>/dev/null || { echo "the macro did not write the solution"; status=1; }

# the command-line solver
as_user "$prefix/bin/qor-solve" "$work/p.txt" | grep -q "y = 10" || { echo "qor-solve failed"; status=1; }

# defaults, constants and library choices stored with the installed data folder as the program's
if [ -x "$build/test_commands" ]; then
  if ! as_user QOR_TEST_DATA_FOLDER="$data" TMPDIR="$work" "$build/test_commands" --gtest_filter='UserStateFiles.*' \
      >"$work/stored.log" 2>&1; then
    echo "storing defaults, constants and library choices failed:"
    cat "$work/stored.log"
    status=1
  fi
else
  echo "note: test_commands is not built; the stored defaults, constants and library choices are not checked"
fi

written=$(find "$prefix" -newer "$base/stamp" 2>/dev/null)
if [ -n "$written" ]; then
  echo "written under the installation prefix:"
  echo "$written"
  status=1
fi
[ $status -eq 0 ] && echo "the read-only installation works for an unprivileged user"
exit $status
