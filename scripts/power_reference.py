#!/usr/bin/python3
"""Writes tests/data/power/whole_powers.txt: exact values of u^n for bases u that long double holds
exactly and whole exponents n, against which the "^" operator's whole powers are tested (the result
must be at least as close to the exact value as e^(n ln u) in long double, and correctly rounded).
Needs python3-mpmath (Debian); the program and its tests never do.

Each base is m x 2^e with m a whole number below 2^64, so that it is exact in the 64-bit significand of
a long double. The exact power (computed with 400 bits) is given as the unevaluated sum of two long
doubles hi + lo: hi the power rounded to 64 bits, lo the rest rounded to 64 bits.

Records, one per line, fields separated by blanks, every number a whole decimal:
  POWER m e n hi_sign hi_m hi_e lo_sign lo_m lo_e
meaning u = m x 2^e, and u^n = (hi_sign hi_m x 2^hi_e) + (lo_sign lo_m x 2^lo_e) (sign 1 or -1).
Usage: power_reference.py [OUTPUT]
"""
import os
import random
import sys

import mpmath

LONG_DOUBLE_BITS = 64


def exact_base(value):
    """The long double nearest to value, as (m, e) with m odd or 0."""
    with mpmath.workprec(LONG_DOUBLE_BITS):
        x = mpmath.mpf(value)
    sign, man, exp, _ = x._mpf_
    assert sign == 0 and man > 0
    return int(man), int(exp)


def rounded(value):
    """value rounded to 64 bits, as (sign, m, e) with value = sign * m * 2^e."""
    with mpmath.workprec(LONG_DOUBLE_BITS):
        x = +value
    if x == 0:
        return (1, 0, 0), x
    sign, man, exp, _ = x._mpf_
    return (-1 if sign else 1, int(man), int(exp)), x


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "power", "whole_powers.txt")
    rng = random.Random(59)
    bases = ["2", "3", "10", "0.1", "0.5", "1.5", "300", "293.15", "373.15", "1E-5", "6.02214076E23",
             "1.0000001", "0.9999999", "1.000000000001", "0.7071067811865476", "3.141592653589793",
             "1E100", "1E-100", "12345.678", "8.314462618"]
    bases += ["%.17g" % (10 ** rng.uniform(-30, 30)) for _ in range(30)]
    bases += ["%.17g" % (1 + rng.uniform(-1e-3, 1e-3)) for _ in range(10)]
    exponents = [1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16, 31, 32, 33, 63, 64, -1, -2, -3, -4, -5, -8, -16, -63, -64,
                 65, 100, -65]
    lines = []
    mpmath.mp.prec = 400
    for text in bases:
        m, e = exact_base(text)
        u = mpmath.ldexp(mpmath.mpf(m), e)
        for n in exponents:
            exact = u ** n
            # Only values well inside the long double range (the rule leaves the ends to e^(n ln u)).
            if exact == 0 or abs(mpmath.log(exact, 2)) > 16000:
                continue
            (hs, hm, he), hi = rounded(exact)
            (ls, lm, le), _ = rounded(exact - hi)
            lines.append("POWER %d %d %d %d %d %d %d %d %d" % (m, e, n, hs, hm, he, ls, lm, le))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%d records written to %s" % (len(lines), out))


if __name__ == "__main__":
    main()
