#!/bin/sh
# Solves every example problem without windows with the programs of a build folder (default
# build/release): the data check, then each examples/*.eqn with the options it needs. The problems run in
# a scratch copy of examples/, so the files they write ($EXPORT) stay out of the source tree. Every
# example is run; the status is 1 when any of them failed.
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$(cd "${1:-build/release}" && pwd)" || exit 1
work="$(mktemp -d)" || exit 1
trap 'rm -rf "$work"' EXIT
cp -R examples "$work/"
"$build/qor-core" --data "$root/data" || exit 1
cd "$work" || exit 1
status=0
for problem in examples/*.eqn; do
  # The examples that are solved with options rather than by a plain solve.
  case "$(basename "$problem")" in
    pipe_diameter_design.eqn) set -- --min=cost --vary=D:0.05:0.5:0.2 ;;
    pipes_in_series.eqn) set -- --library "$build/external_libraries/COLEBROOK.dlf" ;;
    pump_curve.eqn) set -- --table examples/pump_curve_table.txt ;;
    *) set -- ;;
  esac
  echo "== $problem $*"
  if ! "$build/qor-solve" --data "$root/data" "$@" "$problem"; then
    echo "== $problem failed"
    status=1
  fi
done
exit $status
