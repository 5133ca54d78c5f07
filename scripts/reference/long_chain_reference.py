#!/usr/bin/python3
"""Reference values of long discretised problems whose far rows have right sides below what the values
of their left sides can resolve (fins and chains relaxing to a constant), computed with mpmath at 40
digits.

Each case is a problem typed as Equations text and the values of some of its variables: the two-point
boundary problems T[i-1] - 2*T[i] + T[i+1] = f(T[i]) are solved by Newton steps on the tridiagonal system
(Thomas algorithm) until the step is below 1E-30; the implicit Euler chains by their recurrences; the
plate's rise above its edge temperature by scipy's sparse LU. The cases are
written to tests/data/long_chains/references.txt, which tests/solver/rounding_and_strings_test.cpp reads
and solves; the program and its tests never need mpmath. Run from the source tree:
  /usr/bin/python3 scripts/reference/long_chain_reference.py
(Debian packages python3-mpmath, python3-scipy).

Records, one per line, fields separated by tabs:
  CASE <name> <equations, lines joined by ";"> <name>=<value>[ <name>=<value>...]
"""
import os

import mpmath as mp

mp.mp.dps = 40


def boundary_chain(n, left, right, f, df, mirror_right=False):
    """T[0] = left; T[n+1] = right (or T[n+1] = T[n]); T[i-1] - 2 T[i] + T[i+1] = f(T[i]), i = 1..n."""
    left = mp.mpf(left)
    right = mp.mpf(right) if right is not None else None
    end = right if right is not None else left
    t = [left + (end - left) * (i + 1) / (n + 1) for i in range(n)]
    for _ in range(60):
        after = t[-1] if mirror_right else right
        full = [left] + t + [after]
        r = [full[i] - 2 * full[i + 1] + full[i + 2] - f(t[i]) for i in range(n)]
        a = [mp.mpf(1)] * n
        b = [-2 - df(t[i]) for i in range(n)]
        if mirror_right:
            b[-1] += 1
        c = [mp.mpf(1)] * n
        d = [-x for x in r]
        for i in range(1, n):
            w = a[i] / b[i - 1]
            b[i] -= w * c[i - 1]
            d[i] -= w * d[i - 1]
        x = [mp.mpf(0)] * n
        x[-1] = d[-1] / b[-1]
        for i in range(n - 2, -1, -1):
            x[i] = (d[i] - c[i] * x[i + 1]) / b[i]
        t = [t[i] + x[i] for i in range(n)]
        if max(abs(v) for v in x) < mp.mpf(10) ** -30:
            return t
    raise RuntimeError("no convergence")


def fin(n, base, tip, coefficient, ambient):
    c, ta = mp.mpf(coefficient), mp.mpf(ambient)
    return boundary_chain(n, base, tip, lambda t: c * (t ** 4 - ta ** 4), lambda t: 4 * c * t ** 3)


CASES = []

# The fin of 4,900 nodes.
t = fin(4900, 600, 300, "1e-12", 300)
CASES.append(("fin_4900", ["T[0] = 600", "T[4901] = 300", "DUPLICATE i = 1, 4900",
                           "  T[i-1] - 2*T[i] + T[i+1] = 1e-12*(T[i]^4 - 300^4)", "END", "T_mid = T[2450]"],
              [("T_mid", t[2449]), ("T[100]", t[99])]))

# The radiating fin of 48 nodes with an insulated tip.
c, ta = mp.mpf("3.7034324445378934e-09"), mp.mpf("299.3675340466848")
t = boundary_chain(48, "756.0703960215379", None, lambda x: c * (x ** 4 - ta ** 4), lambda x: 4 * c * x ** 3,
                   mirror_right=True)
CASES.append(("radiating_fin_48", ["DUPLICATE i = 1, 48",
                                   "  T[i-1] - 2*T[i] + T[i+1] = 3.7034324445378934e-09*(T[i]^4 - 299.3675340466848^4)",
                                   "END", "T[0] = 756.0703960215379", "T[49] = T[48]"],
              [("T[1]", t[0]), ("T[24]", t[23]), ("T[48]", t[47])]))

# A fin of 2,000 nodes radiating to 350 K.
t = fin(2000, 500, 350, "5e-13", 350)
CASES.append(("fin_2000", ["T[0] = 500", "T[2001] = 350", "DUPLICATE i = 1, 2000",
                           "  T[i-1] - 2*T[i] + T[i+1] = 5e-13*(T[i]^4 - 350^4)", "END", "T_q = T[200]"],
              [("T_q", t[199]), ("T[40]", t[39])]))

# Conduction with a source far below the rounding of the temperatures: a parabola 5.6E-9 high.
t = boundary_chain(1500, 300, 300, lambda x: mp.mpf("-2e-14"), lambda x: mp.mpf(0))
CASES.append(("tiny_source_1500", ["N = 1500", "T[0] = 300", "T[N+1] = 300", "DUPLICATE i = 1, N",
                                   "  T[i-1] - 2*T[i] + T[i+1] = -2e-14", "END", "T_mid = T[750]"],
              [("T_mid", t[749]), ("T[10]", t[9])]))

# A concentration relaxing to 1 over 3,000 cells.
t = boundary_chain(3000, 2, 1, lambda x: mp.mpf("0.01") * (x - 1), lambda x: mp.mpf("0.01"))
CASES.append(("relaxation_3000", ["c[0] = 2", "c[3001] = 1", "DUPLICATE i = 1, 3000",
                                  "  c[i-1] - 2*c[i] + c[i+1] = 0.01*(c[i] - 1)", "END", "c_q = c[100]"],
              [("c_q", t[99]), ("c[300]", t[299])]))

# Implicit Euler steps of a body cooling to 20: each equation has one unknown once the one before it is
# solved.
values = [mp.mpf(100)]
for k in range(1, 3001):
    values.append((values[-1] + mp.mpf("0.05") * 20) / mp.mpf("1.05"))
CASES.append(("implicit_cooling_3000", ["T[0] = 100", "DUPLICATE k = 1, 3000", "  T[k] - T[k-1] = -0.05*(T[k] - 20)",
                                        "END", "T_end = T[3000]"],
              [("T[603]", values[603]), ("T[1000]", values[1000])]))

# Two species exchanging towards equal amounts by implicit Euler steps: each step is a block of two.
a, b = mp.mpf(1), mp.mpf(0)
r = mp.mpf("0.01") * 2
for k in range(1, 2001):
    # a' - a = -r (a' - b'), b' - b = r (a' - b'): a' + b' = a + b, (a' - b')(1 + 2 r) = a - b.
    total, diff = a + b, (a - b) / (1 + 2 * r)
    a, b = (total + diff) / 2, (total - diff) / 2
    if k == 300:
        a300 = a
CASES.append(("exchange_2000", ["a[0] = 1", "b[0] = 0", "DUPLICATE k = 1, 2000", "  a[k] - a[k-1] = -0.01*(a[k] - b[k])*2",
                                "  b[k] - b[k-1] = 0.01*(a[k] - b[k])*2", "END", "a_end = a[2000]"],
              [("a_end", a), ("a[300]", a300)]))

# A plate of 30 x 30 cells at 300 K on its edges with a source far below the rounding of its
# temperatures: the rise u = T - 300 solves the same equations with edges at 0, which scipy's sparse LU
# gives to the last digits of u itself.
import numpy as np
from scipy.sparse import lil_matrix
from scipy.sparse.linalg import spsolve

n = 30
matrix = lil_matrix((n * n, n * n))
for i in range(n):
    for j in range(n):
        row = i * n + j
        matrix[row, row] = -4
        for di, dj in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            if 0 <= i + di < n and 0 <= j + dj < n:
                matrix[row, (i + di) * n + j + dj] = 1
rise = spsolve(matrix.tocsr(), np.full(n * n, -1e-13))
CASES.append(("plate_30x30", ["N = 30", "DUPLICATE k = 0, N+1", "  T[0,k] = 300", "  T[N+1,k] = 300", "END",
                              "DUPLICATE k = 1, N", "  T[k,0] = 300", "  T[k,N+1] = 300", "END", "DUPLICATE i = 1, N",
                              "  DUPLICATE j = 1, N",
                              "    T[i-1,j] + T[i+1,j] + T[i,j-1] + T[i,j+1] - 4*T[i,j] = -1e-13", "  END", "END",
                              "T_c = T[15,15]"],
              [("T_c", 300 + mp.mpf(float(rise[14 * n + 14]))), ("T[3,20]", 300 + mp.mpf(float(rise[2 * n + 19])))]))

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "tests", "data", "long_chains", "references.txt")
with open(out, "w", encoding="ascii", newline="\n") as f:
    f.write("# Written by scripts/reference/long_chain_reference.py (mpmath, 40 digits); do not edit.\n")
    for name, lines, checks in CASES:
        f.write("CASE\t%s\t%s\t%s\n" % (name, ";".join(lines),
                                         " ".join("%s=%s" % (v, mp.nstr(x, 25)) for v, x in checks)))
print("wrote", os.path.normpath(out))
