#!/usr/bin/env python3
"""Time from process launch to the shown main window of the qorvant program.

Starts its own Xvfb display, launches the program on it (the xcb platform, as on a desktop) and polls
the X server until a visible window of that process exists; the figure is the wall time from just
before the launch to the first poll that sees the window. Several rounds are run and the minimum and
median are printed with the machine's load average, as other work on the machine slows the start.

Needs Xvfb and xdotool (Debian packages xvfb and xdotool); exits 77 with a note when either is missing.

    bench/window_start.py build/release/qorvant [--rounds 7]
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


def one_round(program, env, timeout):
    with tempfile.TemporaryDirectory() as home:
        run_env = dict(env, HOME=home, XDG_CONFIG_HOME=home)
        start = time.perf_counter()
        process = subprocess.Popen([program], env=run_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while time.perf_counter() - start < timeout:
                if process.poll() is not None:
                    raise SystemExit(f"{program} ended with status {process.returncode} before showing a window")
                if window_shown(run_env, process.pid):
                    return time.perf_counter() - start
                time.sleep(0.002)
            raise SystemExit(f"no window of {program} within {timeout} s")
        finally:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    display = free_display()
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        env = dict(os.environ, DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb")
        deadline = time.time() + 10
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.time() > deadline:
                raise SystemExit("Xvfb did not start")
            time.sleep(0.05)
        times = [one_round(os.path.abspath(args.program), env, args.timeout) for _ in range(args.rounds)]
    finally:
        server.terminate()
        server.wait()
    load = os.getloadavg()
    print(f"window shown after launch: min {min(times) * 1000:.0f} ms, median "
          f"{statistics.median(times) * 1000:.0f} ms over {len(times)} rounds "
          f"(load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
