#!/usr/bin/python3
"""Fits Martin-Hou coefficient sets to reference states of the same fluids and writes them as compiled
constants (src/properties/martinhou/mh_sets_fitted.cpp), with a deviation report on standard output.

Usage: fit_martin_hou.py DATA_DIR OUTPUT_CPP [FIXTURE_CSV [SATURATION_CSV]]

FIXTURE_CSV, when given, receives the reference points the tests compare with: the normal boiling point
(bubble point at 101.325 kPa) and the saturation (bubble) pressure at 0.7 Tc (this program's Tc) of each
set, interpolated in the reference table (ln P against 1/T, cubic through the four nearest rows).
SATURATION_CSV, when given, receives the reference saturation rows from 0.85 Tc of the reference table up
to its last row (0.98 Tc): T, phase, density, and h and s moved to this program's reference state by the
offsets of the fit, so that the tests can hold the program's saturated states to the reference near Tc.

DATA_DIR is tools/data/, which holds martin_hou_fit_reference_<fluid>.csv (see tools/data/README.md for where
each table comes from): saturation rows (liquid and vapour at each of 25
temperatures; for a blend the liquid at the bubble pressure and the vapour at the dew pressure) and
single-phase states, in K, kPa, kg/m3, kJ/kg, kJ/(kg K).

Every constant the program fixes for a set (molar mass, R, b, Tc, Pc, vc, k, alpha = 0, c' = 0, glide flag
G, X, Y) is kept. The fitted parts are all linear in their coefficients and are fitted by least squares:
  - saturated-liquid density (slots 1-7) to the liquid rows;
  - saturation (bubble) pressure, natural-log form (slots 8-12), to the liquid rows' pressures;
  - dew pressure (slots 48-52) to the vapour rows' pressures, for the zeotropic blends;
  - equation-of-state terms A2..C5 (slots 16-27) to the relative pressure of the vapour and gas states;
  - ideal-gas heat capacity (slots 34-38) to h and s of the vapour and gas states, with one free
    offset each for h and s (X and Y stay as fixed: the offsets are the difference of reference states);
  - enthalpy of vaporization of the blends with G > 0.5 (z0 = 0, g1..g5 in slots 57-61).
Needs numpy.
"""
import csv
import math
import sys

import numpy as np

# English units
R_PER_K = 1.8
PSIA_PER_KPA = 1 / 6.894757
LBFT3_PER_KGM3 = 0.0624279606
BTU_PER_KJ = 1 / 2.326
BTUR_PER_KJK = 1 / 4.1868
J = 0.185053

# set: (file, name, Mw, R, b, Tc, Pc, vc, k, G, X, Y, viscosity form, conductivity form, citation)
SETS = [
    (9, "r134a", "R134a", 102.03, 0.1051781, 0.005535127, 673.65, 589.8, 0.03127346, 5.475, 0, 50.373666, -0.094348, 2, 2),
    (10, "ammonia", "Ammonia", 17.031, 0.63, 0.010082, 729.77, 1640, 0.06816, 5.475, 0, 406.73106, -1.02201932, 2, 2),
    (15, "propane", "Propane", 44.097, 0.24349, 0.023069, 665.67, 614.41845, 0.08109, 5.475, 0, 197.80830964, 1.30522066, 2, 2),
    (20, "r141b", "R141b", 116.95, 0.09179409529, 0.0071219, 859.23, 616.4115, 0.034597, 5.475, 0, 59.47681, -0.2416904, 2, 2),
    (21, "r407c", "R407C", 86.202, 0.1245, 0.006976, 647.9, 667, 0.03124, 5.5, 7, 58.365366, -0.04683366, 2, 2),
    (22, "r410a", "R410A", 72.584, 0.147852, 0.006976251, 621.5, 714.5, 0.03276, 5.75, 7, 67.708474, -0.078478, 2, 2),
    (23, "r404a", "R404A", 97.6, 0.10999, 0.00479077, 621.54, 541.888, 0.03279, 5.475, 7, 37.198552, -0.1291221, 2, 2),
    (24, "r507a", "R507A", 98.86, 0.10859, 0.006976, 619, 538.8, 0.03253, 5.475, 0, 35.85053, -0.1322604, 0, 0),
    (25, "r508b", "R508B", 95.39, 0.1125, 0.006902818, 516.86, 569.4, 0.0277, 6.25, 7, 19.232, -0.0693992, 3, 3),
]


CITATIONS = {
    9: "R. Tillner-Roth and H. D. Baehr, J. Phys. Chem. Ref. Data 23, 657 (1994)",
    10: "R. Tillner-Roth, F. Harms-Watzenberg and H. D. Baehr, DKV-Tagungsbericht 20, 167 (1993)",
    15: "B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987)",
    20: "E. W. Lemmon and R. Span, J. Chem. Eng. Data 51, 785 (2006)",
    21: "E. W. Lemmon, Int. J. Thermophys. 24, 991 (2003), pseudo-pure equation of R-407C",
    22: "E. W. Lemmon, Int. J. Thermophys. 24, 991 (2003), pseudo-pure equation of R-410A",
    23: "E. W. Lemmon, Int. J. Thermophys. 24, 991 (2003), pseudo-pure equation of R-404A",
    24: "E. W. Lemmon, Int. J. Thermophys. 24, 991 (2003), pseudo-pure equation of R-507A",
    25: "the R-23/R-116 mixture (46/54 % by mass) with the binary parameters of I. H. Bell and E. W. Lemmon, "
        "J. Chem. Eng. Data 61, 3752 (2016), R-116 of E. W. Lemmon and R. Span (2006) and R-23 of "
        "S. G. Penoncello et al., J. Phys. Chem. Ref. Data 32, 1473 (2003)",
}


def read_reference(path):
    sources = []
    sat, single = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("# source:"):
                sources.append(line[len("# source:"):].strip())
            if line.startswith("#") or line.startswith("section"):
                continue
            r = next(csv.reader([line]))
            row = dict(T=float(r[1]) * R_PER_K, P=float(r[2]) * PSIA_PER_KPA, phase=r[3],
                       rho=float(r[4]) * LBFT3_PER_KGM3, h=float(r[5]) * BTU_PER_KJ, s=float(r[6]) * BTUR_PER_KJK)
            (sat if r[0] == "saturation" else single).append(row)
    return sources, sat, single


class MH:
    """The equation-of-state routines on one set, as the program evaluates them (alpha = 0)."""

    def __init__(self, c, set_number):
        self.c = c
        self.n = set_number

    def d(self, v):
        return min(max(v - self.c[15], 1e-5), 1e5)

    def terms(self, T):
        c = self.c
        E = math.exp(-c[31] * T / c[42])
        return [c[16 + 3 * (i - 2)] + c[17 + 3 * (i - 2)] * T + c[18 + 3 * (i - 2)] * E for i in range(2, 6)]

    def pressure(self, T, v):
        d = self.d(v)
        return self.c[14] * T / d + sum(t / d ** (i + 2) for i, t in enumerate(self.terms(T)))

    def dpdv(self, T, v):
        d = self.d(v)
        return -self.c[14] * T / d ** 2 - sum((i + 2) * t / d ** (i + 3) for i, t in enumerate(self.terms(T)))

    def psat(self, T, dew=False):
        c = self.c
        p = c[48:53] if dew else c[8:13]
        x = 1 - T / c[42]
        return math.exp(p[0] / T + p[1] + p[2] * T + p[3] * (x ** 1.5 if x > 0 else 0) + p[4] * T * T)

    def rho_liquid(self, T):
        c = self.c
        x = max(1e-6, 1 - T / c[42])
        y = x ** (1 / 3)
        return c[1] + c[2] * y + c[3] * y * y + c[4] * x + c[5] * y ** 4 + c[6] * math.sqrt(x) + c[7] * x * x

    def vapour_volume(self, T, P):
        """The largest root of P(T, v) = P, as the program keeps it: scanned down from four times the
        ideal-gas volume in steps of 1 %, then bisected; None when only a liquid-like root exists below Tc."""
        c = self.c
        v = 4 * c[14] * T / P
        while v > 1.05 * c[15]:
            vn = v / 1.01
            if self.pressure(T, vn) > P:
                lo, hi = vn, v
                for _ in range(100):
                    m = (lo + hi) / 2
                    if self.pressure(T, m) > P:
                        lo = m
                    else:
                        hi = m
                root = (lo + hi) / 2
                if T < c[42] and any(self.dpdv(T, root * 1.01 ** k) > 0 for k in range(1, 400)
                                     if root * 1.01 ** k < 4 * c[14] * T / P):
                    return None
                return root
            v = vn
        return None

    def resid_h(self, T, v, P):
        c = self.c
        d = self.d(v)
        E = math.exp(-c[31] * T / c[42])
        return (J * P * v + J * (c[16] / d + c[19] / (2 * d * d) + c[22] / (3 * d ** 3) + c[25] / (4 * d ** 4))
                + J * (1 + c[31] * T / c[42]) * E * (c[18] / d + c[21] / (2 * d * d) + c[24] / (3 * d ** 3) + c[27] / (4 * d ** 4)))

    def resid_s(self, T, v):
        c = self.c
        d = self.d(v)
        E = math.exp(-c[31] * T / c[42])
        return (J * c[14] * math.log(d) - J * (c[17] / d + c[20] / (2 * d * d) + c[23] / (3 * d ** 3) + c[26] / (4 * d ** 4))
                + J * (c[31] / c[42]) * E * (c[18] / d + c[21] / (2 * d * d) + c[24] / (3 * d ** 3) + c[27] / (4 * d ** 4)))

    def enthalpy(self, T, v, P):
        c = self.c
        return (c[34] * T + c[35] * T * T / 2 + c[36] * T ** 3 / 3 + c[37] * T ** 4 / 4 - c[38] / T
                + self.resid_h(T, v, P) + c[39])

    def entropy(self, T, v):
        c = self.c
        return (c[34] * math.log(T) + c[35] * T + c[36] * T * T / 2 + c[37] * T ** 3 / 3 - c[38] / (2 * T * T)
                + self.resid_s(T, v) + c[40])

    def latent(self, T, vg, vf, P):
        c = self.c
        if c[45] > 0.5 and abs(T - c[42]) > 1:
            z = (1 - T / c[42]) ** (1 / 3) - c[56]
            return sum(c[57 + i] * z ** i for i in range(5))
        y = 1 - T / c[42]
        if y <= 0:
            y = 1e-6
        dlnp = -c[8] / T ** 2 + c[10] - 1.5 * c[11] * math.sqrt(y) / c[42] + 2 * c[12] * T
        return J * T * (vg - vf) * P * dlnp


def lsq(A, b, w=None):
    A = np.asarray(A, dtype=float)
    b = np.asarray(b, dtype=float)
    if w is not None:
        w = np.asarray(w, dtype=float)
        A = A * w[:, None]
        b = b * w
    scale = np.linalg.norm(A, axis=0)
    scale[scale == 0] = 1
    x, *_ = np.linalg.lstsq(A / scale, b, rcond=None)
    return x / scale


def fit(entry, data_dir):
    (n, fname, name, mw, R, b, Tc, Pc, vc, k, G, X, Y, vform, cform) = entry
    sources, sat, single = read_reference(f"{data_dir}/martin_hou_fit_reference_{fname}.csv")
    liquid = [r for r in sat if r["phase"] == "liquid"]
    vapour = [r for r in sat if r["phase"] == "vapour"]
    c = [0.0] * 98
    c[14], c[15], c[31], c[41], c[42], c[43], c[45], c[39], c[40] = R, b, k, Pc, Tc, vc, G, X, Y
    blend_lines = G > 0.001

    # saturated-liquid density
    rows = []
    for r in liquid:
        x = max(1e-6, 1 - r["T"] / Tc)
        y = x ** (1 / 3)
        rows.append([1, y, y * y, x, y ** 4, math.sqrt(x), x * x])
    c[1:8] = lsq(rows, [r["rho"] for r in liquid])

    def ln_form(points):
        A = []
        for r in points:
            x = 1 - r["T"] / Tc
            A.append([1 / r["T"], 1, r["T"], x ** 1.5 if x > 0 else 0, r["T"] ** 2])
        return lsq(A, [math.log(r["P"]) for r in points])

    c[8:13] = ln_form(liquid)
    if blend_lines:
        c[48:53] = ln_form(vapour)
        c[55] = 1

    # equation of state: relative pressure of vapour and gas states, linear in A2..C5
    gas = vapour + [r for r in single if r["phase"] != "liquid"]
    A, rhs, w = [], [], []
    for r in gas:
        T, v, P = r["T"], 1 / r["rho"], r["P"]
        d = v - b
        E = math.exp(-k * T / Tc)
        row = []
        for i in range(2, 6):
            row += [1 / d ** i, T / d ** i, E / d ** i]
        A.append([a / P for a in row])
        rhs.append(1 - R * T / d / P)
        w.append(3.0 if r["phase"] == "vapour" and r in vapour else 1.0)
    c[16:28] = lsq(A, rhs, w)
    mh = MH(c, n)

    # ideal-gas heat capacity, on h and s of vapour and gas states. The reference tables use the IIR
    # reference state; the fixed X and Y belong to the reference state of the other sets (h = 0 and s = 0
    # for the saturated liquid at -40 F), so the tables are shifted to it first. The shift is reported.
    T40 = 419.67
    near = sorted(liquid, key=lambda r: abs(r["T"] - T40))[:6]
    ph = np.polyfit([r["T"] for r in near], [r["h"] for r in near], 3)
    ps = np.polyfit([r["T"] for r in near], [r["s"] for r in near], 3)
    offset_h, offset_s = float(np.polyval(ph, T40)), float(np.polyval(ps, T40))
    A, rhs, w = [], [], []
    Tm = sum(r["T"] for r in gas) / len(gas)
    for r in gas:
        T, v, P = r["T"], 1 / r["rho"], r["P"]
        A.append([T, T * T / 2, T ** 3 / 3, T ** 4 / 4, -1 / T])
        rhs.append(r["h"] - offset_h - mh.resid_h(T, v, P) - X)
        w.append(1.0)
        A.append([math.log(T), T, T * T / 2, T ** 3 / 3, -1 / (2 * T * T)])
        rhs.append(r["s"] - offset_s - mh.resid_s(T, v) - Y)
        w.append(Tm)
    c[34:39] = lsq(A, rhs, w)

    # enthalpy of vaporization of the blends whose latent heat has its own correlation
    if G > 0.5:
        A, rhs = [], []
        for rl, rv in zip(liquid, vapour):
            T = rl["T"]
            y = (1 - T / Tc) ** (1 / 3)
            A.append([1, y, y * y, y ** 3, y ** 4])
            rhs.append(rv["h"] - rl["h"])
        c[56] = 0
        c[57:62] = lsq(A, rhs)

    # transport: no correlation of these fluids in this program (negative lower temperatures)
    c[66], c[67], c[73] = vform, -1, -1
    c[82], c[83], c[89] = cform, -1, -1
    return c, sources, sat, single, offset_h, offset_s


def deviations(n, c, sat, single, offset_h, offset_s):
    mh = MH(c, n)
    G = c[45]
    out = {"Psat": 0, "Pdew": 0, "rho_l": 0, "rho_v": 0, "h_l": 0, "h_v": 0, "s_l": 0, "s_v": 0, "rho_gas": 0,
           "h_gas": 0, "s_gas": 0}
    liquid = [r for r in sat if r["phase"] == "liquid"]
    vapour = [r for r in sat if r["phase"] == "vapour"]

    def upd(key, value):
        out[key] = max(out[key], abs(value))

    for rl, rv in zip(liquid, vapour):
        T = rl["T"]
        Pb = mh.psat(T)
        Pd = mh.psat(T, dew=True) if G > 0.001 else Pb
        upd("Psat", 100 * (Pb / rl["P"] - 1))
        upd("Pdew", 100 * (Pd / rv["P"] - 1))
        rho_l = mh.rho_liquid(T)
        upd("rho_l", 100 * (rho_l / rl["rho"] - 1))
        vg = mh.vapour_volume(T, Pd)
        if vg is None:
            out["skipped"] = out.get("skipped", 0) + 1
            continue
        upd("rho_v", 100 * (1 / vg / rv["rho"] - 1))
        hg = mh.enthalpy(T, vg, Pd)
        sg = mh.entropy(T, vg)
        hfg = mh.latent(T, vg, 1 / rho_l, Pd)
        upd("h_v", (hg + offset_h - rv["h"]) * 2.326)
        upd("s_v", (sg + offset_s - rv["s"]) * 4.1868)
        upd("h_l", (hg - hfg + offset_h - rl["h"]) * 2.326)
        upd("s_l", (sg - hfg / T + offset_s - rl["s"]) * 4.1868)
    for r in single:
        if r["phase"] == "liquid":
            continue
        v = mh.vapour_volume(r["T"], r["P"])
        if v is None:
            out["skipped"] = out.get("skipped", 0) + 1
            continue
        upd("rho_gas", 100 * (1 / v / r["rho"] - 1))
        upd("h_gas", (mh.enthalpy(r["T"], v, r["P"]) + offset_h - r["h"]) * 2.326)
        upd("s_gas", (mh.entropy(r["T"], v) + offset_s - r["s"]) * 4.1868)
    return out


def reference_points(sat, tc):
    liquid = sorted((r for r in sat if r["phase"] == "liquid"), key=lambda r: r["T"])

    def ln_p_at(T):
        near = sorted(liquid, key=lambda r: abs(r["T"] - T))[:4]
        poly = np.polyfit([1 / r["T"] for r in near], [math.log(r["P"]) for r in near], 3)
        return float(np.polyval(poly, 1 / T))

    target = math.log(101.325 * PSIA_PER_KPA)
    lo, hi = liquid[0]["T"] * 0.8, liquid[-1]["T"]
    for _ in range(200):
        mid = (lo + hi) / 2
        if ln_p_at(mid) < target:
            lo = mid
        else:
            hi = mid
    nbp = (lo + hi) / 2 / R_PER_K
    p07 = math.exp(ln_p_at(0.7 * tc)) / PSIA_PER_KPA
    return nbp, p07


def cpp_number(x):
    if x == 0:
        return "0"
    return repr(float(x)) + "L"


def main():
    data_dir, output = sys.argv[1], sys.argv[2]
    fixture = sys.argv[3] if len(sys.argv) > 3 else None
    saturation_fixture = sys.argv[4] if len(sys.argv) > 4 else None
    near_critical = []
    points = []
    parts = []
    limits = []
    gas_limits = []
    cases = []
    print("set fluid  max |dev|: Psat% Pdew% rho'% rho''% h'(kJ/kg) h'' s'(kJ/kg-K) s'' | gas rho% h s | offsets h s (kJ/kg, kJ/kg-K)")
    for entry in SETS:
        n, fname, name = entry[0], entry[1], entry[2]
        c, sources, sat, single, oh, os_ = fit(entry, data_dir)
        dev = deviations(n, c, sat, single, oh, os_)
        print(f"{n:3d} {name:7s} {dev['Psat']:.3f} {dev['Pdew']:.3f} {dev['rho_l']:.3f} {dev['rho_v']:.3f} "
              f"{dev['h_l']:.3f} {dev['h_v']:.3f} {dev['s_l']:.5f} {dev['s_v']:.5f} | {dev['rho_gas']:.3f} "
              f"{dev['h_gas']:.3f} {dev['s_gas']:.5f} | {oh * 2.326:.3f} {os_ * 4.1868:.5f} skipped {dev.get('skipped', 0)}")
        nbp, p07 = reference_points(sat, entry[6])
        t_last = max(r["T"] for r in sat)
        for r in sat:
            if r["T"] >= 0.85 / 0.98 * t_last - 1e-9:
                near_critical.append(f"{n},{name},{r['T'] / R_PER_K:.6f},{r['phase']},{r['rho'] / LBFT3_PER_KGM3:.6f},"
                                     f"{(r['h'] - oh) * 2.326:.4f},{(r['s'] - os_) * 4.1868:.6f}")
        points.append(f"{n},{name},{nbp:.4f},{p07:.5f}")
        slots = ", ".join(cpp_number(c[i]) for i in range(98))
        parts.append(f"// {name}: fitted to states of the equation of state of {CITATIONS[n]}\n"
                     f"const Extended Set{n}[98] = {{{slots}}};\n")
        cases.append(f"    case {n}: table = Set{n}; break;")
        # the highest saturation temperature of the reference table (0.98 Tc of its equation), rounded up
        # to 0.01 K: the fit is known to hold up to there, and saturation states above it are refused
        limit_k = math.ceil(max(r["T"] for r in sat) / R_PER_K * 100) / 100
        limits.append(f"    case {n}: return {cpp_number(limit_k)} * 1.8L;  // {limit_k:.2f} K")
        # the highest pressure of the gas states above the critical temperature the set was fitted to (kPa):
        # beyond it the form does not follow its reference
        gas_kpa = max(r["P"] for r in single if r["phase"] == "supercritical gas") / PSIA_PER_KPA
        gas_limits.append(f"    case {n}: return {gas_kpa:.0f} / KPaPerPsia;")
    if fixture:
        with open(fixture, "w") as f:
            f.write("# reference points of the fitted Martin-Hou sets, from the reference tables of the fit\n"
                    "# (tools/fit_martin_hou.py): normal boiling (bubble) point in K, bubble pressure at 0.7 Tc in kPa\n"
                    "set,fluid,nbp_K,psat_07Tc_kPa\n")
            f.write("\n".join(points) + "\n")
    if saturation_fixture:
        with open(saturation_fixture, "w") as f:
            f.write("# saturation rows of the reference tables of the fitted Martin-Hou sets from 0.85 to 0.98 Tc of the\n"
                    "# reference equation (tools/fit_martin_hou.py); h and s in this program's reference state; for a\n"
                    "# blend the liquid is at the bubble pressure and the vapour at the dew pressure\n"
                    "set,fluid,T_K,phase,rho_kg_m3,h_kJ_kg,s_kJ_kgK\n")
            f.write("\n".join(near_critical) + "\n")
    with open(output, "w") as f:
        f.write("// Martin-Hou coefficient sets 9, 10, 15 and 20 to 25, fitted by tools/fit_martin_hou.py to reference\n"
                "// states of the equations of state named with each set (saturation and single-phase states). The\n"
                "// molar mass, R, b, Tc, Pc, vc, k, glide flag, X and Y are this program's fixed constants. The\n"
                "// transport blocks here are empty (negative lower temperatures); sets 9, 10 and 15 take theirs from\n"
                "// mh_sets_transport.cpp (tools/fit_martin_hou_transport.py).\n"
                "// The saturation limits are the highest temperatures of the reference tables (0.98 Tc of each\n"
                "// reference equation): above them the form does not follow its reference. The gas pressure limits are\n"
                "// the highest pressures of the gas states above the critical temperature in the same tables.\n"
                "// Generated file: run the script to change it.\n"
                "#include \"properties/martinhou/mh_sets_data.h\"\n\nnamespace qor::mhdata {\n\nnamespace {\n\n")
        f.write("\n".join(parts))
        f.write("\n}  // namespace\n\nbool FillFittedSet(int setNumber, TMHCoefficients& set) {\n"
                "  const Extended* table = nullptr;\n  switch (setNumber) {\n")
        f.write("\n".join(cases))
        f.write("\n    default: return false;\n  }\n  for (int i = 0; i < MHSlotCount; ++i) set[i] = table[i];\n"
                "  return true;\n}\n\n"
                "Extended FittedSaturationLimit(int setNumber) {\n  switch (setNumber) {\n")
        f.write("\n".join(limits))
        f.write("\n    default: return 0;\n  }\n}\n\n"
                "Extended FittedGasPressureLimit(int setNumber) {\n"
                "  constexpr Extended KPaPerPsia = 6.894757293168361L;\n  switch (setNumber) {\n")
        f.write("\n".join(gas_limits))
        f.write("\n    default: return 0;\n  }\n}\n\n}  // namespace qor::mhdata\n")


if __name__ == "__main__":
    main()
