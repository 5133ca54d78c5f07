#!/usr/bin/python3
"""Writes tests/data/fitting/fit_reference.txt: least-squares results computed with numpy and scipy, against
which the curve-fit and linear-regression code is tested. Needs python3-numpy and python3-scipy; the program
and its tests never do.

Records, one per line, fields separated by blanks (numbers with 17 significant digits):
  DATA <set> <n> x1 y1 x2 y2 ...               a data set
  FIT <set> <form> <order> <n> c0 .. c(n-1) s0 .. s(n-1) bias rms rmslog rsquared
        form 1 polynomial, 2 exponential, 3 power, 4 logarithmic; c the coefficients, s the standard errors
        (the residuals' sum of squares over N - n; for the slope of forms 2 and 3, that of the logarithms)
  USER <lower1> <upper1> <n> c0 c1 c2 s0 s1 s2  user equation Y = a0*exp(-a1*X) + a2 on data set USERDATA
        (lower1/upper1 the bounds on a1, "inf" when open)
  RUNS <rows> <cols> v(1,1) .. v(1,cols) v(2,1) ...   the 50-run table, row by row
  REG <dependent> <order> <cross> <k> i1 .. ik <n> c0 .. c(n-1) s0 .. s(n-1)   a regression of a column on
        k others with the standard errors of its coefficients
  CASE <model> <n> <points> g0 .. g(n-1) x1 y1 .. c0 .. c(n-1) s0 .. s(n-1) ssr
        a user equation fitted from the guesses g to the least-squares minimum c (standard errors s, sum of
        squared residuals ssr); <model> names the equation (see MODELS)
Usage: fit_reference.py [OUTPUT]
"""
import os
import sys

import numpy as np
from scipy.linalg import solve_triangular
from scipy.optimize import curve_fit


def fmt(v):
    if np.isinf(v):
        return "inf" if v > 0 else "-inf"
    return "%.17g" % v


def data_sets():
    rng = np.random.default_rng(20261215)
    sets = []
    x = np.linspace(0.1, 1.6, 15)
    sets.append((x, 2.0 + 1.5 * x - 0.3 * x ** 2 + rng.normal(0, 0.05, x.size)))
    x = np.linspace(0.05, 2.0, 20)
    sets.append((x, 3.0 * np.exp(0.7 * x) * (1 + rng.normal(0, 0.02, x.size))))
    x = np.linspace(0.1, 1.5, 12)
    sets.append((x, 1.7 * x ** 1.4 * (1 + rng.normal(0, 0.03, x.size))))
    x = np.linspace(0.1, 1.6, 18)
    sets.append((x, 5.0 + 2.0 * np.log(x) + rng.normal(0, 0.05, x.size)))
    x = np.sort(rng.uniform(0.1, 1.8, 25))
    sets.append((x, 1.0 + np.sin(x) + 0.5 * x ** 3 + rng.normal(0, 0.02, x.size)))
    return sets


def linear_fit(x, y, form, order):
    """The linearised fit: coefficients, standard errors and statistics as the curve-fit code defines them."""
    t = x if form in (1, 2) else np.log(x)
    s = y if form in (1, 4) else np.log(y)
    n = order + 1 if form == 1 else 2
    design = np.vander(t, n, increasing=True)
    c, *_ = np.linalg.lstsq(design, s, rcond=None)
    coef = c.copy()
    if form in (2, 3):
        coef[0] = np.exp(c[0])
    if form == 1:
        yp = design @ coef
    elif form == 2:
        yp = coef[0] * np.exp(coef[1] * x)
    elif form == 3:
        yp = coef[0] * x ** coef[1]
    else:
        yp = coef[0] + coef[1] * np.log(x)
    N = x.size
    bias = np.sum(yp - y) / N
    rms = np.sqrt(np.sum((yp - y) ** 2) / (N - 1))
    rmslog = np.sqrt(np.sum((np.log(yp) - np.log(y)) ** 2) / (N - 1)) if form in (2, 3) else 0.0
    g = (lambda v: np.log(v)) if form in (2, 3) else (lambda v: v)
    m = np.mean(g(y))
    r2 = np.sum((g(yp) - m) ** 2) / np.sum((g(y) - m) ** 2) * 100
    # The inverse of the normal matrix from the triangular factor of the design matrix, which keeps the
    # accuracy that forming and inverting the normal matrix in double precision would lose.
    r = np.linalg.qr(design, mode="r")
    r_inv = solve_triangular(r, np.eye(n))
    inverse = r_inv @ r_inv.T
    # The usual standard errors: the residuals' variance over the N - n degrees of freedom left.
    sigma = np.sqrt(np.sum((yp - y) ** 2) / (N - n))
    se = np.sqrt(np.diag(inverse)) * sigma
    if form in (2, 3):
        se[1] = np.sqrt(inverse[1, 1]) * np.sqrt(np.sum((np.log(yp) - np.log(y)) ** 2) / (N - n))
    return coef, se, bias, rms, rmslog, r2


def user_model(x, a0, a1, a2):
    return a0 * np.exp(-a1 * x) + a2


# The user equations of the CASE records, by name: typed equations and the shapes of the built-in forms
# fitted by the same iteration.
MODELS = {
    "decay": lambda x, a0, a1, a2: a0 * np.exp(-a1 * x) + a2,
    "power": lambda x, a0, a1: a0 * x ** a1,
    "exponential": lambda x, a0, a1: a0 * np.exp(a1 * x),
    "logarithmic": lambda x, a0, a1: a0 + a1 * np.log(x),
    "quadratic": lambda x, a0, a1, a2: a0 + a1 * x + a2 * x ** 2,
    "gauss": lambda x, a0, a1, a2: a0 * np.exp(-((x - a1) / a2) ** 2),
    "saturation": lambda x, a0, a1: a0 * x / (a1 + x),
    "logistic": lambda x, a0, a1, a2: a0 / (1 + np.exp(-a1 * (x - a2))),
    "sine": lambda x, a0, a1, a2: a0 * np.sin(a1 * x) + a2,
    "offsetpower": lambda x, a0, a1, a2: a0 + a1 * x ** a2,
}


def user_cases():
    """(model, guesses, x, y) of the CASE records: noisy data of each equation and a start away from the fit."""
    rng = np.random.default_rng(20261216)
    cases = []

    def add(model, truth, guesses, x, noise):
        y = MODELS[model](x, *truth)
        cases.append((model, guesses, x, y + rng.normal(0, noise, x.size)))

    add("decay", [3.0, 0.45, 0.8], [1.0, 1.0, 0.0], np.linspace(0.0, 10.0, 35), 0.012)
    x = np.linspace(0.2, 3.0, 30)
    cases.append(("power", [1.0, 1.0], x, 2.1 * x ** 1.45 * (1 + rng.normal(0, 0.08, x.size))))
    add("exponential", [1.5, 0.8], [1.0, 0.1], np.linspace(0.0, 3.0, 25), 0.3)
    add("logarithmic", [4.0, 1.7], [1.0, 1.0], np.linspace(0.2, 8.0, 20), 0.1)
    add("quadratic", [1.0, -2.0, 0.5], [0.0, 0.0, 0.0], np.linspace(-1.0, 5.0, 22), 0.2)
    add("gauss", [2.0, 1.5, 0.7], [1.0, 1.0, 1.0], np.linspace(-1.0, 4.0, 40), 0.03)
    add("saturation", [5.0, 2.0], [1.0, 1.0], np.linspace(0.1, 12.0, 24), 0.08)
    add("logistic", [4.0, 1.5, 3.0], [3.0, 1.0, 2.0], np.linspace(0.0, 7.0, 36), 0.05)
    add("sine", [1.2, 1.3, 0.5], [1.0, 1.2, 0.0], np.linspace(0.0, 6.0, 45), 0.05)
    add("offsetpower", [0.5, 1.5, 0.6], [0.0, 1.0, 1.0], np.linspace(0.1, 9.0, 32), 0.05)
    return cases


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "fitting", "fit_reference.txt")
    lines = []
    for k, (x, y) in enumerate(data_sets(), 1):
        lines.append("DATA %d %d %s" % (k, x.size, " ".join("%s %s" % (fmt(a), fmt(b)) for a, b in zip(x, y))))
        for form, order in [(1, o) for o in range(1, 7)] + [(2, 1), (3, 1), (4, 1)]:
            coef, se, bias, rms, rmslog, r2 = linear_fit(x, y, form, order)
            lines.append("FIT %d %d %d %d %s %s %s %s %s %s" % (
                k, form, order, coef.size, " ".join(map(fmt, coef)), " ".join(map(fmt, se)),
                fmt(bias), fmt(rms), fmt(rmslog), fmt(r2)))

    rng = np.random.default_rng(7)
    x = np.linspace(0.0, 4.0, 40)
    y = user_model(x, 2.5, 1.3, 0.4) + rng.normal(0, 0.02, x.size)
    lines.append("DATA 0 %d %s" % (x.size, " ".join("%s %s" % (fmt(a), fmt(b)) for a, b in zip(x, y))))
    for lower, upper in [(-np.inf, np.inf), (-np.inf, 1.2)]:
        if np.isinf(upper):
            popt, pcov = curve_fit(user_model, x, y, p0=[1.0, 1.0, 0.0])
        else:
            popt, pcov = curve_fit(user_model, x, y, p0=[1.0, 1.0, 0.0],
                                   bounds=([-np.inf, lower, -np.inf], [np.inf, upper, np.inf]))
        lines.append("USER %s %s 3 %s %s" % (fmt(lower), fmt(upper), " ".join(map(fmt, popt)),
                                            " ".join(fmt(v) for v in np.sqrt(np.diag(pcov)))))

    for model, guesses, x, y in user_cases():
        f = MODELS[model]
        popt, pcov = curve_fit(f, x, y, p0=guesses, method="lm", ftol=1e-15, xtol=1e-15, gtol=1e-15,
                               maxfev=100000)
        ssr = float(np.sum((f(x, *popt) - y) ** 2))
        lines.append("CASE %s %d %d %s %s %s %s %s" % (
            model, len(guesses), x.size, " ".join(map(fmt, guesses)),
            " ".join("%s %s" % (fmt(a), fmt(b)) for a, b in zip(x, y)), " ".join(map(fmt, popt)),
            " ".join(fmt(v) for v in np.sqrt(np.diag(pcov))), fmt(ssr)))

    rng = np.random.default_rng(54)
    rows = 50
    table = np.empty((rows, 5))
    table[:, 1] = rng.uniform(0.5, 2.0, rows)
    table[:, 2] = rng.uniform(-1.0, 1.0, rows)
    table[:, 3] = rng.uniform(1.0, 3.0, rows)
    table[:, 4] = rng.uniform(0.0, 1.0, rows)
    table[:, 0] = (1.2 + 0.8 * table[:, 1] - 0.5 * table[:, 2] + 0.25 * table[:, 1] * table[:, 3]
                   + 0.3 * table[:, 4] ** 2 + rng.normal(0, 0.01, rows))
    lines.append("RUNS %d %d %s" % (rows, 5, " ".join(fmt(v) for v in table.ravel())))
    for dependent, order, cross, columns in [(0, 1, 0, [1]), (0, 1, 0, [1, 2]), (0, 1, 0, [1, 2, 3]),
                                             (0, 2, 1, [1, 3]), (0, 2, 0, [1, 2, 4]), (0, 3, 1, [1, 2, 3])]:
        terms = [np.ones(rows)]
        for j in columns:
            for i in range(1, order + 1):
                terms.append(table[:, j] ** i)
        if cross:
            for a, j in enumerate(columns):
                for i in range(1, order):
                    for k in columns[a + 1:]:
                        for l in range(1, order):
                            terms.append(table[:, j] ** i * table[:, k] ** l)
        design = np.column_stack(terms)
        c, *_ = np.linalg.lstsq(design, table[:, dependent], rcond=None)
        residuals = design @ c - table[:, dependent]
        r = np.linalg.qr(design, mode="r")
        r_inv = solve_triangular(r, np.eye(c.size))
        se = np.sqrt(np.diag(r_inv @ r_inv.T)) * np.sqrt(np.sum(residuals ** 2) / (rows - c.size))
        lines.append("REG %d %d %d %d %s %d %s %s" % (dependent, order, cross, len(columns),
                                                      " ".join(map(str, columns)), c.size, " ".join(map(fmt, c)),
                                                      " ".join(map(fmt, se))))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
