#!/usr/bin/env python3
"""Lists names defined in more than one file where the two would meet.

One program: two classes called alike at namespace scope in two source files break the
one-definition rule once both are linked into one program: their inline member functions (and
the library templates instantiated over them, such as std::vector<T>) share one symbol, the
linker keeps one, and the other file runs code made for a different layout. A type that only one
file uses belongs in an anonymous namespace there; a type several areas need, in one header.
Every source outside tests/ and bench/ is linked into the game, so those form one program with,
in turn, each test folder, the benchmarks and each fuzz target (a test folder's headers are its own).

One library: a build from scratch (ZV_SCRATCH_BUILD) compiles each library's files a batch at a
time, as one file, and so each test folder's files and the benchmarks' files. Anything two of its files define at namespace scope (a type, a variable, a
function with the same parameters), anonymous or static too, or a type that one defines and a
header the library includes also defines, would be defined twice there.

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
    def blank(m):
        t = m.group(0)
        quoted = t[0] in "\"'R"
        return ('""' if quoted else " ") + "\n" * t.count("\n")
    return NOISE.sub(blank, text)


def tokens_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip(f.read())
    tokens = []
    line, pos = 1, 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        tokens.append((m.group(0), line))
    return tokens


def statement_name(stmt):
    """What a namespace-scope statement defines: (name, line, parameters), the parameters' text
    for a function (its first parenthesis at depth 0 after a plain name), None for a variable
    (a name before '=' or a brace); ("", 0, None) for nothing."""
    if not stmt or stmt[0][0] in ("using", "typedef", "static_assert", "friend", "extern"):
        return "", 0, None
    depth = 0
    for k, (tok, line) in enumerate(stmt):
        if tok == "<" and k > 0 and stmt[k - 1][0] == "template":
            depth += 1
        elif tok == ">" and depth > 0:
            depth -= 1
        elif depth == 0 and tok in ("(", "=", "{"):
            if k == 0 or not re.match(r"[A-Za-z_]", stmt[k - 1][0]):
                return "", 0, None
            if k > 1 and stmt[k - 2][0] in ("::", "operator", "~"):
                return "", 0, None  # a member defined outside its class, or an operator
            if tok != "(":
                return stmt[k - 1][0], stmt[k - 1][1], None
            parens, end = 0, k
            for end in range(k, len(stmt)):
                parens += {"(": 1, ")": -1}.get(stmt[end][0], 0)
                if parens == 0:
                    break
            return stmt[k - 1][0], stmt[k - 1][1], " ".join(t for t, _ in stmt[k:end + 1])
    return "", 0, None


def scoped(stack, name):
    scope = "::".join(n for _, n in stack if n)
    return scope + "::" + name if scope else name


def namespace_names(path):
    """Yields (kind, name, line, anonymous) for each type ("type"), function or variable ("value")
    defined at namespace scope; anonymous: inside an anonymous namespace or static."""
    tokens = tokens_of(path)
    stack = []  # ("ns", name) with name None for an anonymous one, or ("block", None)
    pending = None  # what the next "{" opens
    stmt = []  # the namespace-scope statement read so far
    i = 0
    while i < len(tokens):
        tok, line = tokens[i]
        at_ns = all(kind == "ns" for kind, _ in stack)
        anonymous = None in (n for _, n in stack)
        if tok == "namespace" and at_ns:
            j = i + 1
            names = []
            while j < len(tokens) and tokens[j][0] not in ("{", ";", "="):
                if tokens[j][0] != "::":
                    names.append(tokens[j][0])
                j += 1
            if j < len(tokens) and tokens[j][0] == "{":
                pending = ("ns", "::".join(names) if names else None)
            i = j
            stmt = []
            continue
        if tok == "extern" and i + 2 < len(tokens) and tokens[i + 1][0] == '""' and tokens[i + 2][0] == "{":
            pending = ("ns", "")  # extern "C" { ... } keeps the enclosing scope
            i += 2
            continue
        if tok in ("class", "struct", "union", "enum") and at_ns:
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
                elif k < len(tokens) and tokens[k][0] == ":":
                    while k < len(tokens) and tokens[k][0] not in ("{", ";"):
                        k += 1
                    defined = k < len(tokens) and tokens[k][0] == "{"
                if defined:
                    yield "type", scoped(stack, name), line, anonymous
                    pending = ("block", None)
                    stmt = ["type"]  # the rest of "struct X {...} x;" defines nothing more
                    i = k
                    continue
        if tok == "{":
            if at_ns and pending is None and stmt and stmt != ["type"]:
                name, where, params = statement_name(stmt + [("{", line)])
                if name:
                    static = any(t == "static" for t, _ in stmt)
                    yield "value", scoped(stack, name) + (params or ""), where, anonymous or static
                stmt = ["defined"]
            elif at_ns and pending and pending[0] == "ns":
                stmt = []
            stack.append(pending or ("block", None))
            pending = None
        elif tok == "}":
            if stack:
                stack.pop()
            if all(kind == "ns" for kind, _ in stack) and stmt == ["defined"]:
                stmt = []  # a function body ends its statement
        elif tok == ";":
            if at_ns and stmt and stmt[0] not in ("type", "defined"):
                name, where, params = statement_name(stmt)
                if name and params is None and any(t == "=" for t, _ in stmt):
                    static = any(t == "static" for t, _ in stmt)
                    yield "value", scoped(stack, name), where, anonymous or static
            if at_ns:
                stmt = []
            pending = None
        elif at_ns and stmt not in (["type"], ["defined"]):
            stmt.append((tok, line))
        i += 1


def namespace_types(path):
    """Yields (qualified name, line) for each type defined at namespace scope with linkage."""
    for kind, name, line, anonymous in namespace_names(path):
        if kind == "type" and not anonymous:
            yield name, line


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


def library_of(rel):
    """The library a source file is compiled into, a batch of files at a time in a build from
    scratch; None for a file compiled on its own."""
    parts = rel.split(os.sep)
    if not rel.endswith(".cpp") or len(parts) < 2:
        return None
    if parts[0] == "platform":
        return "zv_desktop" if parts[1] == "desktop" else "zv_platform"
    if parts[0] == "server":
        return "zv_server"
    if parts[0] in ("profile", "startup", "play", "opponents", "menu", "ui", "net", "ads", "device"):
        return "zv_game"
    if parts[0] == "tests" and len(parts) == 3 and parts[1] != "fuzz":
        return "zv_" + parts[1] + "_tests"
    if parts[0] == "bench" and len(parts) == 2:
        return "zv_bench"
    return None


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def includes(root, rel, known={}):
    """The project headers a file includes, directly or through others."""
    if rel in known:
        return known[rel]
    known[rel] = found = set()
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        text = f.read()
    for name in INCLUDE.findall(text):
        for candidate in (os.path.normpath(os.path.join(os.path.dirname(rel), name)), os.path.normpath(name)):
            if os.path.isfile(os.path.join(root, candidate)):
                found.add(candidate)
                found.update(includes(root, candidate))
                break
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    types = {}  # program -> type name -> [(file, line)], types with linkage
    batched = {}  # library -> name -> [(file, line)], anything its files define at namespace scope
    headers = {}  # name -> [(file, line)], types of the headers the libraries include
    for rel in sorted(sources(root)):
        program, library = program_of(rel), library_of(rel)
        for kind, name, line, anonymous in namespace_names(os.path.join(root, rel)):
            if kind == "type" and not anonymous:
                types.setdefault(program, {}).setdefault(name, []).append((rel, line))
            if library:
                batched.setdefault(library, {}).setdefault(name, []).append((rel, line))
            elif kind == "type" and rel.endswith(".h"):
                headers.setdefault(name, []).append((rel, line))
    clashes = []
    game = types.get(None, {})
    for program in [None] + sorted(p for p in types if p is not None):
        names = {k: list(v) for k, v in game.items()}
        for name, where in types.get(program, {}).items() if program else []:
            names.setdefault(name, []).extend(where)
        for name, where in sorted(names.items()):
            if len(set(f for f, _ in where)) > 1:
                clashes.append((name, where, "one program"))
    included = {}  # library -> the headers its files include, directly or not
    for rel in sources(root):
        if library_of(rel):
            included.setdefault(library_of(rel), set()).update(includes(root, rel))
    for library, names in sorted(batched.items()):
        for name, where in sorted(names.items()):
            where = where + [(f, l) for f, l in headers.get(name, []) if f in included[library]]
            if len(set(f for f, _ in where)) > 1:
                clashes.append((name, where, library + ", whose files are compiled together"))
    seen = set()
    for name, where, what in clashes:
        text = f"'{name}' is defined in more than one file of {what}: " + ", ".join(f"{f}:{l}" for f, l in where)
        if text not in seen:
            seen.add(text)
            print(text)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
