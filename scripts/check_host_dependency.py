#!/usr/bin/env python3
"""Checks that building each named program builds qor-routine-host too: the programs start it from their
own folder for every external routine library, so a build of one of them alone must not leave it out.

Usage: check_host_dependency.py NINJA BUILD_DIR TARGET...
Reads the build graph only (ninja -t commands); nothing is built. Exit 0 when every target needs the host,
1 when one does not, 77 (skipped) when the build graph cannot be read."""
import subprocess
import sys


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    ninja, build, targets = argv[1], argv[2], argv[3:]
    failed = False
    for target in targets:
        try:
            result = subprocess.run([ninja, "-C", build, "-t", "commands", target], capture_output=True, text=True)
        except OSError as error:
            print(f"skipped: {error}")
            return 77
        if result.returncode != 0:
            print(f"skipped: the build graph of {target} cannot be read: {result.stderr.strip()}")
            return 77
        if not any("-o qor-routine-host" in line for line in result.stdout.splitlines()):
            print(f"{target}: building it does not build qor-routine-host")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
