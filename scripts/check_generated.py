#!/usr/bin/env python3
"""Regenerates a generated source from the coefficient tables in tools/data/ into a build folder and compares
it byte for byte with the checked-in file.

    scripts/check_generated.py helmholtz SOURCE_DIR WORK_DIR
    scripts/check_generated.py martinhou SOURCE_DIR WORK_DIR
    scripts/check_generated.py r22 SOURCE_DIR WORK_DIR

helmholtz: scripts/helmholtz_tables.py -> src/properties/helmholtz/fluid_tables.cpp.
martinhou: tools/fit_martin_hou.py -> src/properties/martinhou/mh_sets_fitted.cpp and the two test fixtures
in tests/data/martinhou/. r22: tools/r22_cycle_reference.py -> tests/data/martinhou/r22_cycle_reference.csv.
The fit needs numpy: when no interpreter here has it, the check exits with 77
(skipped) and says so.
"""
import difflib
import os
import subprocess
import sys

SKIPPED = 77


def interpreter_with_numpy():
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.path.exists(candidate) and subprocess.run(
                [candidate, "-c", "import numpy"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return candidate
    return None


def compare(generated, checked_in):
    with open(generated, "rb") as f:
        new = f.read()
    with open(checked_in, "rb") as f:
        old = f.read()
    if new == old:
        print("same: %s" % checked_in)
        return True
    print("DIFFERENT: %s is not what its generator writes from the tables" % checked_in)
    diff = difflib.unified_diff(old.decode(errors="replace").splitlines(), new.decode(errors="replace").splitlines(),
                                "checked-in", "regenerated", lineterm="", n=1)
    for i, line in enumerate(diff):
        if i == 40:
            print("...")
            break
        print(line)
    return False


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("helmholtz", "martinhou", "r22"):
        print(__doc__)
        return 2
    which, source, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    tables = os.path.join(source, "tools", "data")
    if which == "helmholtz":
        out = os.path.join(work, "fluid_tables.cpp")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "helmholtz_tables.py"), tables, out],
                       check=True)
        pairs = [(out, os.path.join(source, "src", "properties", "helmholtz", "fluid_tables.cpp"))]
    elif which == "r22":
        out = os.path.join(work, "r22_cycle_reference.csv")
        subprocess.run([sys.executable, os.path.join(source, "tools", "r22_cycle_reference.py"),
                        os.path.join(tables, "r22_wagner_marx_pruss_residual.csv"), out], check=True,
                       stdout=subprocess.DEVNULL)
        pairs = [(out, os.path.join(source, "tests", "data", "martinhou", "r22_cycle_reference.csv"))]
    else:
        python = interpreter_with_numpy()
        if python is None:
            print("SKIPPED: numpy is not installed (Debian package python3-numpy), so the Martin-Hou fit was not rerun")
            return SKIPPED
        names = ["mh_sets_fitted.cpp", "fitted_reference_points.csv", "fitted_saturation_near_critical.csv"]
        outs = [os.path.join(work, n) for n in names]
        subprocess.run([python, os.path.join(source, "tools", "fit_martin_hou.py"), tables] + outs, check=True,
                       stdout=subprocess.DEVNULL)
        fixtures = os.path.join(source, "tests", "data", "martinhou")
        pairs = [(outs[0], os.path.join(source, "src", "properties", "martinhou", names[0])),
                 (outs[1], os.path.join(fixtures, names[1])), (outs[2], os.path.join(fixtures, names[2]))]
    results = [compare(new, old) for new, old in pairs]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
