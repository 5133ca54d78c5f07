#!/usr/bin/env python3
"""Time from process launch to the shown main window of the qorvant program.

Starts its own Xvfb display, launches the program on it (the xcb platform, as on a desktop) and polls
the X server until a visible window of that process exists; the figure is the wall time from just
before the launch to the first poll that sees the window. Several rounds are run and the minimum and
median are printed with the machine's load average, as other work on the machine slows the start, and
with them the processor time the program used until its window was seen (all its threads, from
/proc; Linux only).

Needs Xvfb and xdotool (Debian packages xvfb and xdotool); exits 77 with a note when either is missing.

    bench/window_start.py build/release/qorvant [--rounds 11] [--display N] [--cpus 2,3]
                          [--beside build/release/bench_bare_window]

--display N uses display :N (a free number) instead of the first free one from 90 up. --cpus pins the
program and the X server to the processors listed (the figures of one machine then compare from run to
run: the program does not wander between processors that other work keeps busy). --beside names other
programs that are timed the same way, their rounds taken in turn with the program's (so that the load of
the machine falls alike on all): bench_bare_window, a Qt Widgets program that shows one label, gives the
floor that Qt itself costs on the machine; an earlier build of qorvant gives a before and after.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise SystemExit("no free X display number between 90 and 199")


def window_shown(env, pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def processor_seconds(pid):
    """Processor time (user and system, every thread) the process has used so far, from /proc."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return float("nan")
    return total / 1e9


def pinning(cpus):
    """What a child runs before the program: pinned to the processors given (None: not pinned)."""
    if not cpus:
        return None
    return lambda: os.sched_setaffinity(0, cpus)


def page_faults(pid):
    """The minor page faults of the process so far (all its threads), from /proc: a count that other work
    on the machine hardly changes, unlike the times."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[7])
    except (OSError, ValueError, IndexError):
        return -1


def one_round(program, env, timeout, cpus):
    with tempfile.TemporaryDirectory() as home:
        # a runtime folder of the round's own: no lock or socket of an earlier round (or of a copy the
        # user runs) makes this copy wait for another one
        runtime = os.path.join(home, "run")
        os.mkdir(runtime, 0o700)
        run_env = dict(env, HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=runtime)
        start = time.perf_counter()
        errors = open(os.path.join(home, "stderr.txt"), "w+")
        process = subprocess.Popen([program], env=run_env, stdout=subprocess.DEVNULL, stderr=errors,
                                   preexec_fn=pinning(cpus))
        try:
            while time.perf_counter() - start < timeout:
                if process.poll() is not None:
                    errors.seek(0)
                    raise SystemExit(f"{program} ended with status {process.returncode} before showing a window:\n"
                                     + errors.read()[-2000:])
                if window_shown(run_env, process.pid):
                    return time.perf_counter() - start, processor_seconds(process.pid), page_faults(process.pid)
                time.sleep(0.002)
            raise SystemExit(f"no window of {program} within {timeout} s")
        finally:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            errors.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--display", type=int, help="the X display number to start Xvfb on")
    parser.add_argument("--cpus", help="processors to pin the program and the X server to, e.g. 2,3")
    parser.add_argument("--beside", nargs="+", default=[], metavar="PROGRAM",
                        help="other programs timed the same way in the same rounds (the bare Qt floor, an "
                             "earlier build)")
    args = parser.parse_args()
    cpus = {int(c) for c in args.cpus.split(",")} if args.cpus else None
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    display = args.display if args.display is not None else free_display()
    load_before = os.getloadavg()
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=pinning(cpus))
    try:
        env = dict(os.environ, DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb")
        deadline = time.time() + 10
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.time() > deadline:
                raise SystemExit("Xvfb did not start")
            time.sleep(0.05)
        programs = [os.path.abspath(p) for p in [args.program] + args.beside]
        rounds = {p: [] for p in programs}
        for _ in range(args.rounds):
            for program in programs:
                rounds[program].append(one_round(program, env, args.timeout, cpus))
    finally:
        server.terminate()
        server.wait()
    load = os.getloadavg()
    for program in programs:
        times = [wall for wall, _, _ in rounds[program]]
        processor = [cpu for _, cpu, _ in rounds[program]]
        faults = [count for _, _, count in rounds[program]]
        if len(programs) > 1:
            print(f"{program}:")
        print(f"window shown after launch: min {min(times) * 1000:.0f} ms, median "
              f"{statistics.median(times) * 1000:.0f} ms over {len(times)} rounds "
              f"(load {load_before[0]:.1f} before, {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} after"
              f"{', pinned to ' + args.cpus if cpus else ''})")
        # On a busy machine the wall time mostly measures the wait for a processor; the program's own
        # processor time up to the shown window is the steadier figure.
        print(f"processor time of the program until then: min {min(processor) * 1000:.0f} ms, median "
              f"{statistics.median(processor) * 1000:.0f} ms; minor page faults: median {statistics.median(faults):.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
