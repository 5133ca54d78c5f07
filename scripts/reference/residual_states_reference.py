#!/usr/bin/env python3
"""Writes tests/data/fluid_checks/residual_states.csv: single-phase states of every Helmholtz fluid of the program
evaluated from its equation of state with mpmath at 30 digits, the derivatives of the residual part exact.

For each fluid (the equations and constants of scripts/reference/phase_boundary_reference.py, which reads the
program's coefficient tables): a compressed liquid at 0.7 Tc and the pressure Pc (the densest density with that
pressure), a dilute vapour at 0.9 Tc and a twentieth of the reducing density, and a dense supercritical state at
1.3 Tc and 1.5 times the reducing density. Along an isotherm the ideal-gas part adds only ln(delta), so the
enthalpy is given as the difference from the same temperature at a hundred-thousandth of the reducing density:
  P = rho R T (1 + delta phir_delta),  h - h(rho_ref) = R T (tau phir_tau + delta phir_delta) at rho less at rho_ref.

Rows: fluid,T_K,rho_kg_m3,P_kPa,dh_kJ_kg (dh: h less h at rho_ref_kg_m3),rho_ref_kg_m3

Run from the repository root: python3 scripts/reference/residual_states_reference.py"""
import os
import sys

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import phase_boundary_reference as ref  # noqa: E402

TARGET = os.path.join(ref.ROOT, "tests", "data", "fluid_checks", "residual_states.csv")


def exact_h(fluid, T, rho):
    tau, delta = fluid.Tc / T, rho / fluid.rhoc
    d_tau = mp.diff(lambda t: fluid.phir(t, delta), tau)
    d_delta = mp.diff(lambda d: fluid.phir(tau, d), delta)
    return fluid.R * T * (tau * d_tau + delta * d_delta)


def liquid_density(fluid, T, P):
    xs, ps = ref.scan(fluid, float(T))
    # the last rising crossing of P on the float scan (to 3.2 times the reducing density)
    found = [i for i in range(1, len(ps)) if ps[i - 1] < float(P) <= ps[i]]
    if not found:
        return None
    return ref.root_in(fluid, T, P, xs[found[-1] - 1], xs[found[-1]], program=False)


def main():
    out = ["# Single-phase states of the Helmholtz fluids from their equations at 30 digits, the residual derivatives",
           "# exact (scripts/reference/residual_states_reference.py); dh = h - h(T, rho_ref)",
           "fluid,T_K,rho_kg_m3,P_kPa,dh_kJ_kg,rho_ref_kg_m3"]
    for name, terms, gas, Mw, Tc, rhoc, numeric in ref.FLUIDS:
        fluid = ref.Fluid(name, terms, ref.value(gas), ref.value(Mw), ref.value(Tc), ref.value(rhoc), False)
        states = []
        T = mp.mpf(mp.nstr(mp.mpf("0.7") * fluid.Tc, 8))
        # the program's Pc is not among the reference's constants: the equation's pressure at (Tc, rhoc)
        Pc = mp.mpf(mp.nstr(fluid.pressure(fluid.Tc, fluid.rhoc, False), 6))
        rho = liquid_density(fluid, T, Pc)
        if rho is not None:
            states.append((T, rho))
        states.append((mp.mpf(mp.nstr(mp.mpf("0.9") * fluid.Tc, 8)), fluid.rhoc / 20))
        states.append((mp.mpf(mp.nstr(mp.mpf("1.3") * fluid.Tc, 8)), fluid.rhoc * mp.mpf("1.5")))
        rho_ref = fluid.rhoc / 100000
        for T, rho in states:
            rho = mp.mpf(mp.nstr(rho, 20))
            P = fluid.pressure(T, rho, False)
            dh = exact_h(fluid, T, rho) - exact_h(fluid, T, rho_ref)
            out.append(",".join([name, mp.nstr(T, 12), mp.nstr(rho, 20), mp.nstr(P, 20), mp.nstr(dh, 20),
                                 mp.nstr(rho_ref, 20)]))
        print(name, flush=True)
    with open(TARGET, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
