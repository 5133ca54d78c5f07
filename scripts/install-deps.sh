#!/bin/sh
# Installs the Debian 12 packages that building and testing need (clang and its sanitizer and libFuzzer
# runtimes for the fuzz build); does nothing when they are present.
set -e
PKGS="cmake ninja-build g++ pkg-config python3 python3-numpy qt6-base-dev qt6-svg-dev libqt6svg6-dev libgl-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev libsuitesparse-dev xvfb xauth texlive-latex-base texlive-latex-recommended texlive-fonts-recommended poppler-utils clang libclang-rt-14-dev lld"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
