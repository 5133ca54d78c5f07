#!/usr/bin/python3
"""Reference optima of Min/Max searches whose bounds are far wider than the distance from the guess to
the optimum, computed with scipy.optimize.

Each case is an objective typed as Equations text, the qor-solve options of its search (bounds and
guesses, --min or --max) and the optimum scipy finds over the same bounds: minimize_scalar (bounded) for one
variable, minimize (L-BFGS-B, from the same guesses) for two. The cases are written to
tests/data/minmax/wide_bounds.txt, which tests/tools/qor_solve_test.cpp reads and searches with both methods
of the program; the program and its tests never need scipy. Run from the source tree:
  /usr/bin/python3 scripts/reference/wide_bound_minmax.py
(Debian package python3-scipy).

Records, one per line, fields separated by tabs:
  CASE <equations, lines joined by ";"> <options> <name>=<value>[,<name>=<value>] <objective value>
"""
import math
import os

from scipy import optimize

# (equations, objective, maximize, [(name, lower, upper, guess or None)], python objective of the values)
CASES = [
    ("f = (x-3)^2", "f", False, [("x", 2, 1e10, None)], lambda x: (x - 3) ** 2),
    ("f = (x-3)^2", "f", False, [("x", 0, 1e25, None)], lambda x: (x - 3) ** 2),
    ("f = (x-3)^2", "f", False, [("x", 10, 1e10, None)], lambda x: (x - 3) ** 2),
    ("f = (x-3)^2", "f", False, [("x", 0, 1e20, None)], lambda x: (x - 3) ** 2),
    ("f = (x-3)^2", "f", False, [("x", -1e20, 1e20, None)], lambda x: (x - 3) ** 2),
    ("f = (ln(x) - 2)^2", "f", False, [("x", 1e-3, 1e15, None)], lambda x: (math.log(x) - 2) ** 2),
    ("f = abs(x - 7) + 1", "f", False, [("x", 0, 1e12, None)], lambda x: abs(x - 7) + 1),
    ("f = x + 100/x", "f", False, [("x", 0.01, 1e18, None)], lambda x: x + 100 / x),
    ("f = x*exp(-x/50)", "f", True, [("x", 0, 1e4, None)], lambda x: x * math.exp(-x / 50)),
    ("f = -x", "f", False, [("x", 1, 1e15, None)], lambda x: -x),
    ("f = (x-3)^2 + (y+2)^2 + 0.5*x*y", "f", False, [("x", 0, 1e20, None), ("y", 0, 1e20, None)],
     lambda x, y: (x - 3) ** 2 + (y + 2) ** 2 + 0.5 * x * y),
    ("f = (x-3)^2 + (y+2)^2 + 0.5*x*y", "f", False, [("x", 10, 1e10, None), ("y", -1e10, 1e10, None)],
     lambda x, y: (x - 3) ** 2 + (y + 2) ** 2 + 0.5 * x * y),
    ("f = (x-3)^2 + (y+2)^2 + 0.5*x*y", "f", False, [("x", -1e15, 1e15, None), ("y", -1e15, 1e15, None)],
     lambda x, y: (x - 3) ** 2 + (y + 2) ** 2 + 0.5 * x * y),
    # Searched from the middle of x's bounds (5E19), where a unit step is lost in rounding.
    ("f = (x-3)^2 + (y-2)^2", "f", False, [("x", 5, 1e20, None), ("y", 0, 1e20, None)],
     lambda x, y: (x - 3) ** 2 + (y - 2) ** 2),
    ("f = (x-3)^2 + (y-2)^2", "f", False, [("x", -1e20, 1e20, None), ("y", -1e20, 1e20, 3e19)],
     lambda x, y: (x - 3) ** 2 + (y - 2) ** 2),
]


def guess(lower, upper, given):
    # The program's default guess is 1; one outside the bounds goes to their middle.
    g = 1.0 if given is None else given
    return g if lower <= g <= upper else (lower + upper) / 2


def optimum(case):
    _, _, maximize, variables, fun = case
    sign = -1.0 if maximize else 1.0
    if len(variables) == 1:
        _, lower, upper, _ = variables[0]
        r = optimize.minimize_scalar(lambda x: sign * fun(x), bounds=(lower, upper), method="bounded",
                                     options={"xatol": 1e-12, "maxiter": 5000})
        assert r.success, r.message
        return [float(r.x)], fun(float(r.x))
    x0 = [guess(lo, hi, g) for _, lo, hi, g in variables]
    r = optimize.minimize(lambda v: sign * fun(*v), x0, method="L-BFGS-B",
                          bounds=[(lo, hi) for _, lo, hi, _ in variables],
                          options={"ftol": 1e-15, "gtol": 1e-12, "maxiter": 10000})
    assert r.success, r.message
    return [float(v) for v in r.x], fun(*r.x)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "tests", "data", "minmax", "wide_bounds.txt")
    with open(out, "w") as f:
        f.write("# Min/Max searches in wide bounds and the optimum scipy.optimize finds there (minimize_scalar\n")
        f.write("# bounded for one variable, minimize L-BFGS-B for two); written by\n")
        f.write("# scripts/reference/wide_bound_minmax.py. Fields (tabs): CASE, equations, options, values, objective\n")
        for case in CASES:
            equations, objective, maximize, variables, _ = case
            values, fun = optimum(case)
            options = ("--max=" if maximize else "--min=") + objective
            for name, lower, upper, g in variables:
                options += " --vary=%s:%.17g:%.17g" % (name, lower, upper) + ("" if g is None else ":%.17g" % g)
            named = ",".join("%s=%.17g" % (v[0], x) for v, x in zip(variables, values))
            f.write("CASE\t%s\t%s\t%s\t%.17g\n" % (equations, options, named, fun))
            print(equations, options, named, fun)


if __name__ == "__main__":
    main()
