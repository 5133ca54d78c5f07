#!/usr/bin/python3
"""Fits the viscosity and thermal-conductivity correlations of the Martin-Hou sets 5 (R22), 9 (R134a),
10 (ammonia) and 15 (propane) to this program's own transport of the same fluids (their multiparameter
fluids R22, R134a, Ammonia and Propane), writes them as compiled constants
(src/properties/martinhou/mh_sets_transport.cpp) and prints the deviations.

Usage:
  fit_martin_hou_transport.py --collect QOR_SOLVE REFERENCE_CSV
      evaluates the reference points with the built command-line solver and writes them to REFERENCE_CSV;
  fit_martin_hou_transport.py REFERENCE_CSV OUTPUT_CPP
      fits the correlations to the points of REFERENCE_CSV and writes OUTPUT_CPP.

Each set keeps the form codes and temperature ranges of its correlations; a gas range is narrowed only where
the reference fluid's transport does not reach (and the report says so):
  - gas (dilute) correlation: fitted to the reference at 1 kPa, where the dense-gas correction that the
    program adds is below 0.01 % (form 1: S sqrt(T)/(A + B/T + C/T^2); form 2: S (A + B T + C T^2 + D T^3));
  - liquid correlation (cubic in T): fitted to the saturated liquid of the reference, up to the highest
    saturation temperature the Martin-Hou set accepts.
Both fits minimise the largest relative deviation (least squares reweighted towards the worst points).
Needs numpy.
"""
import csv
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

# set number, Martin-Hou name, reference fluid, highest liquid temperature of the set (K, below its Tc
# or its saturation limit), and per property: form code, gas range, liquid range (K)
SETS = [
    (5, "R22", "R22", 664.5 / 1.8 - 0.5,
     {"viscosity": (1, (250, 440), (170, 360.01)), "conductivity": (2, (230, 645), (144, 340))}),
    (9, "R134a", "R134a", 366.7,
     {"viscosity": (2, (230, 475), (230, 375)), "conductivity": (2, (230, 475), (230, 375))}),
    (10, "Ammonia", "Ammonia", 397.3,
     {"viscosity": (2, (200, 1000), (230, 390)), "conductivity": (2, (230, 900), (244, 406))}),
    (15, "Propane", "Propane", 362.46,
     {"viscosity": (2, (240, 530), (210, 370)), "conductivity": (2, (240, 530), (210, 370))}),
]
FUNCTION = {"viscosity": "Viscosity", "conductivity": "Conductivity"}
GAS_PRESSURE_KPA = 1.0
POINTS = 41


def evaluate(solver, function, fluid, state):
    """One value of the reference transport in SI units, or None outside its range."""
    text = "$UnitSystem SI MASS DEG KPA K KJ\nvalue = %s(%s, %s)\n" % (function, fluid, state)
    with tempfile.NamedTemporaryFile("w", suffix=".eqn", delete=False) as f:
        f.write(text)
        name = f.name
    try:
        run = subprocess.run([solver, name], capture_output=True, text=True)
    finally:
        os.unlink(name)
    if run.returncode != 0:
        return None
    for line in run.stdout.splitlines():
        if line.startswith("value ="):
            return float(line.split("=")[1].split()[0])
    return None


def collect(solver, path):
    rows = []
    for number, _, fluid, liquid_top, props in SETS:
        for prop, (_, gas, liquid) in props.items():
            for phase, (low, high) in (("gas", gas), ("liquid", liquid)):
                if phase == "liquid":
                    high = min(high, liquid_top)

                def value_at(T):
                    state = ("T=%.3f, P=%g" % (T, GAS_PRESSURE_KPA)) if phase == "gas" else ("T=%.3f, x=0" % T)
                    return evaluate(solver, FUNCTION[prop], fluid, state)

                if value_at(high) is None:
                    # the reference ends inside the range: find its last whole kelvin
                    good, bad = float(low), float(high)
                    while bad - good > 0.25:
                        mid = 0.5 * (good + bad)
                        if value_at(mid) is None:
                            bad = mid
                        else:
                            good = mid
                    high = math.floor(good)
                for T in np.linspace(low, high, POINTS):
                    T = round(float(T), 3)
                    value = value_at(T)
                    if value is not None:
                        rows.append((number, fluid, prop, phase, T, value))
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["set", "fluid", "property", "phase", "T_K", "value_SI"])
        for r in rows:
            w.writerow([r[0], r[1], r[2], r[3], "%.3f" % r[4], "%.9g" % r[5]])
    print("%d reference points written" % len(rows))


def minimax_fit(basis, target, weight):
    """Coefficients c minimising max |basis c - target| * weight (Lawson's reweighted least squares)."""
    w = np.ones(len(target))
    best = None
    for _ in range(200):
        sw = np.sqrt(w) * weight
        c, *_ = np.linalg.lstsq(basis * sw[:, None], target * sw, rcond=None)
        err = np.abs(basis @ c - target) * weight
        if best is None or err.max() < best[1]:
            best = (c, err.max())
        w = w * err
        w = w / w.sum()
    return best[0]


def fit_block(form, T, y, phase, scale):
    """Four coefficients of a correlation and its relative deviations at the points."""
    if phase == "gas" and form == 1:
        # scale sqrt(T)/y = A + B/T + C/T^2; relative deviation of y equals that of the right side
        target = scale * np.sqrt(T) / y
        basis = np.column_stack([np.ones_like(T), 1 / T, 1 / T**2])
        c = minimax_fit(basis, target, 1 / target)
        coef = [c[0], c[1], c[2], 0.0]
        model = scale * np.sqrt(T) / (c[0] + c[1] / T + c[2] / T**2)
    else:
        t = T - 273.15 if form == 3 else T
        target = y / scale
        # columns in a centred variable keep the fit well conditioned; converted back to powers of t
        t0, h = 0.5 * (t.max() + t.min()), 0.5 * (t.max() - t.min())
        u = (t - t0) / h
        basis = np.column_stack([np.ones_like(u), u, u**2, u**3])
        d = minimax_fit(basis, target, 1 / target)
        poly = np.polynomial.Polynomial(d)(np.polynomial.Polynomial([-t0 / h, 1 / h]))
        coef = list(poly.coef) + [0.0] * 4
        coef = [float(v) for v in coef[:4]]
        model = scale * (coef[0] + coef[1] * t + coef[2] * t**2 + coef[3] * t**3)
    return coef, model / y - 1


def fit(reference, output):
    data = {}
    with open(reference, newline="") as f:
        for r in csv.DictReader(f):
            key = (int(r["set"]), r["property"], r["phase"])
            data.setdefault(key, []).append((float(r["T_K"]), float(r["value_SI"])))
    blocks = {}
    worst = 0.0
    for number, name, fluid, _, props in SETS:
        for prop, (form, gas, liquid) in props.items():
            block = [float(form)]
            for phase, span in (("gas", gas), ("liquid", liquid)):
                points = sorted(data.get((number, prop, phase), []))
                T = np.array([p[0] for p in points])
                y = np.array([p[1] for p in points])
                if phase == "gas":
                    scale = 1e-12 if prop == "viscosity" else 1.0
                else:
                    scale = 1e-6 if prop == "viscosity" else 1.0
                coef, dev = fit_block(form, T, y, phase, scale)
                low, high = span
                # the range as the set gives it, narrowed to where the reference was evaluated; the liquid
                # keeps its top, above which the set has no liquid states (its Tc or saturation limit)
                low_used = max(low, float(T.min()))
                high_used = high if phase == "liquid" else min(high, float(T.max()))
                block += [low_used, high_used] + coef
                worst = max(worst, float(np.abs(dev).max()))
                narrowed = ""
                if abs(low_used - low) > 1e-9 or abs(high_used - high) > 1e-9:
                    narrowed = "  (range %g-%g narrowed to %g-%g)" % (low, high, low_used, high_used)
                print("set %2d %-8s %-12s %-6s %3d points %7.2f-%7.2f K  max dev %6.3f %%  rms %6.3f %%%s" % (
                    number, name, prop, phase, len(T), T.min(), T.max(), 100 * np.abs(dev).max(),
                    100 * math.sqrt(float(np.mean(dev**2))), narrowed))
            blocks[(number, prop)] = block
    print("largest deviation of a correlation from its reference: %.3f %%" % (100 * worst))
    write_cpp(output, blocks)


def write_cpp(path, blocks):
    lines = [
        "// Viscosity and thermal-conductivity correlations of the Martin-Hou sets 5 (R22), 9 (R134a), 10 (ammonia)",
        "// and 15 (propane): dilute-gas and saturated-liquid correlations fitted by tools/fit_martin_hou_transport.py",
        "// to this program's transport of the same fluids (R22, R134a, Ammonia and Propane), at the points of",
        "// tools/martin_hou_transport_reference.csv. Each block: form code, gas range (K), four gas coefficients,",
        "// liquid range (K), four liquid coefficients.",
        "// Generated file: run the script to change it.",
        '#include "properties/martinhou/mh_sets_data.h"',
        "",
        "namespace qor::mhdata {",
        "",
        "namespace {",
        "",
        "struct TTransportBlocks {",
        "  int SetNumber;",
        "  Extended Viscosity[13];",
        "  Extended Conductivity[13];",
        "};",
        "",
        "const TTransportBlocks Fitted[] = {",
    ]
    for number in sorted({k[0] for k in blocks}):
        def fmt(values):
            return ", ".join(("%.17gL" % v) if v != int(v) or abs(v) > 1e6 else ("%dL" % int(v)) for v in values)
        lines.append("    {%d," % number)
        lines.append("     {%s}," % fmt(blocks[(number, "viscosity")]))
        lines.append("     {%s}}," % fmt(blocks[(number, "conductivity")]))
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "bool FillFittedTransport(int setNumber, TMHCoefficients& set) {",
        "  for (const TTransportBlocks& blocks : Fitted) {",
        "    if (blocks.SetNumber != setNumber) continue;",
        "    for (int i = 0; i < 13; ++i) {",
        "      set[66 + i] = blocks.Viscosity[i];",
        "      set[82 + i] = blocks.Conductivity[i];",
        "    }",
        "    return true;",
        "  }",
        "  return false;",
        "}",
        "",
        "}  // namespace qor::mhdata",
        "",
    ]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main(argv):
    if len(argv) == 4 and argv[1] == "--collect":
        collect(argv[2], argv[3])
    elif len(argv) == 3:
        fit(argv[1], argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
