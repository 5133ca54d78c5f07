#!/usr/bin/env python3
"""Writes src/properties/helmholtz/fluid_tables.cpp from the published coefficient tables (CSV files of
n, t, d, l and the Gaussian and non-analytic parameters, one folder).

    scripts/helmholtz_tables.py <folder of the CSV tables> > src/properties/helmholtz/fluid_tables.cpp
"""
import csv
import os
import sys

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


def main():
    folder = sys.argv[1]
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
                for k in range(0, len(src), 105):
                    out.append("// " + src[k:k + 105].strip())
                seen.add(src)
        out.append("namespace {")
        power, gauss, nonan, mbwr1 = [], [], [], []
        for file, kind in parts:
            for r in rows(os.path.join(folder, file)):
                if kind == "power":
                    power.append("{%s, %s, %s, %s}" % (number(r["n"]), number(r["t"]), number(r["d"]), r["l"]))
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
    out.append("}  // namespace qor::helmholtz")
    print("\n".join(out))


if __name__ == "__main__":
    main()
