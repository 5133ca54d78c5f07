#!/usr/bin/env python3
"""What the qorvant program keeps per OPEN of a problem in a macro run.

Writes a small problem (ex.eqn) and two macro files of N1 and N2 lines "OPEN ex.eqn" into a temporary
folder, runs each as the program started with a macro file does (offscreen, no display needed) and
prints the largest resident set size each run reached (the kernel's figure for the child, ru_maxrss),
their difference and the difference per OPEN. Memory that each OPEN kept shows as a difference that
grows with the count; a flat program keeps the two figures within a few hundred KB.

    bench/open_memory.py build/release/qorvant [--counts 100 1500] [--problem FILE]
"""
import argparse
import os
import subprocess
import sys
import tempfile

DEFAULT_PROBLEM = """"a small problem of several equations"
T_1 = 300 [K]
P_1 = 200 [kPa]
R = 0.287 [kJ/kg-K]
v_1 = R*T_1/P_1
k = 1.4
T_2 = T_1*(P_2/P_1)^((k-1)/k)
P_2 = 800 [kPa]
w = R*(T_2 - T_1)/(k-1)
x^2 + y^2 = 25
x - y = 1
"""


def max_rss_kb(program, macro, folder):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_RUNTIME_DIR=os.path.join(folder, "run"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "out.txt"), "wb") as out:
        child = subprocess.Popen([program, macro], cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT)
        try:
            _, status, usage = os.wait4(child.pid, 0)
        except BaseException:
            child.kill()
            child.wait()
            raise
        child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{program} {macro} ended with status {child.returncode}")
    return usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--counts", type=int, nargs=2, default=[100, 1500])
    parser.add_argument("--problem", help="the problem each line opens (default: a small one written here)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    with tempfile.TemporaryDirectory() as folder:
        problem = os.path.join(folder, "ex.eqn")
        if args.problem:
            with open(args.problem, "rb") as src, open(problem, "wb") as dst:
                dst.write(src.read())
        else:
            with open(problem, "w", newline="\r\n") as out:
                out.write(DEFAULT_PROBLEM)
        figures = []
        for count in args.counts:
            macro = os.path.join(folder, f"open{count}.qmf")
            with open(macro, "w", newline="\r\n") as out:
                out.write("OPEN ex.eqn\n" * count)
            figures.append(max_rss_kb(program, macro, folder))
            print(f"{count:6d} OPENs: largest RSS {figures[-1] / 1024:.1f} MB")
        grown = figures[1] - figures[0]
        per = grown / max(1, args.counts[1] - args.counts[0])
        print(f"grown by {grown / 1024:.2f} MB, {per:.2f} KB per OPEN")


if __name__ == "__main__":
    main()
