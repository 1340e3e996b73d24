#!/usr/bin/python3
"""Keeps the functions of our CAD and of the program short enough to read:
fails when the body of a function in cad/ or app/ (tests and their helpers
left out) is over 100 lines, from the line of its { to the line of its }.

    check_function_length.py ROOT

A lambda counts toward the function it is written in; one written outside
any function (an entry of a table) is a function of its own.  The code is
read with scripts/mutants.py's reader of C++, so that braces in comments,
strings and preprocessor lines are not taken for the code's.  The few
functions allowed to be longer are listed below, each with its reason; an
entry no longer needed fails the check, so the list only shrinks.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutants import bracket_pairs, lex  # noqa: E402

LIMIT = 100
FOLDERS = ("cad", "app")
SOURCE_SUFFIXES = (".cpp", ".h")

# (file, function's name without its class) -> why it may be longer.
EXCEPTIONS = {
    ("cad/geom/transform.cpp", "transform"):
        "one exhaustive switch over the entity types: a new type is one more case, and the compiler names "
        "the switch when it is missing",
    ("cad/geom/extents.cpp", "rawBox"):
        "one case for each kept kind of entity (ELLIPSE, MTEXT, ...) whose box is read from its tags",
}

# What may stand between a function's ) and its {.
QUALIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile", "&", "&&"}
# Where looking back for a trailing return type (`-> int`) stops.
HEAD_STOPS = {";", "{", "}", "(", ")", "=", ":", ","}
# Parenthesised parts of a declaration that are not its parameters.
NOT_NAMES = {"noexcept", "decltype", "alignas", "requires", "__attribute__", "throw", "sizeof"}


def is_test(path):
    name = os.path.basename(path)
    return name.endswith("_test.cpp") or "_testutil." in name


def _is_body(tokens, k, match):
    """Whether the { at k, outside any function, opens a function's body.
    Control statements stand only inside functions, whose bodies are
    passed over whole: a ) before the { ends a function's head."""
    if k == 0:
        return False
    prev = tokens[k - 1]
    if prev.text == ")":
        return True
    if prev.text in QUALIFIERS:
        # `int F() const override {`, not `class A final {`
        j = k - 1
        while j > 0 and tokens[j].text in QUALIFIERS:
            j -= 1
        return tokens[j].text == ")"
    if prev.text == "}":
        # A constructor whose last member is set by braces: `A() : b_{1} {`.
        o = match.get(k - 1)
        return o is not None and o >= 2 and tokens[o - 1].kind == "id" and tokens[o - 2].text in (":", ",")
    if prev.text == "]":
        # A lambda without parameters (`[&] {`), not an array set by braces.
        o = match.get(k - 1)
        return o is not None and (o == 0 or tokens[o - 1].kind != "id")
    # A trailing return type: `auto f() -> std::vector<int> {`.
    for j in range(k - 1, max(k - 16, -1), -1):
        if tokens[j].text == "->":
            return j > 0 and (tokens[j - 1].text == ")" or tokens[j - 1].text in QUALIFIERS)
        if tokens[j].kind == "op" and tokens[j].text in HEAD_STOPS:
            return False
    return False


def _called(tokens, head, j):
    """The name before the ( at j, as (index of its first token, text), or
    None: `f`, `operator==`, `operator[]`, `operator const T&`."""
    before = tokens[j - 1]
    if before.kind == "id" and before.text not in NOT_NAMES:
        return j - 1, before.text
    for i in range(j - 1, max(j - 8, head - 1), -1):
        if tokens[i].text == "operator":
            return i, "operator" + "".join((" " if t.space_before else "") + t.text for t in tokens[i + 1 : j])
        if tokens[i].text in (";", "{", "}", ","):
            break
    return None


def _name(tokens, head, k, match):
    """The name a declaration from head to the { at k gives its function:
    `Class::Member`, or "lambda"."""
    found = None
    j = head
    while j < k:
        if tokens[j].text != "(" or j == head:
            j += 1
            continue
        called = _called(tokens, head, j)
        if called:
            found = called
        close = match.get(j, k)
        # A constructor's own parameters come before its initialisers.
        if called and close + 1 < k and tokens[close + 1].text == ":":
            break
        j = close + 1
    if not found:
        return "lambda"
    i, name = found
    if i - 1 >= head and tokens[i - 1].text == "~":
        name = "~" + name
        i -= 1
    while i - 2 >= head and tokens[i - 1].text == "::" and tokens[i - 2].kind == "id":
        name = tokens[i - 2].text + "::" + name
        i -= 2
    return name


def functions(text):
    """Every function body of a C++ file outside any other: (name, line of
    its {, line of its })."""
    tokens = lex(text)
    match = bracket_pairs(tokens)
    found = []
    head = 0  # where the declaration being read at this scope starts
    depth = 0  # of ( and [: a default argument's braces end no declaration
    k = 0
    while k < len(tokens):
        t = tokens[k]
        if t.kind != "op":
            k += 1
            continue
        if t.text == "{" and _is_body(tokens, k, match):
            end = match.get(k, len(tokens) - 1)
            found.append((_name(tokens, head, k, match), t.line, tokens[end].line))
            k = end + 1
            if depth == 0:
                head = k
            continue
        if t.text == "{" and depth == 0:
            # A member set by braces in a constructor's head: `A() : b_{1} {`.
            close = match.get(k)
            if close is not None and close + 1 < len(tokens) and _is_body(tokens, close + 1, match):
                k = close + 1
                continue
        if t.text in ("(", "["):
            depth += 1
        elif t.text in (")", "]"):
            depth = max(depth - 1, 0)
        elif depth == 0 and t.text in ("{", "}", ";"):
            head = k + 1
        k += 1
    return found


def long_functions(text, limit=LIMIT):
    """The functions of a file whose body is over limit lines: (name, first
    line, lines)."""
    return [(name, first, last - first + 1) for name, first, last in functions(text) if last - first + 1 > limit]


def sources(root):
    for folder in FOLDERS:
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for f in sorted(files):
                path = os.path.relpath(os.path.join(top, f), root)
                if f.endswith(SOURCE_SUFFIXES) and not is_test(path):
                    yield path


def check(root, exceptions=None):
    """What runs against the rule: one line for each function over the
    limit that is not excepted, and each exception no longer needed."""
    exceptions = EXCEPTIONS if exceptions is None else exceptions
    faults, used = [], set()
    for path in sorted(sources(root)):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for name, line, lines in long_functions(text):
            key = (path, name.split("::")[-1])
            if key in exceptions:
                used.add(key)
                continue
            faults.append(f"{path}:{line}: {name} is {lines} lines long (at most {LIMIT}): split it")
    for path, name in sorted(set(exceptions) - used):
        faults.append(f"exception no longer needed: {name} in {path} is not over {LIMIT} lines; take it off the list")
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(argv[1])
    for f in faults:
        print(f)
    if not faults:
        print(f"no function in {' or '.join(f + '/' for f in FOLDERS)} is over {LIMIT} lines but the known exceptions")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
