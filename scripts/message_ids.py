#!/usr/bin/env python3
"""Named message ids.

  message_ids.py generate          writes src/core/message_ids.h from src/core/message_table.cpp
  message_ids.py convert [PATH..]  writes message names in place of bare message ids (default: src tests)
  message_ids.py check [PATH..]    lists bare message ids in code (default: src); status 1 when any

Every id of the message table gets one name in namespace qor::msg, made from the first words of its
text that carry meaning. A name, once given, stays with its id: the lowest id keeps the short name when two
texts start alike, and the later one takes more words (or its id) to stay distinct. The output depends only
on the table, so running the generator twice gives the same header.

A bare message id is a number written where a message id belongs: assigned to or compared with
ErrorNumber, or the first argument of the routines that take a message id (SetError, MessageTextOf,
GetMessageText after its first argument, ReportEqnError and the small error helpers of the subsystems).
`convert` rewrites such numbers as msg:: names (qor::msg:: outside namespace qor) and adds the include;
`check` reports those left. Comments are ignored. The message table itself is exempt.

`convert` also writes the error-state tests in their one form: ErrorNumber > 0 as HasError() and
ErrorNumber <= 0 as NoError() (ErrorNumber == 0 and != 0 also look at warnings and stay as they are).
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TABLE = os.path.join(ROOT, "src", "core", "message_table.cpp")
HEADER = os.path.join(ROOT, "src", "core", "message_ids.h")
GLOBALS = os.path.join(ROOT, "src", "core", "error_state.h")  # defines HasError and NoError
INCLUDE_LINE = '#include "core/message_ids.h"'

STOP_WORDS = {
    "a", "an", "the", "this", "that", "these", "those", "is", "are", "was", "were", "be", "been", "being",
    "has", "have", "had", "to", "of", "in", "on", "at", "by", "for", "with", "as", "or", "and", "it",
    "its", "there", "here", "can", "could", "will", "would", "should", "may", "might", "must", "do",
    "does", "did", "which", "than", "then", "so", "if", "into", "from", "your", "you", "please", "s", "t",
    "equation",
}
# Stems of nouns ending in "ation" that add nothing to a name: they only qualify the noun before them.
STOP_STEMS = ("specif",)

# Ids outside the table: the whole text (an error, or a warning for 900) is in MessageText, or (96) there
# is no text and the error is never shown.
PSEUDO_IDS = {
    96: ("NeverShown", "an error that is reported without any text or box"),
    100: ("TextInMessageText", "an error or summary whose whole text is in MessageText"),
    900: ("WarningInMessageText", "a warning whose whole text is in MessageText"),
    1000: ("TableRunUnbalanced", "a table run whose equations and unknowns differ; text in MessageText"),
}

# Routines whose first argument is a message id.
ID_FIRST = ("SetError", "SetErrorAt", "MessageTextOf", "ReportEqnError", "Raise", "Fail", "ShowWarning",
            "SumSyntaxError", "ShowUnitsFileMessage", "SetHelpAndError", "SetErrorWithHelp")
NUMBER = r"(-?)(\d{1,4})(?![\d.xXeE_])"
PATTERNS = [
    re.compile(r"(\bErrorNumber\s*(?:=|==|!=)\s*)" + NUMBER),
    re.compile(r"(\b(?:" + "|".join(ID_FIRST) + r")\(\s*)" + NUMBER),
    re.compile(r"(\bGetMessageText\(\s*0\s*,\s*)" + NUMBER),
    re.compile(r"(\b(?:error|id)\s*(?:==|!=)\s*)" + NUMBER),
    re.compile(r"(\b(?:EXPECT|ASSERT)_(?:EQ|NE)\(\s*(?:ErrorNumber|LastReportedError|[\w.]*MessageId)\s*,\s*)"
               + NUMBER),
]


def read_table():
    """The (id, text) entries of the message table."""
    with open(TABLE, encoding="latin-1") as handle:
        source = handle.read()
    start = source.index("kMessageTable[] = {")
    end = source.index("};", start)
    body = source[start:end]
    entries = []
    for match in re.finditer(r'\{(\d+),((?:\s*"(?:[^"\\]|\\.)*")+)\s*\}', body):
        parts = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
        entries.append((int(match.group(1)), "".join(parts)))
    return entries


def words_of(text):
    text = re.sub(r"%%\d", " ", text)
    words = re.findall(r"[A-Za-z][A-Za-z0-9]*", text)
    return [w for w in words if w.lower() not in STOP_WORDS and not (w.lower().startswith(STOP_STEMS) and w.lower().rstrip("s").endswith("ation"))]


def camel(words):
    out = []
    for w in words:
        out.append(w if (w.isupper() and len(w) > 1) else w[0].upper() + w[1:].lower())
    return "".join(out)


def names_for(entries):
    """One distinct name per id, decided in id order."""
    taken = {name for name, _ in PSEUDO_IDS.values()}
    names = {ident: name for ident, (name, _) in PSEUDO_IDS.items()}
    for ident, text in sorted(entries):
        words = words_of(text)
        name = None
        for count in range(4, 9):
            candidate = camel(words[:count])
            if candidate and candidate[0].isalpha() and candidate not in taken:
                name = candidate
                break
            if count >= len(words):
                break
        if name is None:
            name = (camel(words[:4]) or "Message") + str(ident)
        if len(name) > 48:
            name = name[:48]
            if name in taken:
                name = name[:44] + str(ident)
        taken.add(name)
        names[ident] = name
    return names


def generate():
    entries = read_table()
    names = names_for(entries)
    lines = [
        "// Generated by scripts/message_ids.py from the message table (core/message_table.cpp); do not edit.",
        "// One name per message id, from the first words of its text (the text itself is in the table). Run the",
        "// script again after adding a message.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace qor::msg {",
        "",
    ]
    for ident, (name, note) in sorted(PSEUDO_IDS.items()):
        lines.append(f"inline constexpr std::int32_t {name} = {ident};  // (not in the table) {note}")
    lines.append("")
    for ident, _ in sorted(entries):
        lines.append(f"inline constexpr std::int32_t {names[ident]} = {ident};")
    lines += ["", "}  // namespace qor::msg", ""]
    data = "\n".join(lines).encode("latin-1")
    with open(HEADER, "wb") as handle:
        handle.write(data)
    return 0


def strip_comments(line, in_block):
    """The code part of a line (comments and string literals blanked), and whether a block comment
    continues."""
    out, i = [], 0
    while i < len(line):
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            out.append(" " * (end + 2 - i))
            i, in_block = end + 2, False
            continue
        c = line[i]
        if line.startswith("//", i):
            break
        if line.startswith("/*", i):
            in_block = True
            continue
        if c in "\"'":
            j = i + 1
            while j < len(line) and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(c + " " * (min(j, len(line)) - i - 1) + (c if j < len(line) else ""))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), in_block


def code_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for directory, _, files in os.walk(path):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield os.path.join(directory, name)


def exempt(path):
    full = os.path.abspath(path)
    return full in (os.path.abspath(TABLE), os.path.abspath(HEADER), os.path.abspath(GLOBALS))


def findings(path):
    """(line number, start, end, sign, id) of each bare id in the code of a file."""
    with open(path, encoding="latin-1") as handle:
        lines = handle.read().split("\n")
    in_block, result = False, []
    for number, line in enumerate(lines):
        code, in_block = strip_comments(line, in_block)
        for pattern in PATTERNS:
            for match in pattern.finditer(code):
                ident = int(match.group(3))
                if ident == 0:
                    continue
                result.append((number, match.start(2), match.end(3), match.group(2), ident))
    return lines, result


def check(paths):
    known = {ident for ident, _ in read_table()} | set(PSEUDO_IDS)
    count = 0
    for path in code_files(paths):
        if exempt(path):
            continue
        lines, found = findings(path)
        for number, _, _, sign, ident in found:
            note = "" if ident in known else " (not in the message table)"
            print(f"{os.path.relpath(path, ROOT)}:{number + 1}: bare message id {sign}{ident}{note}")
            count += 1
    if count:
        print(f"{count} bare message id(s): run scripts/message_ids.py convert")
    return 1 if count else 0


ERROR_TESTS = [
    (re.compile(r"(?<![\w.>:])ErrorNumber\s*>\s*0(?![\d.])"), "HasError()"),
    (re.compile(r"(?<![\w.>:])ErrorNumber\s*<=\s*0(?![\d.])"), "NoError()"),
    (re.compile(r"(?<![\w.>:])qor::ErrorNumber\s*>\s*0(?![\d.])"), "qor::HasError()"),
    (re.compile(r"(?<![\w.>:])qor::ErrorNumber\s*<=\s*0(?![\d.])"), "qor::NoError()"),
]


def convert_error_tests(lines):
    """Rewrites the error-state tests in the code of the lines; returns how many."""
    count, in_block = 0, False
    for number, line in enumerate(lines):
        code, in_block = strip_comments(line, in_block)
        spans = []
        for pattern, replacement in ERROR_TESTS:
            for match in pattern.finditer(code):
                spans.append((match.start(), match.end(), replacement))
        for start, end, replacement in sorted(spans, reverse=True):
            line = line[:start] + replacement + line[end:]
            count += 1
        lines[number] = line
    return count


def convert(paths):
    names = names_for(read_table())
    for path in code_files(paths):
        if exempt(path):
            continue
        lines, found = findings(path)
        found = [f for f in found if f[4] in names]
        if not found:
            tests = convert_error_tests(lines)
            if tests:
                with open(path, "w", encoding="latin-1", newline="\n") as handle:
                    handle.write("\n".join(lines))
                print(f"converted {os.path.relpath(path, ROOT)}: {tests} error test(s)")
            continue
        text = "\n".join(lines)
        prefix = "msg::" if re.search(r"^namespace qor\b", text, re.M) else "qor::msg::"
        # Right to left within a line, so that earlier positions stay valid.
        for number, start, end, sign, ident in sorted(found, key=lambda f: (f[0], -f[1])):
            line = lines[number]
            lines[number] = line[:start] + sign + prefix + names[ident] + line[end:]
        if INCLUDE_LINE not in lines:
            includes = [k for k, l in enumerate(lines) if l.startswith('#include "')]
            own = os.path.splitext(os.path.basename(path))[0]
            place = None
            for k in includes:
                target = lines[k]
                if own and target.startswith(f'#include "') and target.endswith(f'/{own}.h"') and k == includes[0]:
                    continue
                if target > INCLUDE_LINE:
                    place = k
                    break
            if place is None:
                place = includes[-1] + 1 if includes else 0
            lines.insert(place, INCLUDE_LINE)
        convert_error_tests(lines)
        with open(path, "w", encoding="latin-1", newline="\n") as handle:
            handle.write("\n".join(lines))
        print(f"converted {os.path.relpath(path, ROOT)}: {len(found)}")
    return 0


def main(argv):
    if len(argv) < 2 or argv[1] not in ("generate", "convert", "check"):
        print(__doc__)
        return 2
    if argv[1] == "generate":
        return generate()
    if argv[1] == "convert":
        return convert(argv[2:] or [os.path.join(ROOT, "src"), os.path.join(ROOT, "tests")])
    return check(argv[2:] or [os.path.join(ROOT, "src")])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
