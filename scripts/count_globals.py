#!/usr/bin/env python3
"""Counts the program-wide mutable variables of the C++ sources under src/.

What counts:
  * namespace-scope variable definitions (named or anonymous namespace, `inline` variables in headers,
    `thread_local` ones too) that are neither `constexpr` nor `const` (a pointer to const whose own
    value can change, `const T* p`, counts);
  * static data members declared in a class body that are neither `constexpr` nor `const`.

How it finds them (a heuristic, not a C++ parser):
  * comments, string and character literals and preprocessor lines are blanked first;
  * braces are tracked with what opened them: a namespace (or `extern "C"`) keeps namespace scope, a
    class/struct/union body is a class scope, an enum, a function body or a lambda is skipped whole,
    and any other brace is taken as part of an initializer of the statement it stands in;
  * every `;`-terminated statement at namespace or class scope is a candidate. Dropped: `using`,
    `typedef`, `template`, `friend`, `static_assert`, forward declarations of types, `extern`
    declarations without an initializer (the definition is what counts), anything whose declarator
    has a parenthesis outside template arguments (a function; `(*name)` is a function pointer and
    counts), out-of-class definitions `T C::x` (the in-class declaration counted), and at class scope
    anything not `static`;
  * `int a, b;` counts as two.
Not counted: function-local statics, macros that expand to variables, variable templates.

Usage: count_globals.py [--list] [root]   (root defaults to the src/ folder next to this script)
"""

import os
import re
import sys
from collections import Counter

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.cc')


def blank_comments_and_literals(text):
    """Comments, literals and preprocessor lines become spaces; newlines stay for line numbers."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == '#':
            # a preprocessor line, with its continuations
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append(' \n')
                    i += 2
                    continue
                out.append(' ')
                i += 1
            continue
        if c == '\n':
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                out.append(' ')
                i += 1
            continue
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20])
        if raw:
            end = text.find(')' + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:end]))
            i = end
            continue
        if c in '"\'':
            # a digit separator (1'000) is no character literal
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * max(0, j - i - 1) + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def strip_template_arguments(text):
    """Removes <...> groups (nested), so that std::function<void()> shows no parenthesis."""
    previous = None
    while previous != text:
        previous = text
        text = re.sub(r'<[^<>;{}]*>', ' ', text)
    return text


def strip_parentheses(text):
    """Removes (...) groups (nested): default arguments are no initializer."""
    previous = None
    while previous != text:
        previous = text
        text = re.sub(r'\([^()]*\)', ' ', text)
    return text


def split_top_level(text, separator):
    parts, depth, start = [], 0, 0
    for k, ch in enumerate(text):
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth = max(0, depth - 1)
        elif ch == separator and depth == 0:
            parts.append(text[start:k])
            start = k + 1
    parts.append(text[start:])
    return parts


SKIPPED_STARTS = re.compile(
    r'^(using|typedef|template|friend|static_assert|namespace|return|case|default|goto)\b')
TYPE_DECLARATION = re.compile(r'^(class|struct|union|enum)\b[^=(]*$')


def mutable_variable_names(statement, class_scope):
    """The names the statement defines as mutable variables (empty when it defines none)."""
    s = re.sub(r'\[\[.*?\]\]', ' ', statement)
    s = re.sub(r'^\s*(public|private|protected)\s*:', ' ', s)
    s = ' '.join(s.split())
    if not s or SKIPPED_STARTS.match(s) or TYPE_DECLARATION.match(s):
        return []
    if re.search(r'\b(constexpr|consteval|typedef|operator)\b', s):
        return []
    words = set(re.findall(r'\w+', s))
    if class_scope and 'static' not in words:
        return []
    if 'extern' in words and '=' not in s and '{' not in s:
        return []
    names = []
    type_head = ''
    for k, part in enumerate(split_top_level(strip_template_arguments(s), ',')):
        declarator = part.split('=')[0].split('{')[0]
        pointer = re.search(r'\(\s*\*\s*([\w:]+)\s*\)', declarator)
        if pointer:
            name = pointer.group(1)
            head = declarator[:pointer.start()]
        else:
            if '(' in declarator or ')' in declarator:
                if k == 0:
                    return []
                continue
            m = re.search(r'([\w:~]+)\s*(\[[^\]]*\]\s*)*$', declarator)
            if not m:
                continue
            name = m.group(1)
            head = declarator[:m.start()]
        if k == 0:
            type_head = re.sub(r'[*&\s]+$', '', head)
        else:
            head = type_head + ' ' + head
        if '::' in name or name in ('const', 'volatile') or not re.match(r'[A-Za-z_]', name):
            continue
        # const counts only when nothing after it makes the variable itself changeable (const T* p).
        consts = [mm.end() for mm in re.finditer(r'\bconst\b', head)]
        if consts and '*' not in head[consts[-1]:]:
            continue
        names.append(name)
    return names


def scan(text):
    """Yields (line, name, kind) for each mutable variable of a blanked source text."""
    stack = []  # 'ns', 'class', 'skip' or 'init'
    pending, pending_line = [], None
    line = 1

    def scope():
        for entry in reversed(stack):
            if entry != 'init':
                return entry
        return 'ns'

    for ch in text:
        if ch == '\n':
            line += 1
            pending.append(' ')
            continue
        current = scope()
        if current == 'skip':
            if ch == '{':
                stack.append('skip')
            elif ch == '}':
                stack.pop()
                if scope() != 'skip':
                    pending, pending_line = [], None
            continue
        if ch == '{':
            head = ' '.join(''.join(pending).split())
            if stack and stack[-1] == 'init':
                stack.append('init')
                pending.append('{')
            elif re.search(r'(^|\s)(inline\s+)?namespace\b[^=()]*$', head) or re.fullmatch(r'extern\s*""', head):
                stack.append('ns')
                pending, pending_line = [], None
            elif re.search(r'\benum\b', head) and '=' not in head:
                stack.append('skip')
            elif re.search(r'\b(class|struct|union)\b', head) and '(' not in head and '=' not in head:
                stack.append('class')
                pending, pending_line = [], None
            elif '=' in re.sub(r'\([^()]*\)', ' ', strip_parentheses(head)):
                stack.append('init')
                pending.append('{')
            elif re.search(r'\)\s*(const|noexcept|override|final|mutable|->.*)?\s*$', head):
                stack.append('skip')
            elif re.search(r'[\w>\]]\s*$', head):
                stack.append('init')
                pending.append('{')
            else:
                stack.append('skip')
            continue
        if ch == '}':
            if stack and stack[-1] == 'init':
                stack.pop()
                pending.append('}')
            elif stack:
                stack.pop()
                pending, pending_line = [], None
            continue
        if ch == ';' and (not stack or stack[-1] != 'init'):
            statement = ''.join(pending)
            for name in mutable_variable_names(statement, current == 'class'):
                yield (pending_line or line), name, ('static member' if current == 'class' else 'namespace scope')
            pending, pending_line = [], None
            continue
        if pending_line is None and not ch.isspace():
            pending_line = line
        pending.append(ch)


def main(argv):
    listing = '--list' in argv
    args = [a for a in argv if a != '--list']
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
    root = os.path.normpath(root)
    found = []
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                text = blank_comments_and_literals(f.read())
            for line, variable, kind in scan(text):
                if kind == 'namespace scope' and name.endswith(('.h', '.hpp')):
                    kind = 'namespace scope, header'
                found.append((os.path.relpath(path, root), line, variable, kind))
    found.sort()
    if listing:
        for path, line, variable, kind in found:
            print(f'{path}:{line}: {variable} ({kind})')
    by_kind = Counter(kind for _, _, _, kind in found)
    by_folder = Counter(path.split(os.sep)[0] for path, _, _, _ in found)
    print(f'program-wide mutable variables in {root}: {len(found)}')
    for kind, count in sorted(by_kind.items()):
        print(f'  {kind}: {count}')
    for folder, count in sorted(by_folder.items()):
        print(f'  {folder}/: {count}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
