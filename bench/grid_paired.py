#!/usr/bin/env python3
"""The grids of solver_scaling.py against scipy's vectorised sparse Newton, paired: one command, one figure.

Each round solves the 100 x 100 grid and the 21^3 grid once with qor-solve (the whole process: start, compile,
solve, output) and once with scipy (the Newton iteration of solver_scaling.scipy_grid, in this process), one
after the other, so that a slow spell of the machine falls on both. The figure is processor time (user and
system) on one processor (--pin, default the last one), not wall time. Printed per grid: the medians, the range,
and the median of the rounds' ratios qor / scipy, with the load average before and after.

Usage: bench/grid_paired.py QOR_SOLVE [--rounds 7] [--pin CPU] [--only grid2d_100 grid3d_21]

Needs python3-scipy (Debian package); the program itself never does.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import solver_scaling  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")


def qor_seconds(exe, path):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([exe, "--data", DATA, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qor_solve")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--pin", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    os.sched_setaffinity(0, {args.pin})
    solver_scaling.CPU_TIME = True  # scipy_grid then times with time.process_time
    grids = [("grid2d_100", solver_scaling.grid2d_text(100), (100, 100)),
             ("grid3d_21", solver_scaling.grid3d_text(21), (21, 21, 21))]
    grids = [g for g in grids if not args.only or g[0] in args.only]
    print("load average before: %.2f %.2f %.2f; processor %d" % (os.getloadavg() + (args.pin,)))
    with tempfile.TemporaryDirectory() as folder:
        results = {name: ([], []) for name, _, _ in grids}
        paths = {}
        for name, text, _ in grids:
            paths[name] = os.path.join(folder, name + ".eqn")
            with open(paths[name], "w") as f:
                f.write(text)
        for _ in range(args.rounds):
            for name, _, shape in grids:
                qor, scipy = results[name]
                qor.append(qor_seconds(args.qor_solve, paths[name]))
                scipy.append(solver_scaling.scipy_grid(shape, 1)[0])
                time.sleep(0)
        print("%-12s %18s %18s %8s %14s" % ("grid", "qor-solve s", "scipy s", "ratio", "ratio range"))
        for name, _, _ in grids:
            qor, scipy = results[name]
            ratios = [q / s for q, s in zip(qor, scipy)]
            print("%-12s %7.3f (%.3f-%.3f) %7.3f (%.3f-%.3f) %8.2f %6.2f-%.2f" % (
                name, statistics.median(qor), min(qor), max(qor), statistics.median(scipy), min(scipy), max(scipy),
                statistics.median(ratios), min(ratios), max(ratios)))
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
