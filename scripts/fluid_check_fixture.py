#!/usr/bin/env python3
"""Copies the independent check tables of the Helmholtz fluids into tests/data/fluid_checks/ for the
table-driven test: the data rows unchanged, the header reduced to the figures the test reads.

    scripts/fluid_check_fixture.py <folder of the check tables> tests/data/fluid_checks

Also copies the xenon reference table of the folder above (states computed at 40 digits from the equation of
Lemmon and Span, 2006) as xenon_reference.csv, with its constants and zero of h and s as header lines.

Header lines written:
  # <fluid>: states evaluated independently at 40 digits from the coefficient tables and constants of the program
  # sizes p a b h a b s a b cv a b cp a b w a b   (the program's numerical methods at the single-phase states:
      largest effect away from / near the critical point; p, cv, cp, w relative, h kJ/kg, s kJ/(kg K))
  # saturation SatPressure a liquid b vapour c   (relative accuracy of the ancillary pressure and of the
      program's saturated densities against the equation's own phase equilibrium)
"""
import os
import re
import sys

FLUIDS = ["carbon_dioxide", "nitrogen", "r134a", "air", "methane", "ammonia", "argon", "oxygen", "ethane", "r22",
          "r32", "r152a", "r123", "r23", "r125", "helium", "propane", "isobutane", "n_butane",
          "neon", "ethylene", "methanol", "n_pentane", "cyclohexane", "isopentane", "rc318", "n_hexane", "propylene",
          "hydrogen", "carbon_monoxide"]


def main():
    source, target = sys.argv[1], sys.argv[2]
    os.makedirs(target, exist_ok=True)
    for fluid in FLUIDS:
        with open(os.path.join(source, fluid + ".csv")) as f:
            lines = f.read().splitlines()
        comments = [l for l in lines if l.startswith("#")]
        data = [l for l in lines if not l.startswith("#")]
        # the fluid's name and its equation's form, without a note of where the form was printed
        name = re.sub(r"\s+printed in [^)]*", "", comments[0][len("# fluid: "):].split(";")[0])
        sizes = None
        saturation = None
        for c in comments:
            m = re.search(r"p ([0-9.e+-]+) / ([0-9.e+-]+) relative .*?h ([0-9.e+-]+) / ([0-9.e+-]+) kJ/kg, "
                          r"s ([0-9.e+-]+) / ([0-9.e+-]+) kJ/\(kg K\).*?cv ([0-9.e+-]+) / ([0-9.e+-]+), "
                          r"cp ([0-9.e+-]+) / ([0-9.e+-]+), w ([0-9.e+-]+) / ([0-9.e+-]+) relative", c)
            if m:
                g = m.groups()
                sizes = "# sizes p %s %s h %s %s s %s %s cv %s %s cp %s %s w %s %s" % g
            m = re.search(r"SatPressure max \|dev\| ([0-9.e+-]+).*program's saturated densities[^:]*max \|dev\| "
                          r"([0-9.e+-]+) \(liquid\), ([0-9.e+-]+) \(vapour\)", c)
            if m:
                saturation = "# saturation SatPressure %s liquid %s vapour %s" % m.groups()
        out = ["# %s: states evaluated independently at 40 digits from the coefficient tables and constants of the "
               "program" % name]
        if sizes:
            out.append(sizes)
        if saturation:
            out.append(saturation)
        with open(os.path.join(target, fluid + ".csv"), "w") as f:
            f.write("\n".join(out + data) + "\n")

    with open(os.path.join(source, "..", "martin_hou_fit_reference_xenon.csv")) as f:
        lines = f.read().splitlines()
    keep = [l for l in lines if l.startswith("# constants used") or l.startswith("# reference state")
            or l.startswith("# units")]
    keep = [re.sub(r"\(set of .*?\)", "", l) for l in keep]
    out = ["# xenon: states computed at 40 digits from the equation of E. W. Lemmon and R. Span, J. Chem. Eng. "
           "Data 51, 785 (2006)"] + keep + [l for l in lines if not l.startswith("#")]
    with open(os.path.join(target, "xenon_reference.csv"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
