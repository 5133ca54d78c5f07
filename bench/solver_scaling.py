#!/usr/bin/env python3
"""Large problems through qor-solve, side by side with a vectorised sparse Newton in scipy.

Problems (the same equations for both):
  grid2d   n x n interior nodes of a radiating plate, 5-point stencil, one block:
           4 T[i,j] - (neighbours) + c (T[i,j]^4 - 300^4) = q, boundary 400 on one edge and 300 elsewhere
  grid3d   n x n x n nodes, 7-point stencil, the same radiation term, one block
  chain    x[1] = 1, x[k] = 0.5 x[k-1] + 1 (n one-unknown equations), written forward or reversed

For each, qor-solve is timed on the text (compile + solve, best of --repeat runs), then with --check
(compile only); the start of the program is timed on a one-line text and subtracted from both. The
scipy Newton starts from the same guesses (1), uses the analytic sparse Jacobian and SuperLU, and
stops on the same relative residual (1E-6, the program's default). The largest relative difference of
the values is reported.

Usage: solver_scaling.py QOR_SOLVE [--repeat N] [--only NAME ...] [--compile-only] [--cpu]
scipy is needed by this script only (Debian's python3-scipy; run it with /usr/bin/python3).
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

C = 2e-9
Q = 5.0
CPU_TIME = False


def grid2d_text(n):
    lines = []
    for i in range(1, n + 1):
        for j in range(1, n + 1):
            def nb(a, b, boundary):
                if 1 <= a <= n and 1 <= b <= n:
                    return "T[%d,%d]" % (a, b)
                return repr(boundary)
            t = "T[%d,%d]" % (i, j)
            lines.append("4*%s - %s - %s - %s - %s + %g*(%s^4 - 8.1E9) = %g" % (
                t, nb(i - 1, j, 400), nb(i + 1, j, 300), nb(i, j - 1, 300), nb(i, j + 1, 300), C, t, Q))
    return "\r\n".join(lines) + "\r\n"


def grid3d_text(n):
    lines = []
    for i in range(1, n + 1):
        for j in range(1, n + 1):
            for k in range(1, n + 1):
                def nb(a, b, c, boundary):
                    if 1 <= a <= n and 1 <= b <= n and 1 <= c <= n:
                        return "T[%d,%d,%d]" % (a, b, c)
                    return repr(boundary)
                t = "T[%d,%d,%d]" % (i, j, k)
                lines.append("6*%s - %s - %s - %s - %s - %s - %s + %g*(%s^4 - 8.1E9) = %g" % (
                    t, nb(i - 1, j, k, 400), nb(i + 1, j, k, 300), nb(i, j - 1, k, 300), nb(i, j + 1, k, 300),
                    nb(i, j, k - 1, 300), nb(i, j, k + 1, 300), C, t, Q))
    return "\r\n".join(lines) + "\r\n"


def chain_text(n, reverse):
    lines = ["x[1] = 1"] + ["x[%d] = 0.5*x[%d] + 1" % (k, k - 1) for k in range(2, n + 1)]
    if reverse:
        lines.reverse()
    return "\r\n".join(lines) + "\r\n"


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_qor(exe, path, check, repeat):
    """Best of repeat runs; with CPU_TIME set, processor seconds instead of wall-clock seconds."""
    best = None
    out = ""
    for _ in range(repeat):
        args = [exe] + (["--check"] if check else []) + [path]
        start = child_cpu() if CPU_TIME else time.perf_counter()
        proc = subprocess.run(args, capture_output=True, text=True)
        elapsed = (child_cpu() if CPU_TIME else time.perf_counter()) - start
        if proc.returncode != 0:
            raise RuntimeError("qor-solve failed on %s: %s" % (path, proc.stderr.strip()[:400]))
        out = proc.stdout
        best = elapsed if best is None else min(best, elapsed)
    return best, out


def parse_values(out):
    values = {}
    for line in out.splitlines():
        if " = " in line:
            name, value = line.split(" = ", 1)
            try:
                values[name.strip()] = float(value)
            except ValueError:
                pass
    return values


def scipy_grid(shape, repeat):
    import numpy as np
    import scipy.sparse as sp
    import scipy.sparse.linalg as spla

    dims = len(shape)
    n = shape[0]
    size = n ** dims
    idx = np.arange(size).reshape(shape)
    diag = 2.0 * dims
    rows, cols = [], []
    b = np.full(size, Q)
    for axis in range(dims):
        for shift, boundary_low in ((-1, True), (1, False)):
            src = idx
            dst = np.roll(idx, -shift, axis=axis)
            valid = np.ones(shape, dtype=bool)
            sl = [slice(None)] * dims
            sl[axis] = 0 if shift == -1 else n - 1
            valid[tuple(sl)] = False
            rows.append(src[valid])
            cols.append(dst[valid])
            # Boundary neighbours are constants moved to the right-hand side.
            boundary = 400.0 if (axis == 0 and shift == -1) else 300.0
            bmask = ~valid
            b[src[bmask]] += boundary
    rows = np.concatenate(rows)
    cols = np.concatenate(cols)
    A = sp.csr_matrix((-np.ones(len(rows)), (rows, cols)), shape=(size, size)) + sp.identity(size, format="csr") * diag

    def solve():
        T = np.ones(size)
        iterations = 0
        while True:
            iterations += 1
            F = A @ T + C * (T ** 4 - 8.1e9) - b
            J = A + sp.diags(4 * C * T ** 3, format="csr")
            dT = spla.spsolve(J.tocsc(), F)
            T = T - dT
            F = A @ T + C * (T ** 4 - 8.1e9) - b
            rel = np.abs(F) / np.maximum(np.abs(b), 1e-30)
            if rel.max() < 1e-6 or iterations > 250:
                return T, iterations

    best = None
    clock = time.process_time if CPU_TIME else time.perf_counter
    for _ in range(repeat):
        start = clock()
        T, iterations = solve()
        elapsed = clock() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, T, iterations


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qor_solve")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--compile-only", action="store_true", help="time the compile (--check) alone")
    parser.add_argument("--cpu", action="store_true", help="processor seconds instead of wall-clock seconds "
                        "(for a shared, busy machine)")
    args = parser.parse_args()
    global CPU_TIME
    CPU_TIME = args.cpu
    problems = [
        ("grid2d_100", grid2d_text(100), (100, 100)),
        ("grid3d_21", grid3d_text(21), (21, 21, 21)),
        ("chain_forward_10000", chain_text(10000, False), None),
        ("chain_reversed_10000", chain_text(10000, True), None),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        empty = os.path.join(tmp, "start.eqn")
        with open(empty, "w") as f:
            f.write("x = 1\r\n")
        start_time, _ = run_qor(args.qor_solve, empty, False, max(args.repeat, 3))
        print("program start (subtracted below): %.3f s%s" % (start_time, " (processor time)" if CPU_TIME else ""))
        print("%-22s %12s %12s %12s %10s %8s %12s" % ("problem", "qor total s", "compile s", "solve s",
                                                      "scipy s", "ratio", "max rel diff"))
        for name, text, shape in problems:
            if args.only and name not in args.only:
                continue
            path = os.path.join(tmp, name + ".eqn")
            with open(path, "w") as f:
                f.write(text)
            compile_only, _ = run_qor(args.qor_solve, path, True, args.repeat)
            if args.compile_only:
                print("%-22s %12s %12.3f" % (name, "-", compile_only - start_time))
                continue
            total, out = run_qor(args.qor_solve, path, False, args.repeat)
            total -= start_time
            compile_only -= start_time
            values = parse_values(out)
            scipy_s, ratio, diff = float("nan"), float("nan"), float("nan")
            if shape is not None:
                try:
                    scipy_s, T, _ = scipy_grid(shape, args.repeat)
                    diff = 0.0
                    for flat, value in enumerate(T):
                        key = "T[" + ",".join(str(c + 1) for c in __import__("numpy").unravel_index(flat, shape)) + "]"
                        if key in values:
                            diff = max(diff, abs(values[key] - value) / abs(value))
                    ratio = total / scipy_s
                except ImportError:
                    pass
            print("%-22s %12.3f %12.3f %12.3f %10.3f %8.2f %12.2e" % (name, total, compile_only, total - compile_only,
                                                                     scipy_s, ratio, diff))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
