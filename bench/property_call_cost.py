#!/usr/bin/env python3
"""What one property call costs the user, measured through the whole program, beside the component's figure.

For each fluid and input pair a DUPLICATE problem of N lines is solved by qor-solve as a whole process:

    (P,h):  hh[i] = h0 + i*dh          T[i] = Temperature(F, P=P0, h=hh[i])
    (T,P):  TT[i] = T0 + i*dT          h[i] = Enthalpy(F, T=TT[i], P=P0)

and so is the same problem without the calls (the second line of each pair is a plain product), the baseline.
The figure "through the program" is the processor time of the problem less that of its baseline, divided by N:
what the user pays per call, compile, evaluation, solution check and output included. Units are K, kPa, kJ/kg
and the unit check is off, so that no unit warnings are written. The runs of one fluid and pair are
interleaved round by round with their baseline, and the medians are taken.

The component figure is the property routine alone on the same states (bench_property_call_bench:
the mean processor time of one call), printed beside; the ratio is the first over the second. That
benchmark's one object answers every state warm (a (P,h) call's Newton steps start from the state it
solved last), where the program makes a fresh object for each line; the cold figure (BM_PhCold, BM_TPCold:
each state on an object of its own) and the program's figure over it are printed after the ratio.

With --callgrind the instructions of compiling one property call are counted as well: valgrind's callgrind
counts the instructions spent inside the translation of statements to code words (qor::TranslateStatement and
what it calls; the one-unknown solves the compiler makes of explicit lines are outside it) for the problem and for
its baseline at --callgrind-lines lines, and prints the difference per line.

Usage:
    bench/property_call_cost.py BUILD [--lines 4900] [--rounds 7] [--pin CPU] [--only R134a ...] [--callgrind]
                                  [--no-timing]

BUILD is a build folder with qor-solve and bench_property_call_bench; the data folder is the checkout's data/.
The machine's load average is printed with the figures: other work on the machine raises all of them.
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")

# Fluid name, pressure [kPa], temperature range [K] of the (T,P) runs and of the enthalpy range of the
# (P,h) runs (the enthalpies at the two ends at P0, found by a first run of the program).
FLUIDS = [
    ("R134a", 500.0, 250.0, 400.0),
    ("CarbonDioxide", 5000.0, 230.0, 450.0),
    ("Water", 1000.0, 300.0, 700.0),
    ("Steam_IAPWS", 1000.0, 300.0, 700.0),
    ("Propane", 1000.0, 230.0, 450.0),
    ("Nitrogen", 1000.0, 80.0, 400.0),
    ("Air_ha", 100.0, 250.0, 600.0),
]

HEADER = "$UnitSystem SI K kPa kJ mass\r\n$CheckUnits Off\r\n"


def child_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(exe, path, pin):
    args = ([] if pin is None else ["taskset", "-c", str(pin)]) + [exe, "--data", DATA, path]
    before = child_seconds()
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = child_seconds() - before
    if proc.returncode != 0:
        raise SystemExit("qor-solve failed on %s: %s" % (path, proc.stderr.strip()[:400]))
    return elapsed, proc.stdout


def enthalpy_ends(exe, fluid, p0, t_low, t_high, folder):
    path = os.path.join(folder, "ends.eqn")
    with open(path, "w") as f:
        f.write(HEADER + "h_low = Enthalpy(%s, T=%r, P=%r)\r\nh_high = Enthalpy(%s, T=%r, P=%r)\r\n"
                % (fluid, t_low, p0, fluid, t_high, p0))
    _, out = run(exe, path, None)
    values = dict(line.split(" = ", 1) for line in out.splitlines() if " = " in line)
    return float(values["h_low"]), float(values["h_high"])


def problem_text(pair, fluid, p0, start, end, lines, with_calls):
    step = (end - start) / (lines + 1)
    if pair == "Ph":
        call = "Temperature(%s, P=P0, h=hh[i])" % fluid if with_calls else "0.001*hh[i]*P0"
        body = "hh[i] = h0 + i*dh\r\nT[i] = %s\r\n" % call
        head = "P0 = %r\r\nh0 = %r\r\ndh = %r\r\n" % (p0, start, step)
    else:
        call = "Enthalpy(%s, T=TT[i], P=P0)" % fluid if with_calls else "0.001*TT[i]*P0"
        body = "TT[i] = T0 + i*dT\r\nh[i] = %s\r\n" % call
        head = "P0 = %r\r\nT0 = %r\r\ndT = %r\r\n" % (p0, start, step)
    return HEADER + head + "DUPLICATE i=1,%d\r\n%sEND\r\n" % (lines, body)


def component_figures(build, only):
    exe = os.path.join(build, "bench_property_call_bench")
    if not os.path.exists(exe):
        return {}
    proc = subprocess.run([exe, "--benchmark_format=json"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True)
    if proc.returncode != 0:
        return {}
    figures = {}
    for bench in json.loads(proc.stdout).get("benchmarks", []):
        # BM_Ph/R134a, BM_TP/R134a (BM_PhCold/R134a, BM_TPCold/R134a: fresh objects): the mean processor
        # time of one call in microseconds.
        name = bench.get("name", "")
        if "/" not in name or "cpu_mean_us" not in bench:
            continue
        kind, fluid = name.split("/")[:2]
        figures[(fluid, kind[3:])] = bench["cpu_mean_us"]
    return figures


def instructions_inside(exe, path, function, folder):
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--toggle-collect=" + function,
                    exe, "--data", DATA, "--check", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise SystemExit("no instruction count in " + out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--lines", type=int, default=4900)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--pin", type=int, help="run the processes on this processor only")
    parser.add_argument("--only", nargs="*", help="fluid names")
    parser.add_argument("--callgrind", action="store_true", help="count the instructions of compiling one call")
    parser.add_argument("--callgrind-lines", type=int, default=500)
    parser.add_argument("--no-timing", action="store_true",
                        help="with --callgrind: count the instructions only (no timed runs, no component figures)")
    parser.add_argument("--compile-entry", default="qor::TranslateStatement*",
                        help="the function whose instructions count as compiling (callgrind --toggle-collect)")
    args = parser.parse_args()
    exe = os.path.join(args.build, "qor-solve")
    fluids = [f for f in FLUIDS if not args.only or f[0] in args.only]
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    timed = not (args.no_timing and args.callgrind)
    components = component_figures(args.build, args.only) if timed else {}
    print("%-14s %4s %14s %14s %7s %9s %10s %16s" % ("fluid", "pair", "program us", "component us", "ratio",
                                                     "cold us", "cold ratio",
                                                     "compile Ir/call" if args.callgrind else ""))
    with tempfile.TemporaryDirectory() as folder:
        for fluid, p0, t_low, t_high in fluids:
            h_low, h_high = enthalpy_ends(exe, fluid, p0, t_low, t_high, folder)
            for pair, start, end in (("Ph", h_low, h_high), ("TP", t_low, t_high)):
                paths = {}
                for with_calls in (True, False):
                    path = os.path.join(folder, "%s_%s_%d.eqn" % (fluid, pair, with_calls))
                    with open(path, "w") as f:
                        f.write(problem_text(pair, fluid, p0, start, end, args.lines, with_calls))
                    paths[with_calls] = path
                calls, plain = [], []
                for _ in range(args.rounds if timed else 0):
                    calls.append(run(exe, paths[True], args.pin)[0])
                    plain.append(run(exe, paths[False], args.pin)[0])
                per_call = ((statistics.median(calls) - statistics.median(plain)) / args.lines * 1e6 if timed
                            else float("nan"))
                component = components.get((fluid, pair))
                ratio = per_call / component if component else float("nan")
                cold = components.get((fluid, pair + "Cold"))
                compile_text = ""
                if args.callgrind:
                    small = {}
                    for with_calls in (True, False):
                        path = os.path.join(folder, "cg_%d.eqn" % with_calls)
                        with open(path, "w") as f:
                            f.write(problem_text(pair, fluid, p0, start, end, args.callgrind_lines, with_calls))
                        small[with_calls] = instructions_inside(exe, path, args.compile_entry, folder)
                    compile_text = "%16.0f" % ((small[True] - small[False]) / args.callgrind_lines)
                # a figure not measured (no timing asked for, no component figure) prints as "-"
                print("%-14s %4s %14s %14s %7s %9s %10s %s" % (
                    fluid, pair, "%.1f" % per_call if timed else "-", "%.1f" % component if component else "-",
                    "%.2f" % ratio if timed and component else "-", "%.1f" % cold if cold else "-",
                    "%.2f" % (per_call / cold) if timed and cold else "-", compile_text))
                sys.stdout.flush()
    print("load average: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
