#!/usr/bin/env python3
"""Writes tests/properties/iapws95_reference.inc: single-phase states of water on the IAPWS-95
formulation evaluated at 50 significant digits with mpmath (density from T and P, then u, h, s, cv, cp
and the speed of sound), the reference of the tests of the steam objects near the saturation line.

Coefficients: W. Wagner and A. Pruss, J. Phys. Chem. Ref. Data 31, 387 (2002), Tables 6.1 and 6.2 (the
IAPWS release R6-95(2018), Tables 1 and 2), with the ideal-gas n1 and n2 that fix the zero of energy and
entropy used by the program. R = 0.46151805 kJ/(kg K), Tc = 647.096 K, rho_c = 322 kg/m3.

Run from the repository root: python3 scripts/reference/iapws95_reference.py"""
import mpmath as mp

mp.mp.dps = 50

IDEAL = [  # i, n, gamma
    (1, "-8.32044648483", None),
    (2, "6.68321052775", None),
    (3, "3.00632", None),
    (4, "0.012436", "1.28728967"),
    (5, "0.97315", "3.53734222"),
    (6, "1.2795", "7.74073708"),
    (7, "0.96956", "9.24437796"),
    (8, "0.24873", "27.5075105"),
]
POLY = [  # n, c, d, t (terms 1 to 51)
    ("0.012533547935523", 0, 1, "-0.5"),
    ("7.8957634722828", 0, 1, "0.875"),
    ("-8.7803203303561", 0, 1, "1"),
    ("0.31802509345418", 0, 2, "0.5"),
    ("-0.26145533859358", 0, 2, "0.75"),
    ("-0.0078199751687981", 0, 3, "0.375"),
    ("0.0088089493102134", 0, 4, "1"),
    ("-0.66856572307965", 1, 1, "4"),
    ("0.20433810950965", 1, 1, "6"),
    ("-6.6212605039687e-05", 1, 1, "12"),
    ("-0.19232721156002", 1, 2, "1"),
    ("-0.25709043003438", 1, 2, "5"),
    ("0.16074868486251", 1, 3, "4"),
    ("-0.040092828925807", 1, 4, "2"),
    ("3.9343422603254e-07", 1, 4, "13"),
    ("-7.5941377088144e-06", 1, 5, "9"),
    ("0.00056250979351888", 1, 7, "3"),
    ("-1.5608652257135e-05", 1, 9, "4"),
    ("1.1537996422951e-09", 1, 10, "11"),
    ("3.6582165144204e-07", 1, 11, "4"),
    ("-1.3251180074668e-12", 1, 13, "13"),
    ("-6.2639586912454e-10", 1, 15, "1"),
    ("-0.10793600908932", 2, 1, "7"),
    ("0.017611491008752", 2, 2, "1"),
    ("0.22132295167546", 2, 2, "9"),
    ("-0.40247669763528", 2, 2, "10"),
    ("0.58083399985759", 2, 3, "10"),
    ("0.0049969146990806", 2, 4, "3"),
    ("-0.031358700712549", 2, 4, "7"),
    ("-0.74315929710341", 2, 4, "10"),
    ("0.4780732991548", 2, 5, "10"),
    ("0.020527940895948", 2, 6, "6"),
    ("-0.13636435110343", 2, 6, "10"),
    ("0.014180634400617", 2, 7, "10"),
    ("0.0083326504880713", 2, 9, "1"),
    ("-0.029052336009585", 2, 9, "2"),
    ("0.038615085574206", 2, 9, "3"),
    ("-0.020393486513704", 2, 9, "4"),
    ("-0.0016554050063734", 2, 9, "8"),
    ("0.0019955571979541", 2, 10, "6"),
    ("0.00015870308324157", 2, 10, "9"),
    ("-1.638856834253e-05", 2, 12, "8"),
    ("0.043613615723811", 3, 3, "16"),
    ("0.034994005463765", 3, 4, "22"),
    ("-0.076788197844621", 3, 4, "23"),
    ("0.022446277332006", 3, 5, "23"),
    ("-6.2689710414685e-05", 4, 14, "10"),
    ("-5.5711118565645e-10", 6, 3, "50"),
    ("-0.19905718354408", 6, 6, "44"),
    ("0.31777497330738", 6, 6, "46"),
    ("-0.11841182425981", 6, 6, "50"),
]
GAUSS = [  # n, d, t, alpha, beta, gamma, epsilon (terms 52 to 54)
    ("-31.306260323435", 3, 0, "20", "150", "1.21", "1"),
    ("31.546140237781", 3, 1, "20", "150", "1.21", "1"),
    ("-2521.3154341695", 3, 4, "20", "250", "1.25", "1"),
]
NONANALYTIC = [  # n, a, b, B, C, D, A, beta (terms 55 and 56)
    ("-0.14874640856724", "3.5", "0.85", "0.2", "28", "700", "0.32", "0.3"),
    ("0.31806110878444", "3.5", "0.95", "0.2", "32", "800", "0.32", "0.3"),
]

R = mp.mpf("0.46151805")  # kJ/(kg K)
TC = mp.mpf("647.096")
RHOC = mp.mpf(322)


def phi0(tau, delta):
    n = {i: mp.mpf(v) for i, v, _ in IDEAL}
    s = mp.log(delta) + n[1] + n[2] * tau + n[3] * mp.log(tau)
    for i, v, g in IDEAL:
        if g is not None:
            s += mp.mpf(v) * mp.log(1 - mp.exp(-mp.mpf(g) * tau))
    return s


def phir(tau, delta):
    s = mp.mpf(0)
    for n, c, d, t in POLY:
        term = mp.mpf(n) * delta ** d * tau ** mp.mpf(t)
        if c:
            term *= mp.exp(-delta ** c)
        s += term
    for n, d, t, alpha, beta, gamma, eps in GAUSS:
        s += mp.mpf(n) * delta ** d * tau ** t * mp.exp(
            -mp.mpf(alpha) * (delta - mp.mpf(eps)) ** 2 - mp.mpf(beta) * (tau - mp.mpf(gamma)) ** 2)
    for n, a, b, B, C, D, A, beta in NONANALYTIC:
        n, a, b, B, C, D, A, beta = (mp.mpf(x) for x in (n, a, b, B, C, D, A, beta))
        d2 = (delta - 1) ** 2
        theta = (1 - tau) + A * d2 ** (1 / (2 * beta))
        Delta = theta ** 2 + B * d2 ** a
        psi = mp.exp(-C * d2 - D * (tau - 1) ** 2)
        s += n * Delta ** b * delta * psi
    return s


def pressure(T, rho):
    tau, delta = TC / T, rho / RHOC
    return rho * R * T * (1 + delta * mp.diff(lambda d: phir(tau, d), delta))


def state(T, P, start_rho):
    T, P = mp.mpf(T), mp.mpf(P)
    rho = mp.findroot(lambda r: pressure(T, r) - P, mp.mpf(start_rho))
    tau, delta = TC / T, rho / RHOC
    p0t = mp.diff(lambda t: phi0(t, delta), tau)
    p0tt = mp.diff(lambda t: phi0(t, delta), tau, 2)
    prd = mp.diff(lambda d: phir(tau, d), delta)
    prdd = mp.diff(lambda d: phir(tau, d), delta, 2)
    prt = mp.diff(lambda t: phir(t, delta), tau)
    prtt = mp.diff(lambda t: phir(t, delta), tau, 2)
    prdt = mp.diff(lambda t, d: phir(t, d), (tau, delta), (1, 1))
    u = R * T * tau * (p0t + prt)
    h = u + P / rho
    s = R * (tau * (p0t + prt) - phi0(tau, delta) - phir(tau, delta))
    cv = -R * tau ** 2 * (p0tt + prtt)
    a = 1 + delta * prd - delta * tau * prdt
    b = 1 + 2 * delta * prd + delta ** 2 * prdd
    cp = cv + R * a ** 2 / b
    w = mp.sqrt(1000 * R * T * (b - a ** 2 / (tau ** 2 * (p0tt + prtt))))
    return rho, u, h, s, cv, cp, w


# (name, T K, P kPa, start density kg/m3): near-saturated liquid and vapour, and states away from the
# line, with the compressed liquid of the (T, h) and (h, s) checks
STATES = [
    ("vapour 100 C, 1 atm", "373.15", "101.325", "0.6"),
    ("liquid 99.9 C, 1 atm", "373.05", "101.325", "958"),
    ("liquid 179.8 C, 1 MPa", "452.95", "1000", "887"),
    ("vapour 180 C, 1 MPa", "453.15", "1000", "5.2"),
    ("liquid 310.9 C, 10 MPa", "584.05", "10000", "690"),
    ("vapour 311.1 C, 10 MPa", "584.25", "10000", "55"),
    ("liquid 365.7 C, 20 MPa", "638.85", "20000", "500"),
    ("vapour 366 C, 20 MPa", "639.15", "20000", "170"),
    ("liquid 300 K, 1 atm", "300", "101.325", "996"),
    ("liquid 300 C, 20 MPa", "573.15", "20000", "735"),
    ("vapour 700 K, 10 MPa", "700", "10000", "35"),
    ("supercritical 650 K, 25 MPa", "650", "25000", "400"),
    ("liquid 50 C, 100 kPa", "323.15", "100", "988"),
    ("liquid 50 C, 1 MPa", "323.15", "1000", "988"),
    ("liquid 50 C, 5 MPa", "323.15", "5000", "990"),
    ("liquid 50 C, 20 MPa", "323.15", "20000", "996"),
    ("liquid 20 C, 5 MPa", "293.15", "5000", "1000"),
    ("liquid 10 C, 20 MPa", "283.15", "20000", "1009"),
    ("liquid 80 C, 10 MPa", "353.15", "10000", "976"),
    ("liquid 1 C, 30 MPa", "274.15", "30000", "1015"),
    ("liquid 100 C, 50 MPa", "373.15", "50000", "980"),
]


def lit(v):
    return mp.nstr(v, 40, min_fixed=0, max_fixed=0, strip_zeros=False).replace("e", "E") + "L"


def main():
    out = ["// Generated by scripts/reference/iapws95_reference.py (IAPWS-95 at 50 digits with mpmath).",
           "// {name, T K, P kPa, rho kg/m3, u kJ/kg, h kJ/kg, s kJ/(kg K), cv, cp kJ/(kg K), w m/s}",
           "inline const Iapws95Reference Iapws95States[] = {"]
    for name, T, P, start in STATES:
        values = state(T, P, start)
        out.append('    {"%s", %sL, %sL, %s},' % (name, T, P, ", ".join(lit(v) for v in values)))
    out.append("};")
    with open("tests/properties/iapws95_reference.inc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
