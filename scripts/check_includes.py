#!/usr/bin/env python3
"""Checks the include graph of src/: dependencies point down only, and no two units include each other.

Floors, lowest first: platform; core; compiler, properties, tables, files, fitting; solver; driver; driver/models (the
Qt-free models of the windows: plots, property diagrams, typeset equations, the diagram's drawing); commands and
report; the window folders (WINDOW_FOLDERS: shell, results, window_kit, debug, formatted, table_windows, plots, diagram,
report_window, settings_dialogs, macros, printing, plot_dialogs, fit_dialogs, plot3d); platform/widgets (the Qt form of the
platform services) sits on the platform floor and includes nothing above it. A file may
include files of its own floor or a lower one, with these exceptions: the solver never includes the compiler,
properties never include the compiler or the solver, the models, the report writer and the commands include
neither (they reach them through driver/), and no window folder includes the compiler or the
solver (windows reach them through commands/ and driver/). These forbidden pairs hold also through other
folders' headers: a window file that includes a driver/ header which includes a compiler/ header fails
too (the headers of the file's own floor and below are followed to the end). Among the folders and among the headers the
include graph has no cycle; nor among the units of code of one folder (a unit is a header with its
source file of the same name) in the folders of UNIT_CYCLE_FOLDERS.

The program's own run mode (whether it runs without a person, hidden or for the command server) is held by the
command layer (commands/program_mode) and read where work starts; the work carries it down as its mode. A file of a
folder below commands/ that names the holder (MODE_HOLDER_NAMES: its reader, its scope, or the free flags it
replaced) fails, as an upward include does.

Not caught: cycles between the units of the other engine folders below driver/ (compiler, solver, core,
platform, properties, tables: their units include each other's headers in rings today), and calls
between source files that include no header of each other (the evaluator and its token handlers recurse
through each other by design).

The floors above are also drawn in words in src/README.md (the first fenced block); the check fails when the
drawing and FLOORS put the folders on different floors, so that the two cannot drift apart.

Usage: check_includes.py [SRC_DIR]. Prints each offending include and exits with status 1 when there is
one.
"""
import os
import re
import sys

FLOORS = {
    "platform": 0, "platform/widgets": 0,
    "core": 1,
    "compiler": 2, "properties": 2, "tables": 2, "files": 2, "fitting": 2,
    "solver": 3,
    "driver": 4,
    "driver/models": 5,
    "commands": 6, "report": 6,
}
# The window folders: the Qt Widgets side of the program. Every one sits on the top floor and reaches the
# engine through commands/, driver/, core/ and platform/ (and its sibling window folders), never through
# the compiler or the solver. A new window folder is added here and nowhere else.
WINDOW_FOLDERS = ("shell", "results", "window_kit", "debug", "formatted", "table_windows", "plots", "diagram", "report_window", "settings_dialogs", "macros", "printing", "plot_dialogs", "fit_dialogs", "plot3d")
WINDOW_FLOOR = 7
for _window in WINDOW_FOLDERS:
    FLOORS[_window] = WINDOW_FLOOR
# The folders whose units of code never include each other in a ring.
UNIT_CYCLE_FOLDERS = ("files", "fitting", "report", "driver", "driver/models", "commands", "platform/widgets") + WINDOW_FOLDERS
FORBIDDEN = {("solver", "compiler"), ("properties", "compiler"), ("properties", "solver"),
             ("report", "compiler"), ("report", "solver"), ("driver/models", "compiler"), ("driver/models", "solver"),
             ("commands", "compiler"), ("commands", "solver")}
FORBIDDEN |= {(window, engine) for window in WINDOW_FOLDERS for engine in ("compiler", "solver")}
FORBIDDEN |= {("platform/widgets", engine) for engine in ("compiler", "solver")}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# The names of the program's mode holder, and the free flags it replaced: never named below commands/.
MODE_HOLDER_NAMES = ("ProgramRunMode", "ProgramMode", "TProgramMode", "TProgramModeScope", "SilentMode", "HiddenMode",
                     "DDEActive")
MODE_HOLDER = re.compile(r"\b(" + "|".join(MODE_HOLDER_NAMES) + r")\b")
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)


def mode_holder_names(path, text):
    """The names of the program's mode holder that a file of a folder below commands/ uses in its code (comments
    and string literals aside)."""
    folder = folder_of(path)
    if folder not in FLOORS or FLOORS[folder] >= FLOORS["commands"]:
        return []
    code = COMMENT.sub(lambda m: '""' if m.group(0).startswith('"') else " ", text)
    names = sorted(set(MODE_HOLDER.findall(code)))
    return [f"{path}: names {name}: the program's run mode is read where work starts (commands/), never in {folder}"
            for name in names]


def folder_of(path):
    """The folder (floor key) of a path relative to src/."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "platform" and parts[1] == "widgets":
        return "platform/widgets"
    if len(parts) >= 3 and parts[0] == "driver" and parts[1] == "models":
        return "driver/models"
    return parts[0]


def unit_of(path):
    """The unit of code of a path: the path without its extension (shell/main_window)."""
    return os.path.splitext(path)[0]


def strongly_connected(graph):
    """Tarjan's components of size above one, each sorted, iteratively."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def hidden_forbidden_includes(src, include_lists):
    """Files that see a forbidden folder through the headers of another folder: each file of a folder with
    a forbidden pair, followed through the headers it includes (not those of its own folder, which are
    checked as files themselves) down to a header of the forbidden folder."""
    problems = []
    forbidden_of = {}
    for source, target in FORBIDDEN:
        forbidden_of.setdefault(source, set()).add(target)
    for path in sorted(include_lists):
        source = folder_of(path)
        targets = forbidden_of.get(source)
        if not targets:
            continue
        seen = set()
        work = [(included, included) for included in include_lists[path] if folder_of(included) != source]
        while work:
            header, first = work.pop()
            if header in seen:
                continue
            seen.add(header)
            folder = folder_of(header)
            if folder in targets:
                if first != header:
                    problems.append(f"{path}: sees {header} through {first}: {source} never includes {folder}")
                continue
            if folder == source:
                continue
            work.extend((included, first) for included in include_lists.get(header, ()))
    return problems


def readme_floors(readme):
    """The floors drawn in the first fenced block of the README, lowest first: each a set of folders. A floor
    starts on a line that begins at the margin; the window floor lists its folders after "windows" up to the
    parenthesis, the others begin with their folders ("compiler/  properties/ ...")."""
    with open(readme, encoding="utf-8") as handle:
        text = handle.read()
    parts = text.split("```")
    if len(parts) < 3:
        return None
    floors = []
    for line in parts[1].splitlines():
        if not line or line[0] in " |":
            continue
        if line.startswith("windows"):
            listed = line[len("windows"):].split("(")[0]
            folders = {f.strip().rstrip("/") for f in listed.replace(":", "").split(",") if f.strip()}
        else:
            folders = set()
            for word in line.split():
                if not re.fullmatch(r"[a-z_]+(/[a-z_]+)*/", word):
                    break
                folders.add(word.rstrip("/"))
        if folders:
            floors.append(folders)
    floors.reverse()
    return floors


def floor_mismatches(src):
    """Where src/README.md's drawing of the floors and FLOORS disagree."""
    readme = os.path.join(src, "README.md")
    if not os.path.exists(readme):
        return []
    drawn = readme_floors(readme)
    if not drawn:
        return [f"{readme}: no drawing of the floors found"]
    ours = [{folder for folder, floor in FLOORS.items() if floor == level} for level in sorted(set(FLOORS.values()))]
    if drawn == ours:
        return []
    return ["src/README.md draws the floors (lowest first) " + " | ".join(", ".join(sorted(f)) for f in drawn)
            + " but check_includes.py has " + " | ".join(", ".join(sorted(f)) for f in ours)]


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    src = os.path.normpath(src)
    problems = []
    folder_graph, header_graph, unit_graph = {}, {}, {}
    include_lists = {}
    for directory, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(directory, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            source = folder_of(path)
            with open(full, encoding="latin-1") as handle:
                text = handle.read()
            include_lists[path] = [i for i in INCLUDE.findall(text) if os.path.exists(os.path.join(src, i))]
            problems.extend(mode_holder_names(path, text))
            for included in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(src, included)):
                    continue  # not a file of src/ (generated elsewhere or a system header in quotes)
                target = folder_of(included)
                if source not in FLOORS or target not in FLOORS:
                    problems.append(f"{path}: includes {included}: folder not on a known floor")
                    continue
                if FLOORS[target] > FLOORS[source]:
                    problems.append(f"{path}: includes {included}: {source} is below {target}")
                elif (source, target) in FORBIDDEN:
                    problems.append(f"{path}: includes {included}: {source} never includes {target}")
                if target != source:
                    folder_graph.setdefault(source, set()).add(target)
                if path.endswith(".h"):
                    header_graph.setdefault(path, set()).add(included)
                if target == source and source in UNIT_CYCLE_FOLDERS and unit_of(included) != unit_of(path):
                    unit_graph.setdefault(unit_of(path), set()).add(unit_of(included))
    problems.extend(hidden_forbidden_includes(src, include_lists))
    problems.extend(floor_mismatches(src))
    for component in strongly_connected(folder_graph):
        problems.append("folders include each other: " + ", ".join(component))
    for component in strongly_connected(header_graph):
        problems.append("headers include each other: " + ", ".join(component))
    for component in strongly_connected(unit_graph):
        problems.append("units of one folder include each other: " + ", ".join(component))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
