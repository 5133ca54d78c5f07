#!/usr/bin/python3
"""COP of the R22 vapour-compression cycle of examples/r22_refrigeration_cycle.eqn (evaporator -10 C,
condenser 40 C, saturated vapour leaving the evaporator, saturated liquid leaving the condenser,
isentropic compressor, isenthalpic valve) on the Helmholtz equation of state of R22 of W. Wagner, V. Marx
and A. Pruss, Int. J. Refrig. 16, 373 (1993), with Tc = 369.28 K, rho_c = 520 kg/m3, M = 86.4686,
R = 8.31451 J/(mol K) and the ideal-gas part
  phi0 = ln delta - 11.88291821 + 8.09245192 tau + 3.00671581 ln tau + sum c_i ln(1 - exp(-b_i tau)).
Saturation states come from the equation's own phase equilibrium (equal pressure and Gibbs energy).

Usage: r22_cycle_reference.py RESIDUAL_CSV OUTPUT
RESIDUAL_CSV: tools/data/r22_wagner_marx_pruss_residual.csv (columns i, n, t, d, l).
"""
import csv
import math
import sys

TC, RHOC, M, RGAS = 369.28, 520.0, 86.4686, 8.31451
R = RGAS / M  # kJ/(kg K)
C = [2.22706659, 1.87129085, 3.9321463, 1.10074668]
B = [1.55580861, 2.82862148, 4.82421333, 11.392964]


def load(path):
    terms = []
    with open(path) as f:
        for row in csv.reader(line for line in f if not line.startswith("#")):
            if row[0] == "i":
                continue
            terms.append((float(row[1]), float(row[2]), float(row[3]), int(row[4])))
    return terms


class R22:
    def __init__(self, terms):
        self.terms = terms

    def phir(self, tau, delta):
        """phi_r and its derivatives d/ddelta, d/dtau, d2/ddelta2."""
        p = pd = pt = pdd = 0.0
        for n, t, d, l in self.terms:
            e = math.exp(-delta ** l) if l > 0 else 1.0
            base = n * tau ** t * delta ** d * e
            dl = l * delta ** l if l > 0 else 0.0
            p += base
            pd += base * (d - dl) / delta
            pt += base * t / tau
            pdd += base * ((d - dl) * (d - 1 - dl) - l * dl) / delta ** 2
        return p, pd, pt, pdd

    def phi0(self, tau, delta):
        p = math.log(delta) - 11.88291821 + 8.09245192 * tau + 3.00671581 * math.log(tau)
        pt = 8.09245192 + 3.00671581 / tau
        for c, b in zip(C, B):
            p += c * math.log(1 - math.exp(-b * tau))
            pt += c * b / (math.exp(b * tau) - 1)
        return p, pt

    def props(self, T, rho):
        tau, delta = TC / T, rho / RHOC
        pr, prd, prt, prdd = self.phir(tau, delta)
        p0, p0t = self.phi0(tau, delta)
        P = rho * R * T * (1 + delta * prd)
        h = R * T * (1 + tau * (p0t + prt) + delta * prd)
        s = R * (tau * (p0t + prt) - p0 - pr)
        g = R * T * (1 + p0 + pr + delta * prd)
        dPdrho = R * T * (1 + 2 * delta * prd + delta * delta * prdd)
        return P, h, s, g, dPdrho

    def density(self, T, P, rho):
        for _ in range(200):
            Pc, _, _, _, dP = self.props(T, rho)
            step = (Pc - P) / dP
            rho_new = rho - step
            if rho_new <= 0:
                rho_new = rho / 2
            if abs(rho_new - rho) < 1e-12 * rho:
                return rho_new
            rho = rho_new
        return rho

    def saturation(self, T):
        """Equal P and g; Newton on the two densities."""
        theta = 1 - T / TC
        Ps = 4988.5 * math.exp((TC / T) * (-7.12505905806 * theta + 2.13594632671 * theta ** 1.5
                                            - 1.85470171486 * theta ** 2 - 3.18937899429 * theta ** 4.5
                                            + 7.65063249703 * theta ** 12.5))
        rl = self.density(T, Ps, 1400.0)
        rv = self.density(T, Ps, Ps / (R * T))
        for _ in range(100):
            Pl, _, _, gl, dPl = self.props(T, rl)
            Pv, _, _, gv, dPv = self.props(T, rv)
            # dg/drho = dP/drho / rho at constant T
            J = [[dPl, -dPv], [dPl / rl, -dPv / rv]]
            F = [Pl - Pv, gl - gv]
            det = J[0][0] * J[1][1] - J[0][1] * J[1][0]
            drl = (F[0] * J[1][1] - F[1] * J[0][1]) / det
            drv = (J[0][0] * F[1] - J[1][0] * F[0]) / det
            rl -= drl
            rv -= drv
            if abs(drl) < 1e-13 * rl and abs(drv) < 1e-13 * rv:
                break
        return rl, rv

    def state_Ps(self, P, s, T):
        """Vapour at pressure P and entropy s, by the secant method on T."""
        def f(T):
            rho = self.density(T, P, P / (R * T))
            return self.props(T, rho)[2] - s, rho
        T0, T1 = T, T + 1
        f0, _ = f(T0)
        for _ in range(100):
            f1, rho = f(T1)
            if abs(f1) < 1e-14:
                break
            T0, T1, f0 = T1, T1 - f1 * (T1 - T0) / (f1 - f0), f1
        return T1, rho


def main():
    eos = R22(load(sys.argv[1]))
    Te, Tk = 263.15, 313.15
    _, rv_e = eos.saturation(Te)
    _, h1, s1, _, _ = eos.props(Te, rv_e)
    rl_c, rv_c = eos.saturation(Tk)
    P_high, h3, _, _, _ = eos.props(Tk, rl_c)
    T2, rho2 = eos.state_Ps(P_high, s1, Tk + 10)
    h2 = eos.props(T2, rho2)[1]
    cop = (h1 - h3) / (h2 - h1)
    with open(sys.argv[2], "w") as f:
        f.write("# R22 cycle (evaporator -10 C, condenser 40 C, isentropic compressor) on the Helmholtz equation\n"
                "# of W. Wagner, V. Marx and A. Pruss (1993), computed by tools/r22_cycle_reference.py\n")
        f.write(f"P_high_kPa,{P_high:.6f}\nh1_kJ_kg,{h1:.6f}\nh2_kJ_kg,{h2:.6f}\nh3_kJ_kg,{h3:.6f}\nCOP,{cop:.6f}\n")
    print(f"P_high {P_high:.4f} kPa, h1 {h1:.4f}, h2 {h2:.4f} (T2 {T2:.3f} K), h3 {h3:.4f}, COP {cop:.5f}")


if __name__ == "__main__":
    main()
