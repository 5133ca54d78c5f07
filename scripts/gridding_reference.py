#!/usr/bin/python3
"""Writes tests/data/gridding/multiquadric_reference.txt: scattered samples of z = sin(x) cos(y) and the
multiquadric radial-basis interpolant of scipy.interpolate.Rbf on a regular grid, against which the
gridding of X-Y-Z plots is tested. Needs python3-numpy and python3-scipy; the program and its tests never do.

The gridding fits sqrt(c + r^2) on coordinates normalised to the unit square of the axis ranges. scipy's
multiquadric is sqrt((r/epsilon)^2 + 1) = sqrt(r^2 + epsilon^2) / epsilon, so with epsilon = sqrt(c) on the
same normalised points both interpolate the data with the same function.

Records, one per line, fields separated by blanks (numbers with 17 significant digits):
  RANGE xmin xmax ymin ymax        the axis ranges
  SHAPE c                          the shape constant of the multiquadric
  POINT x y z                      one scattered sample (in axis units), repeated
  CELLS n                          grid cells along each axis
  NODE i j value exact             scipy's interpolant and sin(x) cos(y) at node (i, j), i along x
Usage: gridding_reference.py [OUTPUT]
"""
import os
import sys

import numpy as np
from scipy.interpolate import Rbf

XMIN, XMAX, YMIN, YMAX = 0.0, 3.0, 0.0, 3.0
SHAPE = 0.02  # the Smoothing bar at 1
POINTS = 200
CELLS = 20


def fmt(v):
    return "%.17g" % v


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "tests", "data", "gridding", "multiquadric_reference.txt")
    rng = np.random.default_rng(20261215)
    x = rng.uniform(XMIN, XMAX, POINTS)
    y = rng.uniform(YMIN, YMAX, POINTS)
    z = np.sin(x) * np.cos(y)
    # the gridding rounds the range widths to doubles before it normalises; these are exact already
    nx = (x - XMIN) / (XMAX - XMIN)
    ny = (y - YMIN) / (YMAX - YMIN)
    rbf = Rbf(nx, ny, z, function="multiquadric", epsilon=np.sqrt(SHAPE))
    lines = ["RANGE %s %s %s %s" % (fmt(XMIN), fmt(XMAX), fmt(YMIN), fmt(YMAX)), "SHAPE " + fmt(SHAPE)]
    lines += ["POINT %s %s %s" % (fmt(a), fmt(b), fmt(c)) for a, b, c in zip(x, y, z)]
    lines.append("CELLS %d" % CELLS)
    for i in range(CELLS + 1):
        for j in range(CELLS + 1):
            gx, gy = i / CELLS, j / CELLS
            value = float(rbf(gx, gy))
            exact = np.sin(XMIN + gx * (XMAX - XMIN)) * np.cos(YMIN + gy * (YMAX - YMIN))
            lines.append("NODE %d %d %s %s" % (i, j, fmt(value), fmt(exact)))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    err = max(abs(float(rbf(a, b)) - c) for a, b, c in zip(nx, ny, z))
    print("wrote", out, "- largest residual at the samples", err)


if __name__ == "__main__":
    main()
