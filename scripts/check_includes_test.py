#!/usr/bin/env python3
"""Runs check_includes.py on small source trees that each hold one kind of fault, and on a clean one."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


def run_on(files):
    """Writes the files (path -> list of included paths, or a text) under a new src/ and runs the check on
    it."""
    with tempfile.TemporaryDirectory() as root:
        for path, includes in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="latin-1") as handle:
                if isinstance(includes, str):
                    handle.write(includes)  # a text file (the README's drawing of the floors)
                else:
                    handle.write("".join(f'#include "{included}"\n' for included in includes))
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, check=False)
        return result.returncode, result.stdout


CLEAN = {
    "core/problem_state.h": [],
    "compiler/compile_driver.h": ["core/problem_state.h"],
    "solver/solve_drivers.h": ["core/problem_state.h"],
    "driver/engine.h": ["core/problem_state.h"],
    "driver/engine.cpp": ["driver/engine.h", "compiler/compile_driver.h", "solver/solve_drivers.h"],
    "commands/command_registry.h": ["driver/engine.h"],
    "results/solution_form.h": ["commands/command_registry.h"],
    "shell/main_window.h": ["results/solution_form.h", "driver/engine.h", "core/problem_state.h"],
    "shell/main_window.cpp": ["shell/main_window.h"],
}


sys.path.insert(0, os.path.dirname(SCRIPT))
from check_includes import WINDOW_FOLDERS  # noqa: E402  (the drawing follows the script's own list)

WINDOWS = ", ".join(folder + "/" for folder in WINDOW_FOLDERS)


def drawing(windows=WINDOWS, engine="compiler/  properties/  tables/  files/  fitting/"):
    """A README with the drawing of the floors (windows first, platform last)."""
    return ("# Folders\n\n```\n"
            f"windows    {windows} (qor_ui):\n   |       they include commands/ and driver/\n"
            "commands/  report/   the user commands\n   |\ndriver/models/    the Qt-free models of the windows\n   |\n"
            "driver/    StartEngine()\n   |\n"
            "solver/    evaluator   (never includes compiler/)\n   |\n"
            f"{engine}        (properties never include\n   |              compiler/ or solver/)\n"
            "core/      program-wide state\n   |\nplatform/  platform/widgets/  stand-ins\n```\n\n| folder | owns |\n")


class CheckIncludes(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        self.assertEqual(run_on(CLEAN), (0, ""))
        self.assertEqual(run_on({**CLEAN, "README.md": drawing()}), (0, ""))
        # the command layer and the windows read the program's mode; a comment or a text below them may name it
        self.assertEqual(run_on({**CLEAN, "commands/program_mode.h": "TRunMode ProgramRunMode();\n",
                                 "shell/startup.cpp": "bool Quiet() { return commands::ProgramMode().Silent; }\n",
                                 "driver/engine.cpp": "// the command fills the mode from ProgramRunMode()\n"
                                                      "const char* k = \"SilentMode\";\n"}), (0, ""))

    def test_each_fault_is_named(self):
        cases = [
            ("window includes the compiler", {"shell/speedbar.cpp": ["compiler/compile_driver.h"]},
             "shell/speedbar.cpp: includes compiler/compile_driver.h: shell never includes compiler"),
            ("window includes the solver", {"plots/plot.cpp": ["solver/solve_drivers.h"]},
             "plots/plot.cpp: includes solver/solve_drivers.h: plots never includes solver"),
            ("the Qt form of the platform includes core", {"platform/widgets/gform.cpp": ["core/problem_state.h"]},
             "platform/widgets/gform.cpp: includes core/problem_state.h: platform/widgets is below core"),
            ("upward include", {"driver/table_runs.cpp": ["commands/command_registry.h"]},
             "driver is below commands"),
            ("commands includes a window", {"commands/runs.cpp": ["shell/main_window.h"]},
             "commands is below shell"),
            ("the models include the compiler", {"driver/models/plot_setup.cpp": ["compiler/compile_driver.h"]},
             "driver/models/plot_setup.cpp: includes compiler/compile_driver.h: driver/models never includes compiler"),
            ("the models include a command", {"driver/models/plot_setup.cpp": ["commands/command_registry.h"]},
             "driver/models is below commands"),
            ("a window sees the solver through a models header",
             {"driver/models/plot_axes.h": ["solver/solve_drivers.h"], "plots/plot_window.cpp": ["driver/models/plot_axes.h"]},
             "plots/plot_window.cpp: sees solver/solve_drivers.h through driver/models/plot_axes.h"),
            ("units of a window folder in a ring",
             {"shell/a.h": [], "shell/a.cpp": ["shell/a.h", "shell/b.h"], "shell/b.h": [],
              "shell/b.cpp": ["shell/b.h", "shell/a.h"]},
             "units of one folder include each other: shell/a, shell/b"),
            ("units of the files folder in a ring",
             {"files/a.h": [], "files/a.cpp": ["files/a.h", "files/b.h"], "files/b.h": [],
              "files/b.cpp": ["files/b.h", "files/a.h"]},
             "units of one folder include each other: files/a, files/b"),
            ("units of the report folder in a ring",
             {"report/a.h": ["report/b.h"], "report/a.cpp": ["report/a.h"], "report/b.h": [],
              "report/b.cpp": ["report/b.h", "report/a.h"]},
             "units of one folder include each other: report/a, report/b"),
            ("window folders in a ring", {"results/solution_view.cpp": ["shell/main_window.h"]},
             "folders include each other: results, shell"),
            ("window sees the compiler through a driver header",
             {"driver/displays.h": ["driver/outcome.h"], "driver/outcome.h": ["compiler/compile_driver.h"],
              "shell/progress_form.h": ["driver/displays.h"]},
             "shell/progress_form.h: sees compiler/compile_driver.h through driver/displays.h: "
             "shell never includes compiler"),
            ("window sees the solver through a commands header",
             {"commands/runs.h": ["solver/solve_drivers.h"], "plots/plot.cpp": ["commands/runs.h"]},
             "plots/plot.cpp: sees solver/solve_drivers.h through commands/runs.h"),
            ("commands includes the compiler", {"commands/solve_cli.cpp": ["compiler/compile_driver.h"]},
             "commands/solve_cli.cpp: includes compiler/compile_driver.h: commands never includes compiler"),
            ("commands sees the solver through a driver header",
             {"driver/searches.h": ["solver/solve_drivers.h"], "commands/solve_cli.cpp": ["driver/searches.h"]},
             "commands/solve_cli.cpp: sees solver/solve_drivers.h through driver/searches.h: "
             "commands never includes solver"),
            ("the solver reads the program's mode",
             {"solver/minmax.cpp": "bool Quiet() { return commands::ProgramRunMode().Silent; }\n"},
             "solver/minmax.cpp: names ProgramRunMode: the program's run mode is read where work starts"),
            ("core keeps a free flag of the program's mode", {"core/problem_state.h": "inline bool SilentMode = false;\n"},
             "core/problem_state.h: names SilentMode"),
            ("a driver file sets the program's mode for a step",
             {"driver/table_runs.cpp": "void F() { const TProgramModeScope s(TProgramModeScope::TFlag::Silent, true); }\n"},
             "driver/table_runs.cpp: names TProgramModeScope"),
            ("the files floor reads the server flag", {"files/solution_file.cpp": "bool Served() { return DDEActive; }\n"},
             "files/solution_file.cpp: names DDEActive"),
            ("the README puts a folder on another floor",
             {"README.md": drawing(engine="compiler/  properties/  tables/  files/")},
             "src/README.md draws the floors"),
            ("the README leaves out a window folder",
             {"README.md": drawing(windows=WINDOWS.replace("macros/, ", ""))},
             "src/README.md draws the floors"),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                status, output = run_on({**CLEAN, **extra})
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
