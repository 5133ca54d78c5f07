#!/usr/bin/env python3
"""The grids of solver_scaling.py through qor-solve under callgrind: instructions, not seconds.

A loaded machine moves timed figures (grid_paired.py) by tens of percent from run to run; the count of
instructions a run executes does not move. For each grid this prints the instructions of the whole
process and of its main stages (inclusive: a stage counts what it calls), for one build of qor-solve or,
given a second, for both side by side with the change.

Callgrind runs long-double arithmetic in double precision, so the Newton iteration can take another
path than it takes natively (the printed values differ from a native run). The two builds are compared
on the same footing; the script says whether their outputs under callgrind are the same, which they are
when a change leaves the arithmetic alone.

Usage: bench/grid_instructions.py QOR_SOLVE [QOR_SOLVE_BEFORE] [--only grid2d_100 grid3d_21]
       [--stage NAME ...]

Needs valgrind (callgrind and callgrind_annotate); the grids need nothing else.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import solver_scaling  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")

# Stages by the start of their function's qualified name; each is matched once, by its largest entry.
STAGES = [
    "qor::CompileProgram(",
    "qor::BlockEquationSets(",
    "qor::TBlockSolve::TBlockSolve(",
    "qor::BuildJacobian(",
    "qor::EvaluateBlockResiduals(",
    "qor::TSparseLU::Analyse(",
    "qor::TSparseLU::Factorise(",
    "qor::TSparseLU::Solve(",
    "qor::TSparseLU::InverseNormBound(",
    "qor::SolveProgramUnit(",
]

LINE = re.compile(r"^\s*([\d,]+)\s+\([\s\d.%]+\)\s+(?:[^:\s]*:)?(.*?)\s+\[")


def profile(exe, path, folder, tag):
    """Total instructions, inclusive counts by function name, and the output of one run under callgrind."""
    out = os.path.join(folder, tag + ".callgrind")
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, exe, "--data", DATA, path],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("%s failed under callgrind: %s" % (exe, run.stderr.strip()[-400:]))
    total = None
    for line in run.stderr.splitlines():
        m = re.search(r"I\s+refs:\s+([\d,]+)", line)
        if m:
            total = int(m.group(1).replace(",", ""))
    annotate = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                              capture_output=True, text=True, check=True).stdout
    counts = {}
    for line in annotate.splitlines():
        m = LINE.match(line)
        if m:
            name = m.group(2)
            value = int(m.group(1).replace(",", ""))
            counts[name] = max(value, counts.get(name, 0))
    return total, counts, run.stdout


def stage_count(counts, stage):
    matches = [v for name, v in counts.items() if name.startswith(stage)]
    return max(matches) if matches else None


def millions(value):
    return "-" if value is None else "%.1f" % (value / 1e6)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qor_solve")
    parser.add_argument("before", nargs="?")
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--stage", nargs="*", help="function names (qualified, up to the parenthesis) to count")
    args = parser.parse_args()
    stages = args.stage or STAGES
    grids = [("grid2d_100", solver_scaling.grid2d_text(100)), ("grid3d_21", solver_scaling.grid3d_text(21))]
    grids = [g for g in grids if not args.only or g[0] in args.only]
    builds = [("after", args.qor_solve)] + ([("before", args.before)] if args.before else [])
    with tempfile.TemporaryDirectory() as folder:
        for name, text in grids:
            path = os.path.join(folder, name + ".eqn")
            with open(path, "w") as f:
                f.write(text)
            results = {tag: profile(exe, path, folder, name + "-" + tag) for tag, exe in builds}
            print("%s: millions of instructions" % name)
            if args.before:
                print("  %-36s %12s %12s %9s" % ("stage", "before", "after", "change"))
            rows = [("whole process", results["after"][0], results["before"][0] if args.before else None)]
            for stage in stages:
                rows.append((stage.rstrip("("), stage_count(results["after"][1], stage),
                             stage_count(results["before"][1], stage) if args.before else None))
            for label, after, before in rows:
                if args.before:
                    change = "-" if not before or after is None else "%+.1f%%" % (100.0 * (after - before) / before)
                    print("  %-36s %12s %12s %9s" % (label, millions(before), millions(after), change))
                else:
                    print("  %-36s %12s" % (label, millions(after)))
            if args.before:
                same = results["after"][2] == results["before"][2]
                print("  outputs under callgrind: %s" % ("the same" if same else "DIFFERENT"))


if __name__ == "__main__":
    main()
