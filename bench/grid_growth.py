#!/usr/bin/env python3
"""How qor-solve's processor time grows with the size of the 2-D grid of solver_scaling.py.

Each round runs, one after the other, a one-line problem (the program's start), the 50 x 50 grid
(2,500 unknowns) and the 100 x 100 grid (10,000 unknowns), each as a whole process; the start is
subtracted from both grids. Interleaving the sizes round by round keeps a slow spell of the machine
from falling on one size only. Printed: the medians, the exponent p of time ~ unknowns^p from the
medians, and the median and range of the rounds' own exponents.

Usage: grid_growth.py QOR_SOLVE [--rounds N] [--pin CPU]
"""
import argparse
import math
import os
import resource
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import solver_scaling  # noqa: E402


def processor_seconds(exe, path):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([exe, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qor_solve")
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--pin", type=int, help="run on this processor only")
    args = parser.parse_args()
    if args.pin is not None:
        os.sched_setaffinity(0, {args.pin})
    with tempfile.TemporaryDirectory() as folder:
        files = {}
        for key, text in (("start", "x = 1\r\n"), (50, solver_scaling.grid2d_text(50)),
                          (100, solver_scaling.grid2d_text(100))):
            files[key] = os.path.join(folder, "%s.eqn" % key)
            with open(files[key], "w") as f:
                f.write(text)
        times = {key: [] for key in files}
        exponents = []
        for _ in range(args.rounds):
            row = {key: processor_seconds(args.qor_solve, path) for key, path in files.items()}
            for key in files:
                times[key].append(row[key])
            exponents.append(math.log((row[100] - row["start"]) / (row[50] - row["start"])) / math.log(4))
    med = {key: statistics.median(v) for key, v in times.items()}
    print("medians (s): start %.4f  50 x 50 %.4f  100 x 100 %.4f" % (med["start"], med[50], med[100]))
    print("exponent from the medians %.3f; rounds' exponents: median %.3f, range %.2f-%.2f" % (
        math.log((med[100] - med["start"]) / (med[50] - med["start"])) / math.log(4),
        statistics.median(exponents), min(exponents), max(exponents)))


if __name__ == "__main__":
    main()
