#!/usr/bin/env python3
"""Writes tests/data/fluid_checks/saturation_states.csv: the saturation states of every pure Helmholtz fluid of
the program solved from its own equation of state, and T-P states just off them on both sides, evaluated from
the published equations with mpmath at 30 digits.

The saturation state at T is the equation's own: the pressure at which the liquid and the vapour density of the
isotherm give equal Gibbs energies (phase_boundary_reference.saturation). The sweep: T = 0.5, 0.6, 0.7, 0.8,
0.9, 0.95, 0.98, 0.99, 0.995 and 0.999 Tc (rounded to 8 digits; the test leaves out temperatures below a
fluid's lower limit); P = Psat (1 +- 1E-5, 1E-4, 1E-3, 1E-2), rounded to 12 significant digits. A state above
Psat is a compressed liquid (the densest density with that pressure), one below it a superheated vapour (the
least dense one). The pseudo-pure air is not here: its two-phase states lie between its bubble and dew
pressures, which it keeps.

Equations and constants as scripts/reference/phase_boundary_reference.py takes them (the program's coefficient
tables and constants), every derivative exact as the program takes it.

Rows: kind,fluid,T_K,P_kPa,rho_liquid,rho_vapour
  sat     the saturation state: Psat and both saturated densities (kg/m3)
  liquid  a state above Psat: its density in rho_liquid
  vapour  a state below Psat: its density in rho_vapour

Run from the repository root: python3 scripts/reference/saturation_reference.py [FLUID ...]
(with fluid names, the rows of those fluids go to saturation_states.csv.<first name>; join the parts with
--join)."""
import glob
import os
import sys

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import phase_boundary_reference as ref  # noqa: E402

SHARES = ["0.5", "0.6", "0.7", "0.8", "0.9", "0.95", "0.98", "0.99", "0.995", "0.999"]
OFFSETS = ["-1e-2", "-1e-3", "-1e-4", "-1e-5", "1e-5", "1e-4", "1e-3", "1e-2"]
TARGET = os.path.join(ref.ROOT, "tests", "data", "fluid_checks", "saturation_states.csv")
HEADER = ["# Saturation states of the pure Helmholtz fluids solved from their equations (equal pressure and Gibbs",
          "# energy of the two phases) at 30 digits, and T-P states 1E-5 to 1E-2 (relative in P) off them on both",
          "# sides with the stable phase's density (scripts/reference/saturation_reference.py)",
          "kind,fluid,T_K,P_kPa,rho_liquid,rho_vapour"]


def scan(fluid, T):
    """The isotherm's densities and float pressures as phase_boundary_reference.scan gives them (to 3.2 times
    the reducing density); where the pressure there has not come back above 0, the liquid lies beyond
    (ammonia at half its Tc): then from 1E-5 to 4 times the reducing density, steps of about 0.1 %."""
    xs, ps = ref.scan(fluid, T)
    if ps[-1] > 0:
        return xs, ps
    rc = float(fluid.rhoc)
    xs = [rc * 10 ** (-5 + 5.6 * i / 5600) for i in range(5601)]
    return xs, [fluid.fpressure(float(T), x) for x in xs]


def rows_of(name, terms, gas, Mw, Tc, rhoc, numeric):
    fluid = ref.Fluid(name, terms, ref.value(gas), ref.value(Mw), ref.value(Tc), ref.value(rhoc), numeric)
    out = []
    for share in SHARES:
        T = mp.mpf(mp.nstr(mp.mpf(share) * fluid.Tc, 8))
        xs, ps = scan(fluid, float(T))
        if not ref.has_loop(ps):
            print(name, mp.nstr(T, 8), "no two phases", flush=True)
            out.append("# skipped: %s %s K (no two phases in the equation)" % (name, mp.nstr(T, 8)))
            continue
        try:
            Psat, marks = ref.saturation(fluid, T, xs, ps)
            rl = ref.liquid_root(fluid, float(T), float(Psat), xs, ps, marks, program=False)
            rv = ref.vapour_root(fluid, float(T), float(Psat), xs, ps, marks, program=False)
        except (ValueError, AssertionError, StopIteration) as e:
            # the float scan of the isotherm does not bracket the phases (a loop of the equation deep in
            # the dome at the lowest temperatures)
            print(name, mp.nstr(T, 8), "not solved:", e, flush=True)
            out.append("# skipped: %s %s K (the scan of the isotherm does not bracket the phases)" % (name, mp.nstr(T, 8)))
            continue
        out.append(",".join(["sat", name, mp.nstr(T, 12), mp.nstr(Psat, 20), mp.nstr(rl, 20), mp.nstr(rv, 20)]))
        for offset in OFFSETS:
            P = mp.mpf(mp.nstr(Psat * (1 + mp.mpf(offset)), 12))
            if P > Psat:
                rho = ref.liquid_root(fluid, float(T), float(P), xs, ps, marks)
                out.append(",".join(["liquid", name, mp.nstr(T, 12), mp.nstr(P, 12), mp.nstr(rho, 20), ""]))
            else:
                rho = ref.vapour_root(fluid, float(T), float(P), xs, ps, marks)
                out.append(",".join(["vapour", name, mp.nstr(T, 12), mp.nstr(P, 12), "", mp.nstr(rho, 20)]))
        print(name, mp.nstr(T, 8), mp.nstr(Psat, 12), flush=True)
    return out


def main():
    args = sys.argv[1:]
    if args == ["--join"]:
        parts = sorted(glob.glob(TARGET + ".*"))
        by_name = {}
        for part in parts:
            with open(part) as f:
                for line in f.read().splitlines():
                    key = line.split(",")[1] if not line.startswith("#") else line.split()[2]
                    by_name.setdefault(key, []).append(line)
        out = list(HEADER)
        for fluid in ref.FLUIDS:
            out += by_name.get(fluid[0], [])
        with open(TARGET, "w") as f:
            f.write("\n".join(out) + "\n")
        for part in parts:
            os.remove(part)
        return
    only = set(args)
    out = [] if only else list(HEADER)
    for fluid in ref.FLUIDS:
        if only and fluid[0] not in only:
            continue
        out += rows_of(*fluid)
    path = TARGET + "." + args[0] if only else TARGET
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
