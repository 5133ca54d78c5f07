#!/usr/bin/env python3
"""Writes tests/data/fluid_checks/phase_boundary_states.csv: states given by T and P next to the saturation
line of every Helmholtz fluid of the program with a saturation pressure of its own (the pseudo-pure air has
two), evaluated from the published equations with mpmath at 30 digits.

The sweep: T = 0.9, 0.95, 0.98, 0.99, 0.995 and 0.999 Tc; P = (1 +- 1E-4, 1E-3, 1E-2) Psat, Psat the
equation's own saturation pressure at T (equal pressure and Gibbs energy of the two phases), rounded to
10 significant digits; and named states. For each state both single-phase densities of the isotherm with
that pressure are given where they exist: the liquid's (the densest density with that pressure, on the
branch rising from the liquid spinodal) and the vapour's (the least dense one, below the vapour spinodal).
Which of the two the program takes is its own phase rule (its saturation pressure), which the test reads
from the program.

Equations: the residual parts of the program's fluids from the coefficient tables of tools/data (read as
scripts/helmholtz_tables.py reads them, the MBWR equations converted to the Helmholtz form as the program
converts them), the terms of n-hexane and of methanol's group C that the program carries in its sources,
and IAPWS-95 (scripts/reference/iapws95_reference.py); the program's constants (gas constant, molar mass,
Tc and reducing density). The program evaluates every equation with exact derivatives; the column of central
differences in FLUIDS (steps of 0.1 % in delta and tau, as the program once took them) is clear for every fluid.

Along an isotherm only the residual part and ln(delta) change, so the ideal-gas part is not needed:
  P = rho R T (1 + delta phir_delta),  h - h0(T) = R T (tau phir_tau + delta phir_delta).
The enthalpy is given as the difference from a dilute gas at the same temperature (density rho_ref_kg_m3,
a thousandth of Psat): the test takes the program's enthalpy there from (T, v).

Columns: fluid, T_K, P_kPa, rho_ref_kg_m3; then for the liquid and for the vapour: rho (kg/m3), dh (kJ/kg,
h - h(rho_ref)), K (kPa, rho dP/drho) and dhdP (kJ/(kg kPa), dh/dP along the isotherm); empty where that
branch has no state with the pressure.

Run from the repository root: python3 scripts/reference/phase_boundary_reference.py"""
import csv
import math
import os
import re
import sys

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
import iapws95_reference as water  # noqa: E402
import helmholtz_tables  # noqa: E402

mp.mp.dps = 30
DATA = os.path.join(ROOT, "tools", "data")


def num(text):
    text = text.strip()
    if "/" in text:
        a, b = text.split("/")
        return mp.mpf(a) / mp.mpf(b)
    return mp.mpf(text)


# ---- residual terms ----
# ("p", n, t, d, l, gamma): n tau^t delta^d exp(-gamma delta^l) (no exponential for l = 0)
# ("g", n, t, d, alpha, beta, gamma, eps), ("na", n, a, b, beta, A, B, C, D), ("e1", n, t): n tau^t (exp(-delta^2) - 1)
# ("c", n, d, k, m, g, j): n delta^d exp(g Ft tau - j - (k Fd delta)^m) (methanol's group C)

def table_terms(table_name):
    parts = dict(helmholtz_tables.FLUIDS)[table_name]
    terms = []
    for file, kind in parts:
        for r in helmholtz_tables.rows(os.path.join(DATA, file)):
            if kind == "power":
                terms.append(("p", num(r["n"]), num(r["t"]), num(r["d"]), int(r.get("l") or 0), mp.mpf(1)))
            elif kind.startswith("power_fd:"):
                F = mp.mpf(kind.split(":")[1])
                terms.append(("p", num(r["n"]), num(r["t"]), num(r["d"]), int(r["l"]), F ** int(r["l"])))
            elif kind.startswith("power_e:"):
                gamma = mp.mpf(kind.split(":")[1])
                l = 2 if r["e"] == "1" else 0
                terms.append(("p", num(r["n"]), num(r["t"]), num(r["d"]), l, gamma))
            elif kind == "power_c":
                terms.append(("p", num(r["n"]), num(r["t"]), num(r["d"]), int(r["c"]), mp.mpf(1)))
            elif kind == "gauss":
                terms.append(("g",) + tuple(num(r[k]) for k in ("n", "t", "d", "alpha", "beta", "gamma", "epsilon")))
            elif kind == "nonanalytic":
                terms.append(("na",) + tuple(num(r[k]) for k in ("n", "a", "b", "beta", "A", "B", "C", "D")))
            elif kind == "mbwr":
                g = r["group"]
                if g == "1":
                    terms.append(("e1", num(r["n"]), num(r["t"])))
                elif g == "2":
                    terms.append(("p", num(r["n"]), num(r["t"]), num(r["d"]), 0, mp.mpf(1)))
                else:
                    terms.append(("p", num(r["n"]), num(r["t"]), num(r["d"]), 2, mp.mpf(1)))
            else:
                raise ValueError(kind)
    return terms


# (t, d) of the polynomial terms 4 to 22 of the Helmholtz form of an MBWR equation
MBWR_POLY = [(0, 1), (mp.mpf("0.5"), 1), (1, 1), (2, 1), (3, 1), (0, 2), (1, 2), (2, 2), (3, 2), (0, 3), (1, 3),
             (2, 3), (1, 4), (2, 5), (3, 5), (2, 6), (2, 7), (3, 7), (3, 8)]


def mbwr_terms(file):
    """The 32 constants of an MBWR equation, P(rho, T), integrated to the reduced residual Helmholtz energy."""
    path = os.path.join(DATA, file)
    with open(path) as f:
        units = [l for l in f if l.startswith("# units")][0]
    R = mp.mpf(re.search(r"R = ([0-9.]+)", units).group(1))
    rhoc = mp.mpf(re.search(r"rho_c = ([0-9.]+)", units).group(1))
    Tc = mp.mpf(re.search(r"Tc = ([0-9.]+)", units).group(1))
    first = {3: mp.mpf(0), 4: mp.mpf(0), 5: mp.mpf(0)}  # t -> n of n tau^t (exp(-delta^2) - 1)
    poly = {}  # (t, d) -> n
    expo = {}  # (t, d) -> n of n tau^t delta^d exp(-delta^2)
    for r in helmholtz_tables.rows(path):
        b, k, j = num(r["b"]), int(r["rho_power"]), num(r["T_power"])
        t = 1 - j
        scale = R * Tc ** (1 - j)
        if r["group"] != "exp":
            d = k - 1
            poly[(t, d)] = poly.get((t, d), 0) + b * rhoc ** d / (d * scale)
            continue
        m = (k - 3) // 2
        c = b * rhoc ** (2 * m + 2) * math.factorial(m) / (2 * scale)
        ti = int(mp.nint(t))
        first[ti] -= c
        for i in range(1, m + 1):
            expo[(ti, 2 * i)] = expo.get((ti, 2 * i), 0) - c / math.factorial(i)
    terms = [("e1", n, mp.mpf(t)) for t, n in first.items()]
    terms += [("p", n, mp.mpf(t), mp.mpf(d), 0, mp.mpf(1)) for (t, d), n in poly.items()]
    terms += [("p", n, mp.mpf(t), mp.mpf(d), 2, mp.mpf(1)) for (t, d), n in expo.items()]
    return terms


def source_power_terms(source_file, array):
    """A table of power terms as the program's source carries it: {n, t, d, l[, gamma]}."""
    with open(os.path.join(ROOT, source_file)) as f:
        text = f.read()
    body = re.search(r"k%s\[\d+\] = \{(.*?)\};" % array, text, re.S).group(1)
    terms = []
    for item in re.findall(r"\{([^{}]*)\}", body):
        v = [x.strip().rstrip("L") for x in item.split(",")]
        gamma = mp.mpf(v[4]) if len(v) > 4 else mp.mpf(1)
        terms.append(("p", mp.mpf(v[0]), mp.mpf(v[1]), mp.mpf(v[2]), int(v[3]), gamma))
    return terms


def methanol_terms():
    terms = table_terms("MethanolResidual")
    with open(os.path.join(ROOT, "src", "properties", "helmholtz", "multiparameter_fluids.cpp")) as f:
        text = f.read()
    body = re.search(r"terms\[8\] = \{(.*?)\};", text, re.S).group(1)
    for item in re.findall(r"\{([^{}]*)\}", body):
        n, d, k, m, g, j = [x.strip().rstrip("L") for x in item.split(",")]
        terms.append(("c", mp.mpf(n), int(d), mp.mpf(k), int(m), mp.mpf(g), mp.mpf(j)))
    return terms


METHANOL_FD, METHANOL_FT = mp.mpf("1.00863030999"), mp.mpf("0.998480657603")


def make_phir(terms, M):
    """phir(tau, delta) over the terms with the functions of M (math for a float scan, mp for the values)."""
    conv = float if M is math else mp.mpf
    prepared = [tuple(conv(x) if not isinstance(x, (int, str)) else x for x in term) for term in terms]

    def phir(tau, delta):
        s = 0
        for term in prepared:
            kind = term[0]
            if kind == "p":
                _, n, t, d, l, gamma = term
                v = n * tau ** t * delta ** d
                if l:
                    v *= M.exp(-gamma * delta ** l)
                s += v
            elif kind == "g":
                _, n, t, d, alpha, beta, gamma, eps = term
                s += n * delta ** d * tau ** t * M.exp(-alpha * (delta - eps) ** 2 - beta * (tau - gamma) ** 2)
            elif kind == "na":
                _, n, a, b, beta, A, B, C, D = term
                d2 = (delta - 1) ** 2
                theta = (1 - tau) + A * d2 ** (1 / (2 * beta))
                Delta = theta ** 2 + B * d2 ** a
                s += n * Delta ** b * delta * M.exp(-C * d2 - D * (tau - 1) ** 2)
            elif kind == "e1":
                _, n, t = term
                s += n * tau ** t * (M.exp(-delta ** 2) - 1)
            else:
                _, n, d, k, m, g, j = term
                Fd, Ft = conv(METHANOL_FD), conv(METHANOL_FT)
                s += n * delta ** d * M.exp(g * Ft * tau - j - (k * Fd * delta) ** m)
        return s
    return phir


class Fluid:
    def __init__(self, name, terms, gas_constant, Mw, Tc, rhoc, numeric):
        self.name = name
        self.R = mp.mpf(gas_constant) / mp.mpf(Mw)
        self.Tc = mp.mpf(Tc)
        self.rhoc = mp.mpf(rhoc)
        self.numeric = numeric
        if terms == "water":
            self.phir = water.phir
            self.fphir = lambda tau, delta: float(water.phir(mp.mpf(tau), mp.mpf(delta)))
        else:
            self.phir = make_phir(terms, mp)
            self.fphir = make_phir(terms, math)

    # the first derivatives of the equation (exact), and as the program takes them
    def d_delta(self, tau, delta, program):
        if program and self.numeric:
            hi, lo = mp.mpf("1.001") * delta, mp.mpf("0.999") * delta
            return (self.phir(tau, hi) - self.phir(tau, lo)) / (hi - lo)
        return mp.diff(lambda d: self.phir(tau, d), delta)

    def d_tau(self, tau, delta, program):
        if program and self.numeric:
            hi, lo = mp.mpf("1.001") * tau, mp.mpf("0.999") * tau
            return (self.phir(hi, delta) - self.phir(lo, delta)) / (hi - lo)
        return mp.diff(lambda t: self.phir(t, delta), tau)

    def pressure(self, T, rho, program=True):
        tau, delta = self.Tc / T, rho / self.rhoc
        return rho * self.R * T * (1 + delta * self.d_delta(tau, delta, program))

    def h_res(self, T, rho):
        tau, delta = self.Tc / T, rho / self.rhoc
        return self.R * T * (tau * self.d_tau(tau, delta, True) + delta * self.d_delta(tau, delta, True))

    def gibbs(self, T, rho):
        # g/(RT) less the ideal part's function of T alone
        tau, delta = self.Tc / T, rho / self.rhoc
        return self.phir(tau, delta) + delta * self.d_delta(tau, delta, False) + mp.log(delta)

    def fpressure(self, T, rho):
        tau, delta = float(self.Tc) / T, rho / float(self.rhoc)
        h = 1e-6 * delta
        d = (self.fphir(tau, delta + h) - self.fphir(tau, delta - h)) / (2 * h)
        return rho * float(self.R) * T * (1 + delta * d)


def scan(fluid, T):
    """Densities on a logarithmic grid and their pressures (floats) over the dome's neighbourhood."""
    rc = float(fluid.rhoc)
    xs = [rc * 10 ** (-4 + 4.5 * i / 4500) for i in range(4501)]
    return xs, [fluid.fpressure(float(T), x) for x in xs]


def has_loop(ps):
    return any(ps[i] >= ps[i - 1] and ps[i] > ps[i + 1] for i in range(1, len(ps) - 1))


def spinodals(xs, ps, rhoc):
    """Indices of the vapour spinodal (the first local maximum of the pressure), of the liquid spinodal (the
    last local minimum: inside the dome an equation may swing far in both directions) and of the grid's
    end (3.2 times the reducing density, above every liquid density of the sweep)."""
    imax = next(i for i in range(1, len(ps) - 1) if ps[i] >= ps[i - 1] and ps[i] > ps[i + 1])
    imin = max(i for i in range(imax, len(ps) - 1) if ps[i] <= ps[i - 1] and ps[i] < ps[i + 1])
    assert all(ps[i] > ps[i - 1] for i in range(imin + 1, len(ps))), "the liquid branch is not monotonic"
    return imax, imin, len(ps) - 1


def illinois(f, a, b, scale):
    """A root of f between a and b (f(a), f(b) of opposite signs), to |f| < 1E-22 scale or a bracket of 1E-26."""
    a, b = mp.mpf(a), mp.mpf(b)
    fa, fb = f(a), f(b)
    assert (fa > 0) != (fb > 0), (a, b, fa, fb)
    side = 0
    for _ in range(300):
        c = (a * fb - b * fa) / (fb - fa)
        fc = f(c)
        if abs(fc) < mp.mpf("1e-22") * scale or abs(b - a) < mp.mpf("1e-26") * abs(b):
            return c
        if (fc > 0) == (fb > 0):
            b, fb = c, fc
            if side == -1:
                fa /= 2
            side = -1
        else:
            a, fa = c, fc
            if side == 1:
                fb /= 2
            side = 1
    raise ValueError("no convergence")


def near_root(f, r, scale):
    """The root of f near the float estimate r."""
    for w in ("1e-9", "1e-7", "1e-5", "1e-3"):
        a, b = mp.mpf(r) * (1 - mp.mpf(w)), mp.mpf(r) * (1 + mp.mpf(w))
        if (f(a) > 0) != (f(b) > 0):
            return illinois(f, a, b, scale)
    raise ValueError("no bracket")


def root_in(fluid, T, P, a, b, program=True):
    """The root in the grid's bracket [a, b] of the float pressure; where the program's difference quotients
    move the root out of it, the bracket widened a little (the root must rise with density there)."""
    f = lambda r: fluid.pressure(T, r, program) - P
    a, b = mp.mpf(a), mp.mpf(b)
    for w in ("0", "1e-3", "3e-3", "1e-2"):
        lo, hi = a * (1 - mp.mpf(w)), b * (1 + mp.mpf(w))
        if (f(lo) > 0) != (f(hi) > 0):
            r = illinois(f, lo, hi, P)
            assert mp.diff(lambda x: fluid.pressure(T, x, program), r) > 0, (fluid.name, T, P, r)
            return r
    raise ValueError("no bracket for %s at %s K, %s kPa" % (fluid.name, T, P))


def rising_crossings(ps, P, first, last):
    return [i for i in range(max(first, 1), last + 1) if ps[i - 1] < P <= ps[i]]


def vapour_root(fluid, T, P, xs, ps, marks, program=True):
    """The least dense state with pressure P, when it lies below the vapour spinodal."""
    imax, imin, itop = marks
    found = rising_crossings(ps, P, 1, itop)
    if not found or found[0] > imax:
        return None
    return root_in(fluid, T, P, xs[found[0] - 1], xs[found[0]], program)


def liquid_root(fluid, T, P, xs, ps, marks, program=True):
    """The densest state with pressure P, when it lies above the liquid spinodal."""
    imax, imin, itop = marks
    found = rising_crossings(ps, P, 1, itop)
    if not found or found[-1] <= imin:
        return None
    return root_in(fluid, T, P, xs[found[-1] - 1], xs[found[-1]], program)


def fbisect(f, a, b):
    fa = f(a)
    for _ in range(80):
        m = (a + b) / 2
        fm = f(m)
        if (fm > 0) == (fa > 0):
            a, fa = m, fm
        else:
            b = m
    return (a + b) / 2


def saturation(fluid, T, xs, ps):
    """The equation's own saturation pressure at T (equal P and g of liquid and vapour)."""
    marks = spinodals(xs, ps, float(fluid.rhoc))
    imax, imin, itop = marks
    Tf = float(T)
    tau = float(fluid.Tc) / Tf

    def fgibbs(rho):
        delta = rho / float(fluid.rhoc)
        h = 1e-6 * delta
        d = (fluid.fphir(tau, delta + h) - fluid.fphir(tau, delta - h)) / (2 * h)
        return fluid.fphir(tau, delta) + delta * d + math.log(delta)

    def roots(P):
        f = lambda r: fluid.fpressure(Tf, r) - P
        found = rising_crossings(ps, P, 1, itop)
        rv = fbisect(f, xs[found[0] - 1], xs[found[0]])
        rl = fbisect(f, xs[found[-1] - 1], xs[found[-1]])
        return rl, rv

    # bisection in floats (the difference of g falls with P), then Newton on both densities at full precision
    lo, hi = max(ps[imin], 1e-9 * ps[imax]), ps[imax]
    for _ in range(60):
        mid = (lo + hi) / 2
        rl, rv = roots(mid)
        if fgibbs(rl) - fgibbs(rv) > 0:
            lo = mid
        else:
            hi = mid
    # then a secant on P at full precision, each point with both densities solved near the float ones
    rl0, rv0 = roots((lo + hi) / 2)

    def mdg(P):
        f = lambda r: fluid.pressure(T, r, False) - P
        rl, rv = near_root(f, rl0, P), near_root(f, rv0, P)
        return fluid.gibbs(T, rl) - fluid.gibbs(T, rv)
    mid = mp.mpf((lo + hi) / 2)
    p0, p1 = mid * (1 - mp.mpf("1e-9")), mid * (1 + mp.mpf("1e-9"))
    g0, g1 = mdg(p0), mdg(p1)
    for _ in range(30):
        if g1 == g0:
            break
        p2 = p1 - g1 * (p1 - p0) / (g1 - g0)
        p0, g0, p1 = p1, g1, p2
        g1 = mdg(p1)
        if abs(p1 - p0) < 1e-20 * p1:
            break
    assert abs(g1) < 1e-16, (fluid.name, T, g1)
    return p1, marks


def branch(fluid, T, P, rho, rho_ref, h_ref):
    if rho is None:
        return ["", "", "", ""]
    dP = mp.diff(lambda r: fluid.pressure(T, r), rho)
    dh = mp.diff(lambda r: fluid.h_res(T, r), rho)
    return [mp.nstr(rho, 20), mp.nstr(fluid.h_res(T, rho) - h_ref, 17), mp.nstr(rho * dP, 8), mp.nstr(dh / dP, 8)]


def row(fluid, T, P, xs, ps, marks, Psat):
    rho_ref = mp.mpf(mp.nstr(Psat / (1000 * fluid.R * T), 6))
    h_ref = fluid.h_res(T, rho_ref)
    rl = liquid_root(fluid, float(T), float(P), xs, ps, marks)
    rv = vapour_root(fluid, float(T), float(P), xs, ps, marks)
    return ([fluid.name, mp.nstr(T, 12), mp.nstr(P, 12), mp.nstr(rho_ref, 6)] + branch(fluid, T, P, rl, rho_ref, h_ref) +
            branch(fluid, T, P, rv, rho_ref, h_ref))


W = "src/properties/helmholtz/"
FLUIDS = [
    # program name, terms, GasConstant, Mw, Tc, reducing density (kg/m3), central differences
    ("CarbonDioxide", table_terms("CarbonDioxideResidual"), "8.3144", "44.01", "304.128", "467.6", False),
    ("Ammonia", table_terms("AmmoniaResidual"), "8.3144", "17.03", "405.4", "225", False),
    ("Methane", table_terms("MethaneResidual"), "8.3144", "16.043", "190.564", "162.66", False),
    ("Nitrogen", table_terms("NitrogenResidual"), "8.314344", "28.0134", "126.193", "11.177*28.0134", False),
    ("Argon", table_terms("ArgonResidual"), "8.31451", "39.948", "150.687", "535.6", False),
    ("Oxygen", table_terms("OxygenResidual"), "8.31434", "31.9988", "154.581", "436.1436", False),
    ("Ethane", table_terms("EthaneResidual"), "8.3144", "30.07", "305.33", "206.5904", False),
    ("R134a", table_terms("R134aResidual"), "8.3144", "102.032", "374.1799", "508", False),
    ("R22", table_terms("R22Residual"), "8.31451", "86.4686", "369.28", "520", False),
    ("R32", table_terms("R32Residual"), "8.3144", "52.024", "351.255", "424", False),
    ("R152a", table_terms("R152aResidual"), "8.314471", "66.051", "386.41", "368", False),
    ("R123", table_terms("R123Residual"), "8.31451", "152.93", "456.831", "550", False),
    ("R23", table_terms("R23Residual"), "8.31451", "70.014", "299.2793", "1/0.0019014913396576936", False),
    ("R125", table_terms("R125Residual"), "8.314471", "120.022", "339.165", "568", False),
    ("Neon", table_terms("NeonResidual"), "8.3144", "20.179", "44.49", "23.88*20.179", False),
    ("Ethylene", table_terms("EthyleneResidual"), "8.31434", "28.054", "282.3452", "214.164236", False),
    ("Methanol", methanol_terms(), "8.31448", "32.04216", "513.38", "281.496", False),
    ("n-pentane", table_terms("nPentaneResidual"), "8.31451", "72.147", "469.7", "3.2155776*72.147", False),
    ("Cyclohexane", table_terms("CyclohexaneResidual"), "8.31434", "84.1608", "553.64", "3.2438*84.1608", False),
    ("Isopentane", table_terms("IsopentaneResidual"), "8.3143", "72.151", "460.39", "3.2709179*72.151", False),
    ("RC318", table_terms("RC318Residual"), "8.31451", "200.04", "388.38", "3.09938*200.04", False),
    ("Propylene", table_terms("PropyleneResidual"), "8.31434", "42.0804", "365.5699", "223.388", False),
    ("Hydrogen", table_terms("HydrogenResidual"), "8.31434", "2.01594", "33.19", "14.936*2.01594", False),
    ("CarbonMonoxide", table_terms("CarbonMonoxideResidual"), "8.31431", "28.001", "132.8", "10.85*28.001", False),
    ("Xenon", table_terms("XenonResidual"), "8.314472", "131.293", "289.733", "8.40*131.293", False),
    ("n-Hexane", source_power_terms(W + "bwr_fluids.cpp", "HexanePower"), "8.315952424", "86.172", "507.85",
     "2.715922819*86.172", False),
    ("Helium", mbwr_terms("helium_mbwr_32.csv"), "8.31431", "4.0026", "5.1953", "17.399*4.0026", False),
    ("Propane", mbwr_terms("propane_mbwr_32.csv"), "8.31434", "44.098", "369.85", "5.0*44.098", False),
    ("Isobutane", mbwr_terms("isobutane_mbwr_32.csv"), "8.31434", "58.125", "407.85", "3.86*58.125", False),
    ("n-Butane", mbwr_terms("n_butane_mbwr_32.csv"), "8.31434", "58.125", "425.16", "3.92*58.125", False),
    ("Steam_IAPWS", "water", "0.46151805*18.015268", "18.015268", "647.096", "322", False),
]

SHARES = ["0.9", "0.95", "0.98", "0.99", "0.995", "0.999"]
FACTORS = ["-1e-2", "-1e-3", "-1e-4", "1e-4", "1e-3", "1e-2"]
# states named on their own: fluid, T K, P kPa
NAMED = [("Neon", "43.6002", "2407.2565"), ("R134a", "373.8057", "4027.764")]


def value(text):
    v = mp.mpf(1)
    for factor in text.split("*"):
        if "/" in factor:
            a, b = factor.split("/")
            v *= mp.mpf(a) / mp.mpf(b)
        else:
            v *= mp.mpf(factor)
    return v


def main():
    only = set(sys.argv[1:])
    out = ["# T-P states next to the saturation line of the Helmholtz fluids from the published equations at 30",
           "# digits (scripts/reference/phase_boundary_reference.py): both single-phase densities of the pressure,",
           "# h as the difference from a dilute gas at rho_ref, K = rho dP/drho, dhdP = dh/dP on the isotherm",
           "fluid,T_K,P_kPa,rho_ref_kg_m3,rho_liquid,dh_liquid,K_liquid,dhdP_liquid,rho_vapour,dh_vapour,K_vapour,"
           "dhdP_vapour"]
    skipped = []
    for name, terms, gas, Mw, Tc, rhoc, numeric in FLUIDS:
        if only and name not in only:
            continue
        fluid = Fluid(name, terms, value(gas), value(Mw), value(Tc), value(rhoc), numeric)
        temperatures = [(mp.mpf(mp.nstr(mp.mpf(s) * fluid.Tc, 8)), None) for s in SHARES]
        temperatures += [(mp.mpf(T), mp.mpf(P)) for n, T, P in NAMED if n == name]
        for T, named in temperatures:
            xs, ps = scan(fluid, float(T))
            if not has_loop(ps):
                # above the equation's own critical temperature (hydrogen's equation is the parahydrogen
                # one, critical at 32.94 K, under the normal-hydrogen Tc 33.19 K): no saturation pressure
                skipped.append("%s %s K" % (name, mp.nstr(T, 8)))
                print(name, mp.nstr(T, 8), "no two phases", flush=True)
                continue
            Psat, marks = saturation(fluid, T, xs, ps)
            pressures = [named] if named is not None else [mp.mpf(mp.nstr(Psat * (1 + mp.mpf(f)), 10)) for f in FACTORS]
            for P in pressures:
                out.append(",".join(row(fluid, T, P, xs, ps, marks, Psat)))
            print(name, mp.nstr(T, 8), mp.nstr(Psat, 10), flush=True)
    if skipped:
        out.insert(3, "# no two phases in the equation at: " + ", ".join(skipped))
    path = os.path.join(ROOT, "tests", "data", "fluid_checks", "phase_boundary_states.csv")
    if only:
        path += ".part"
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
