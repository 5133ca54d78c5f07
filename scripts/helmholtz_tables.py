#!/usr/bin/env python3
"""Writes src/properties/helmholtz/fluid_tables.cpp from the published coefficient tables (CSV files of
n, t, d, l and the Gaussian and non-analytic parameters in tools/data/, each with its citation on line 1).

    scripts/helmholtz_tables.py [TABLES_DIR [OUTPUT_CPP]]

TABLES_DIR defaults to tools/data/ of the source tree; without OUTPUT_CPP the file goes to standard output.
"""
import csv
import decimal
import os
import re
import sys
import textwrap

# fluid function name, [(csv file, kind)], where kind is power, gauss, nonanalytic or mbwr
FLUIDS = [
    ("CarbonDioxideResidual", [("co2_span_wagner_residual_1_34.csv", "power_c"),
                               ("co2_span_wagner_residual_35_39.csv", "gauss"),
                               ("co2_span_wagner_residual_40_42.csv", "nonanalytic")]),
    ("AmmoniaResidual", [("ammonia_tillner_roth_1993_residual.csv", "power")]),
    ("MethaneResidual", [("methane_setzmann_wagner_residual_1_36.csv", "power"),
                         ("methane_setzmann_wagner_residual_37_40.csv", "gauss")]),
    ("NitrogenResidual", [("nitrogen_jacobsen_1986_residual.csv", "power")]),
    ("ArgonResidual", [("argon_tegeler_residual_1_37.csv", "power"), ("argon_tegeler_residual_38_41.csv", "gauss")]),
    ("OxygenResidual", [("oxygen_schmidt_wagner_residual.csv", "power")]),
    ("EthaneResidual", [("ethane_friend_residual.csv", "power")]),
    ("AirResidual", [("air_lemmon_2000_residual.csv", "power")]),
    ("R134aResidual", [("r134a_tillner_roth_baehr_residual.csv", "power")]),
    ("R22Residual", [("r22_wagner_marx_pruss_residual.csv", "power")]),
    ("R32Residual", [("r32_tillner_roth_yokozeki_residual.csv", "power")]),
    ("R152aResidual", [("r152a_kim_residual.csv", "power")]),
    ("R123Residual", [("r123_residual_37.csv", "mbwr")]),
    ("R23Residual", [("r23_penoncello_2000_residual.csv", "power")]),
    ("R125Residual", [("r125_sunaga_residual.csv", "power")]),
    ("NeonResidual", [("neon_katti_residual.csv", "power")]),
    ("EthyleneResidual", [("ethylene_jahangiri_residual.csv", "power")]),
    ("nPentaneResidual", [("n_pentane_span_wagner_2003_residual.csv", "power")]),
    ("CyclohexaneResidual", [("cyclohexane_penoncello_residual.csv", "power")]),
    # groups A and B; B's exponentials are exp(-(F_d delta)^l), F_d = 1.00863030999
    ("MethanolResidual", [("methanol_de_reuck_craven_group_A.csv", "power"),
                          ("methanol_de_reuck_craven_group_B.csv", "power_fd:1.00863030999")]),
    ("IsopentaneResidual", [("isopentane_polt_bender_residual.csv", "power_e:1.002528")]),
    ("RC318Residual", [("rc318_platzer_bender_residual.csv", "power_e:0.99943992")]),
    ("PropyleneResidual", [("propylene_angus_1980_residual.csv", "mbwr")]),
    ("HydrogenResidual", [("hydrogen_mbwr40_residual.csv", "power_e:0.91464479")]),
    ("CarbonMonoxideResidual", [("carbon_monoxide_mbwr40_residual.csv", "power_e:1")]),
    ("XenonResidual", [("xenon_lemmon_span_2006_residual.csv", "power")]),
]

# fluid name, csv file of the 32 constants of a modified Benedict-Webb-Rubin equation (converted to the
# Helmholtz form by the program, mbwr.cpp)
MBWR = [
    ("Helium", "helium_mbwr_32.csv"),
    ("Propane", "propane_mbwr_32.csv"),
    ("Isobutane", "isobutane_mbwr_32.csv"),
    ("nButane", "n_butane_mbwr_32.csv"),
]


def number(text):
    text = text.strip()
    if "/" in text:
        a, b = text.split("/")
        return "%s.0L / %s" % (a, b) if "." not in a else "%sL / %s" % (a, b)
    return text + "L"


def rows(path):
    with open(path) as f:
        lines = [l for l in f if not l.startswith("#")]
    return list(csv.DictReader(lines))


def source(path):
    with open(path) as f:
        first = f.readline().strip()
    return first[len("# source: "):] if first.startswith("# source: ") else ""


decimal.getcontext().prec = 30


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                 "tools", "data")
    out = []
    out.append("// Residual parts of the Helmholtz fluids: the published coefficient tables, term by term in the")
    out.append("// publications' order. Written by scripts/helmholtz_tables.py from the tables named in each block.")
    out.append('#include "properties/helmholtz/fluid_tables.h"')
    out.append("")
    out.append("namespace qor::helmholtz {")
    out.append("")
    header = []
    for name, parts in FLUIDS:
        base = name[:-len("Residual")]
        arrays = {"power": None, "gauss": None, "nonanalytic": None, "mbwr1": None}
        out.append("// ---- %s ----" % base)
        seen = set()
        for file, kind in parts:
            src = source(os.path.join(folder, file))
            if src not in seen:
                for line in textwrap.wrap(src, 105):
                    out.append("// " + line)
                seen.add(src)
        out.append("namespace {")
        power, gauss, nonan, mbwr1 = [], [], [], []
        for file, kind in parts:
            for r in rows(os.path.join(folder, file)):
                if kind == "power":
                    power.append("{%s, %s, %s, %s}" % (number(r["n"]), number(r["t"]), number(r["d"]),
                                                       r.get("l") or "0"))
                elif kind.startswith("power_fd:"):
                    # exp(-(F delta)^l) = exp(-F^l delta^l)
                    F = decimal.Decimal(kind.split(":")[1])
                    gamma = F ** int(r["l"])
                    power.append("{%s, %s, %s, %s, %sL}" % (number(r["n"]), number(r["t"]), number(r["d"]), r["l"],
                                                            format(gamma.normalize(), "f")[:24]))
                elif kind.startswith("power_e:"):
                    # e = 1: times exp(-gamma delta^2)
                    gamma = kind.split(":")[1]
                    if r["e"] == "1":
                        g = "" if gamma == "1" else ", %sL" % gamma
                        power.append("{%s, %s, %s, 2%s}" % (number(r["n"]), number(r["t"]), number(r["d"]), g))
                    else:
                        power.append("{%s, %s, %s, 0}" % (number(r["n"]), number(r["t"]), number(r["d"])))
                elif kind == "power_c":
                    power.append("{%s, %s, %s, %s}" % (number(r["n"]), number(r["t"]), number(r["d"]), r["c"]))
                elif kind == "gauss":
                    gauss.append("{%s, %s, %s, %s, %s, %s, %s}" % tuple(
                        number(r[k]) for k in ("n", "t", "d", "alpha", "beta", "gamma", "epsilon")))
                elif kind == "nonanalytic":
                    nonan.append("{%s, %s, %s, %s, %s, %s, %s, %s}" % tuple(
                        number(r[k]) for k in ("n", "a", "b", "beta", "A", "B", "C", "D")))
                elif kind == "mbwr":
                    g = r["group"]
                    if g == "1":
                        mbwr1.append("{%s, %s}" % (number(r["n"]), number(r["t"])))
                    elif g == "2":
                        power.append("{%s, %s, %s, 0}" % (number(r["n"]), number(r["t"]), number(r["d"])))
                    else:
                        power.append("{%s, %s, %s, 2}" % (number(r["n"]), number(r["t"]), number(r["d"])))
        args = []
        for label, items, typ in (("Power", power, "TPowerTerm"), ("Gaussian", gauss, "TGaussianTerm"),
                                  ("NonAnalytic", nonan, "TNonAnalyticTerm"), ("ExpMinusOne", mbwr1, "TExpMinusOneTerm")):
            if items:
                out.append("constexpr %s k%s%s[%d] = {" % (typ, base, label, len(items)))
                for it in items:
                    out.append("    %s," % it)
                out.append("};")
                args.append("k%s%s" % (base, label))
            else:
                args.append("{}")
        while args and args[-1] == "{}":
            args.pop()
        out.append("}  // namespace")
        for label, items, typ in (("Power", power, "TPowerTerm"), ("Gaussian", gauss, "TGaussianTerm"),
                                  ("ExpMinusOne", mbwr1, "TExpMinusOneTerm")):
            if items:
                out.append("std::span<const %s> %s%sTerms() { return k%s%s; }" % (typ, base, label, base, label))
        out.append("const THelmholtzResidual& %s() {" % name)
        out.append("  static const THelmholtzResidual residual(%s);" % ", ".join(args))
        out.append("  return residual;")
        out.append("}")
        out.append("")
    for base, file in MBWR:
        path = os.path.join(folder, file)
        with open(path) as f:
            units = [l for l in f if l.startswith("# units")][0]
        constants = {k: re.search(k + r" = ([0-9.]+)", units).group(1) for k in ("R", "rho_c", "Tc")}
        out.append("// ---- %s (32 constants of the MBWR equation; P in bar, rho in mol/dm3, T in K) ----" % base)
        for line in textwrap.wrap(source(path), 105):
            out.append("// " + line)
        out.append("namespace {")
        items = rows(path)
        out.append("constexpr TMbwrConstant k%sMbwr[%d] = {" % (base, len(items)))
        for r in items:
            out.append("    {%s, %s, %s, %s}," % (number(r["b"]), r["rho_power"], number(r["T_power"]),
                                                  "true" if r["group"] == "exp" else "false"))
        out.append("};")
        out.append("}  // namespace")
        out.append("TMbwrEquation %sMbwr() { return {k%sMbwr, %sL, %sL, %sL}; }" % (
            base, base, constants["R"], constants["rho_c"], constants["Tc"]))
        out.append("")
    out.append("}  // namespace qor::helmholtz")
    text = "\n".join(out) + "\n"
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
