#!/usr/bin/python3
"""Reference optimum of examples/pipe_diameter_design.eqn computed with scipy.optimize.

The same equations as the example: the Colebrook friction factor is solved with brentq for each
diameter, and the yearly cost is minimised over the diameter with a bounded scalar minimisation. The
result is written to tests/data/minmax/pipe_diameter_optimum.csv, which the tests read; the program and
its tests never need scipy. Run from the source tree:  /usr/bin/python3 scripts/reference/pipe_diameter_optimum.py
(Debian package python3-scipy).
"""
import math
import os

from scipy import optimize

Q, L, RHO, MU, EPS = 0.05, 1000.0, 998.0, 0.001, 0.000045
ETA, HOURS, PRICE, PIPE_COST, CRF = 0.75, 8000.0, 0.10, 1500.0, 0.1
PI = 3.14159265358979  # the value the example uses


def friction_factor(re, d):
    # Colebrook in x = 1/sqrt(f): x = -2 log10(eps/(3.7 D) + 2.51 x / Re)
    def g(x):
        return x + 2.0 * math.log10(EPS / (3.7 * d) + 2.51 * x / re)
    x = optimize.brentq(g, 1.0, 100.0, xtol=1e-15, rtol=1e-15, maxiter=500)
    return 1.0 / (x * x)


def cost(d):
    v = Q / (PI * d * d / 4.0)
    re = RHO * v * d / MU
    f = friction_factor(re, d)
    dp = f * (L / d) * RHO * v * v / 2.0
    w = Q * dp / ETA
    return w / 1000.0 * HOURS * PRICE + CRF * PIPE_COST * d ** 1.5 * L


def main():
    result = optimize.minimize_scalar(cost, bounds=(0.05, 0.5), method="bounded",
                                      options={"xatol": 1e-12, "maxiter": 1000})
    assert result.success, result.message
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "tests", "data", "minmax", "pipe_diameter_optimum.csv")
    with open(out, "w") as f:
        f.write("# scipy.optimize.minimize_scalar (bounded) over D in [0.05, 0.5] m with a brentq Colebrook;\n")
        f.write("# written by scripts/reference/pipe_diameter_optimum.py\n")
        f.write("D,cost\n")
        f.write("%.12g,%.12g\n" % (result.x, result.fun))
        # Costs at fixed diameters: the equations agree before any search.
        for d in (0.1, 0.2, 0.3):
            f.write("%.12g,%.12g\n" % (d, cost(d)))
    print("D = %.12g  cost = %.12g" % (result.x, result.fun))


if __name__ == "__main__":
    main()
