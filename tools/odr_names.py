#!/usr/bin/env python3
"""Lists types of the same name defined in more than one file of one program.

Two classes called alike at namespace scope in two source files break the one-definition rule
once both are linked into one program: their inline member functions (and the library templates
instantiated over them, such as std::vector<T>) share one symbol, the linker keeps one, and the
other file runs code made for a different layout. A type that only one file uses belongs in an
anonymous namespace there; a type several areas need belongs in one header.

The programs: every source outside tests/ and bench/ is linked into the game, so those form one
program with, in turn, each test folder, the benchmarks and each fuzz target. A header of a test
folder belongs to that folder only.

Usage: tools/odr_names.py [ROOT]   exits 1 and prints each clash, 0 when there is none.
"""
import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|::|\S")


NOISE = re.compile(
    r"//[^\n]*"  # line comment
    r"|/\*.*?\*/"  # block comment
    r'|\bR"([^(\s]*)\(.*?\)\1"'  # raw string
    r'|"(?:\\.|[^"\\\n])*"'  # string
    r"|(?<![0-9A-Za-z_])'(?:\\.|[^'\\\n])*'"  # character (not a digit separator: 1'000)
    r"|^[ \t]*#(?:\\\n|[^\n])*",  # preprocessor line
    re.S | re.M)


def strip(text):
    """Removes comments, string and character literals and preprocessor lines (keeping lines)."""
    return NOISE.sub(lambda m: '""' + "\n" * m.group(0).count("\n"), text)


def namespace_types(path):
    """Yields (qualified name, line) for each type defined at namespace scope with linkage."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip(f.read())
    tokens = []
    line, pos = 1, 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        tokens.append((m.group(0), line))
    stack = []  # ("ns", name) with name None for an anonymous one, or ("block", None)
    pending = None  # what the next "{" opens
    i = 0
    while i < len(tokens):
        tok, line = tokens[i]
        if tok == "namespace":
            j = i + 1
            names = []
            while j < len(tokens) and tokens[j][0] not in ("{", ";", "="):
                if tokens[j][0] != "::":
                    names.append(tokens[j][0])
                j += 1
            if j < len(tokens) and tokens[j][0] == "{":
                pending = ("ns", "::".join(names) if names else None)
            i = j
            continue
        if tok == "extern" and i + 2 < len(tokens) and tokens[i + 1][0] == '""' and tokens[i + 2][0] == "{":
            pending = ("ns", "")  # extern "C" { ... } keeps the enclosing scope
            i += 2
            continue
        if tok in ("class", "struct", "union", "enum") and all(kind == "ns" for kind, _ in stack):
            j = i + 1
            if tok == "enum" and j < len(tokens) and tokens[j][0] in ("class", "struct"):
                j += 1
            while j < len(tokens) and tokens[j][0] in ("alignas", "[", "]", "(", ")"):
                j += 1
            if j < len(tokens) and re.match(r"[A-Za-z_]", tokens[j][0]):
                name = tokens[j][0]
                k = j + 1
                if k < len(tokens) and tokens[k][0] == "final":
                    k += 1
                defined = False
                if k < len(tokens) and tokens[k][0] == "{":
                    defined = True
                elif k < len(tokens) and tokens[k][0] == ":" :
                    while k < len(tokens) and tokens[k][0] not in ("{", ";"):
                        k += 1
                    defined = k < len(tokens) and tokens[k][0] == "{"
                if defined:
                    if None not in (n for _, n in stack):
                        scope = "::".join(n for _, n in stack if n)
                        yield (scope + "::" + name if scope else name), line
                    pending = ("block", None)
                    i = k
                    continue
        if tok == "{":
            stack.append(pending or ("block", None))
            pending = None
        elif tok == "}":
            if stack:
                stack.pop()
        elif tok == ";":
            pending = None
        i += 1


def sources(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for f in files:
            if f.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(top, f), root)


def program_of(rel):
    """The program a file belongs to beyond the game itself, or None for the game's own code."""
    parts = rel.split(os.sep)
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] == "fuzz":
            return "fuzz:" + parts[2]
        return "tests:" + parts[1]
    if parts[0] == "bench":
        return "bench"
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    defined = {}  # program -> name -> [(file, line)]
    for rel in sorted(sources(root)):
        program = program_of(rel)
        for name, line in namespace_types(os.path.join(root, rel)):
            defined.setdefault(program, {}).setdefault(name, []).append((rel, line))
    game = defined.get(None, {})
    clashes = []
    for program in [None] + sorted(p for p in defined if p is not None):
        names = {k: list(v) for k, v in game.items()}
        for name, where in defined.get(program, {}).items() if program else []:
            names.setdefault(name, []).extend(where)
        for name, where in sorted(names.items()):
            clash = (name, tuple(f"{f}:{l}" for f, l in where))
            if len(set(f for f, _ in where)) > 1 and clash not in clashes:
                clashes.append(clash)
    for name, where in clashes:
        print(f"'{name}' is defined in more than one file of one program: {', '.join(where)}")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
