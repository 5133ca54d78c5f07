#!/usr/bin/env python3
"""Writes tests/data/fluid_checks/isotherm_states.csv: for a state given by T and P, every single-phase state
of the same temperature whose enthalpy (internal energy, entropy) is the same, over the pressures the
program's equation covers (1E-6 kPa to its upper pressure), from the published equations evaluated at 40
digits with mpmath. Along an isotherm only the residual part and the ln(delta) of the ideal-gas part change,
so the ideal-gas coefficients are not needed:
  h - h0(T) = R T (tau phir_tau + delta phir_delta),  u - u0(T) = R T tau phir_tau,
  s - s0(T) = R (tau phir_tau - phir - ln delta).

Equations (residual terms from tools/data/, reduced with the program's constants):
  carbon dioxide: R. Span and W. Wagner, J. Phys. Chem. Ref. Data 25, 1509 (1996); Tc = 304.128 K,
    rho_c = 467.6 kg/m3, R = 8.3144/44.01 kJ/(kg K), upper pressure 800 MPa;
  nitrogen: R. T Jacobsen, R. B. Stewart and M. Jahangiri, J. Phys. Chem. Ref. Data 15, 735 (1986);
    Tc = 126.193 K, rho_c = 11.177 mol/dm3, M = 28.0134, R = 8.314344, upper pressure 1000 MPa;
  R134a: R. Tillner-Roth and H. D. Baehr, J. Phys. Chem. Ref. Data 23, 657 (1994); Tc = 374.1799 K,
    rho_c = 508 kg/m3, R = 8.3144/102.032, upper pressure 70 MPa;
  water: IAPWS-95 (scripts/reference/iapws95_reference.py), upper pressure 1000 MPa.

Columns: fluid, property (h, u or s), T_K, P_kPa (the given state), states (the number of single-phase states
with that T and property value in the pressure range, the given one included), other_P_kPa (the pressures of
the others, separated by blanks; empty when there are none).

Run from the repository root: python3 scripts/reference/isotherm_states_reference.py"""
import csv
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import iapws95_reference as water  # noqa: E402

mp.mp.dps = 40
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "data")


def rows(name):
    with open(os.path.join(DATA, name)) as f:
        return list(csv.DictReader(l for l in f if not l.startswith("#")))


def co2_residual():
    power = [(mp.mpf(r["n"]), int(r["d"]), mp.mpf(r["t"]), int(r["c"])) for r in rows("co2_span_wagner_residual_1_34.csv")]
    gauss = [tuple(mp.mpf(r[k]) for k in ("n", "d", "t", "alpha", "beta", "gamma", "epsilon"))
             for r in rows("co2_span_wagner_residual_35_39.csv")]
    nonan = [tuple(mp.mpf(r[k]) for k in ("n", "a", "b", "beta", "A", "B", "C", "D"))
             for r in rows("co2_span_wagner_residual_40_42.csv")]

    def phir(tau, delta):
        s = mp.mpf(0)
        for n, d, t, c in power:
            term = n * delta ** d * tau ** t
            if c:
                term *= mp.exp(-delta ** c)
            s += term
        for n, d, t, alpha, beta, gamma, eps in gauss:
            s += n * delta ** d * tau ** t * mp.exp(-alpha * (delta - eps) ** 2 - beta * (tau - gamma) ** 2)
        for n, a, b, beta, A, B, C, D in nonan:
            d2 = (delta - 1) ** 2
            theta = (1 - tau) + A * d2 ** (1 / (2 * beta))
            Delta = theta ** 2 + B * d2 ** a
            s += n * Delta ** b * delta * mp.exp(-C * d2 - D * (tau - 1) ** 2)
        return s
    return phir


def power_residual(name):
    terms = [(mp.mpf(r["n"]), mp.mpf(r["t"]), int(r["d"]), int(r["l"])) for r in rows(name)]

    def phir(tau, delta):
        s = mp.mpf(0)
        for n, t, d, l in terms:
            term = n * tau ** t * delta ** d
            if l:
                term *= mp.exp(-delta ** l)
            s += term
        return s
    return phir


FLUIDS = {
    "carbon dioxide": (co2_residual(), mp.mpf("8.3144") / mp.mpf("44.01"), mp.mpf("304.128"), mp.mpf("467.6"),
                       mp.mpf(800000)),
    "nitrogen": (power_residual("nitrogen_jacobsen_1986_residual.csv"), mp.mpf("8.314344") / mp.mpf("28.0134"),
                 mp.mpf("126.193"), mp.mpf("11.177") * mp.mpf("28.0134"), mp.mpf(1000000)),
    "R134a": (power_residual("r134a_tillner_roth_baehr_residual.csv"), mp.mpf("8.3144") / mp.mpf("102.032"),
              mp.mpf("374.1799"), mp.mpf(508), mp.mpf(70000)),
    "water": (water.phir, water.R, water.TC, water.RHOC, mp.mpf(1000000)),
}

# fluid, property, T K, P kPa, a density near the state's (kg/m3), the lowest pressure of the branch
# scanned (None: down to 1E-6 kPa; below Tc a pressure above the saturation pressure: the compressed
# liquid from there on)
STATES = [
    ("carbon dioxide", "h", "320", "11589.237", "700", None),
    ("carbon dioxide", "h", "320", "150000", "1150", None),
    ("carbon dioxide", "h", "350", "3000", "50", None),
    ("carbon dioxide", "h", "700", "720000", "1300", None),
    ("carbon dioxide", "h", "1100", "1000", "5", None),
    ("carbon dioxide", "u", "320", "100000", "1100", None),
    ("carbon dioxide", "s", "320", "11589.237", "700", None),
    ("nitrogen", "h", "300", "500", "5.6", None),
    ("nitrogen", "h", "300", "800000", "1200", None),
    ("nitrogen", "h", "1500", "1000", "2.2", None),
    ("nitrogen", "u", "300", "300000", "900", None),
    ("R134a", "h", "460", "70000", "1100", None),
    ("R134a", "h", "460", "2000", "60", None),
    ("water", "h", "573.15", "27527", "750", "8600"),
    ("water", "h", "1200", "5000", "9", None),
    ("water", "s", "275", "5000", "1002", "1"),
]


class Isotherm:
    def __init__(self, fluid, T):
        self.phir, self.R, self.Tc, self.rhoc, self.PMax = FLUIDS[fluid]
        self.T = mp.mpf(T)
        self.tau = self.Tc / self.T

    def parts(self, rho):
        delta = rho / self.rhoc
        f = lambda t, d: self.phir(t, d)
        pd = mp.diff(lambda d: f(self.tau, d), delta)
        pt = mp.diff(lambda t: f(t, delta), self.tau)
        return delta, pd, pt, f(self.tau, delta)

    def pressure(self, rho):
        delta, pd, _, _ = self.parts(rho)
        return rho * self.R * self.T * (1 + delta * pd)

    def value(self, kind, rho):
        delta, pd, pt, p = self.parts(rho)
        if kind == "h":
            return self.R * self.T * (self.tau * pt + delta * pd)
        if kind == "u":
            return self.R * self.T * self.tau * pt
        return self.R * (self.tau * pt - p - mp.log(delta))

    def density(self, P, start):
        return mp.findroot(lambda r: self.pressure(r) - P, mp.mpf(start))


def other_states(fluid, kind, T, P, start, low):
    iso = Isotherm(fluid, T)
    P = mp.mpf(P)
    rho0 = iso.density(P, start)
    target = iso.value(kind, rho0)
    # the densities of the upper pressure (from above the densest state asked) and of the lowest one
    if abs(P / iso.PMax - 1) < mp.mpf("1e-30"):
        rho_top = rho0
    else:
        hi = max(rho0, iso.rhoc)
        while iso.pressure(hi) < iso.PMax:
            hi *= mp.mpf("1.2")
        rho_top = mp.findroot(lambda r: iso.pressure(r) - iso.PMax, (rho0, hi), solver="anderson")
    rho_low = iso.density(mp.mpf(low), start) if low else mp.mpf("1e-6") / (iso.R * iso.T)
    # a grid in ln rho over the whole branch, and a finer one in rho over its dense part
    n = 400
    xs = [mp.log(rho_low) + (mp.log(rho_top) - mp.log(rho_low)) * i / n for i in range(n + 1)]
    dense = [mp.exp(x) for x in xs]
    lo = max(rho_low, rho_top / 3)
    dense += [lo + (rho_top - lo) * i / n for i in range(n + 1)]
    dense = sorted(set(dense))
    values = [iso.value(kind, r) - target for r in dense]
    # a grid point that meets the target to the working precision is a state (the given one at an end)
    zero = [abs(f) < mp.mpf("1e-30") * (1 + abs(target)) for f in values]
    roots = [r for r, z in zip(dense, zero) if z]
    for i in range(len(dense) - 1):
        if not zero[i] and not zero[i + 1] and values[i] * values[i + 1] < 0:
            roots.append(mp.findroot(lambda r: iso.value(kind, r) - target, (dense[i], dense[i + 1]),
                                     solver="anderson"))
    unique = []
    for r in sorted(roots):
        if not unique or r / unique[-1] - 1 > mp.mpf("1e-20"):
            unique.append(r)
    pressures = [iso.pressure(r) for r in unique]
    others = [p for p in pressures if abs(p / P - 1) > mp.mpf("1e-12")]
    return len(pressures), others


def main():
    out = ["# States of the same temperature and the same h, u or s over the pressures of each equation, from the",
           "# published equations at 40 digits (scripts/reference/isotherm_states_reference.py)",
           "fluid,property,T_K,P_kPa,states,other_P_kPa"]
    for fluid, kind, T, P, start, low in STATES:
        count, others = other_states(fluid, kind, T, P, start, low)
        out.append("%s,%s,%s,%s,%d,%s" % (fluid, kind, T, P, count, " ".join(mp.nstr(p, 15) for p in others)))
        print(out[-1], flush=True)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fluid_checks",
                        "isotherm_states.csv")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
