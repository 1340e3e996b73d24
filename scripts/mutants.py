#!/usr/bin/python3
"""Mutation testing of a change: which small faults planted in the changed
lines do the tests not catch?

Each mutant is one small fault in a line the change added or modified (a
comparison turned, an operator swapped, a constant off by one, a statement
left out, a condition forced).  The tool builds each mutant in a copy of the
tree of its own and runs the test programs of the mutated file's folder: a
failing test kills the mutant; a mutant every test passes SURVIVED, and is
either killed by a new test or named equivalent in review.

Usage: scripts/mutants.py [--base REV] [--build DIR] [--tests NAME...]
                          [--filter GTEST_FILTER] [--jobs N] [--max N]
                          [--dependents] [--list] [FILE...]

The change is `git diff REV` (default HEAD: the uncommitted change) in the
C++ sources, not the tests, test helpers, benchmarks or fuzzers.  The
developer's tree is never written: DIR (default build-mutants/ in the repo)
holds a git worktree at HEAD with the uncommitted change copied in (src/)
and its CMake build (build/), configured once and built incrementally.
The report is for reading: the exit status is 0 whatever survived, 1 when
the tests fail before any mutant (or the copy cannot be built).
"""

import argparse
import fcntl
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass

# ----------------------------------------------------------------------------
# Reading C++: tokens with their places, comments, strings and preprocessor
# lines left out of the code.


@dataclass
class Token:
    kind: str  # "id", "num", "str" (string or character literal), "op"
    text: str
    start: int  # offsets in the file's text
    end: int
    line: int  # 1-based line of start
    space_before: bool
    space_after: bool = False


PUNCTUATORS = sorted(
    """<=> <<= >>= ->* ... :: -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= .* ## # { } [ ] ( ) ; :
    ? , . + - * / % ^ & | ~ ! = < > @ $ \\ `""".split(),
    key=len,
    reverse=True,
)
IDENT_RE = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
NUMBER_RE = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z]|[0-9A-Za-z_.])*")
RAW_STRING_RE = re.compile(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(')
QUOTE_RE = re.compile(r"(?:u8|u|U|L)?([\"'])")


def lex(text):
    """The code tokens of a C++ file; comments, string literals (as single
    tokens) and preprocessor lines are never split into operators."""
    tokens = []
    i, n, line = 0, len(text), 1
    line_start = True  # nothing but blanks since the last newline
    space = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            line_start = space = True
            continue
        if c in " \t\r\f\v":
            i += 1
            space = True
            continue
        if c == "\\" and text.startswith("\n", i + 1):
            i += 2
            line += 1
            space = True
            continue
        if text.startswith("//", i) or (line_start and c == "#"):
            # To the end of the line, continued lines included.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    j = n
                    break
                if text[k - 1] == "\\" or (text[k - 2 : k] == "\\\r"):
                    line += 1
                    j = k + 1
                    continue
                j = k
                break
            i = j
            space = True
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
            space = True
            continue
        line_start = False
        start = i
        kind = None
        m = RAW_STRING_RE.match(text, i)
        if m:
            close = text.find(")" + m.group(1) + '"', m.end())
            i = n if close < 0 else close + len(m.group(1)) + 2
            kind = "str"
        if kind is None:
            m = QUOTE_RE.match(text, i)
            if m:
                quote = m.group(1)
                j = m.end()
                while j < n and text[j] != quote and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                i = min(j + 1, n)
                kind = "str"
        if kind is None:
            m = NUMBER_RE.match(text, i)
            if m:
                i, kind = m.end(), "num"
        if kind is None:
            m = IDENT_RE.match(text, i)
            if m:
                i, kind = m.end(), "id"
        if kind is None:
            kind = "op"
            for p in PUNCTUATORS:
                if text.startswith(p, i):
                    i += len(p)
                    break
            else:
                i += 1
        if tokens and tokens[-1].end == start:
            tokens[-1].space_after = False
        elif tokens:
            tokens[-1].space_after = True
        tokens.append(Token(kind, text[start:i], start, i, line, space))
        line += text.count("\n", start, i)
        space = False
    if tokens:
        tokens[-1].space_after = True
    return tokens


def bracket_pairs(tokens):
    """Index of the matching bracket of every (, [ and { and back."""
    match, stack = {}, []
    closing = {")": "(", "]": "[", "}": "{"}
    for k, t in enumerate(tokens):
        if t.kind != "op":
            continue
        if t.text in "([{":
            stack.append(k)
        elif t.text in closing:
            # Unbalanced text (a macro's half) leaves the rest unmatched.
            while stack and tokens[stack[-1]].text != closing[t.text]:
                stack.pop()
            if stack:
                o = stack.pop()
                match[o], match[k] = k, o
    return match


# Tokens that cannot stand inside a template's argument list outside
# parentheses: meeting one, a < is a comparison.
NOT_IN_TEMPLATE = {";", "{", "}", "||", "?", "=", "+=", "-=", "*=", "/=", "==", "!=", ">=", "<=>", "|=", "&="}


def template_spans(tokens, match):
    """Indices of the tokens between (and of) the angle brackets of template
    argument lists: `std::vector<int>`, `template <typename T>`,
    `static_cast<double>(x)`.  A < is one when an identifier precedes it and
    a > closes it with only what a template argument holds between."""
    inside = set()
    k = 0
    while k < len(tokens):
        t = tokens[k]
        if t.text == "<" and t.kind == "op" and k > 0 and tokens[k - 1].kind == "id" and k not in inside:
            depth, j, close = 1, k + 1, None
            while j < len(tokens) and j < k + 400:
                u = tokens[j]
                if u.kind == "op":
                    if u.text in "([":
                        if j not in match:
                            break
                        j = match[j] + 1
                        continue
                    if u.text in ")]" or u.text in NOT_IN_TEMPLATE:
                        break
                    # `a < b && c > d` is a condition; `T&&` a type.
                    if u.text == "&&" and u.space_before:
                        break
                    if u.text == "<":
                        depth += 1
                    elif u.text == ">":
                        depth -= 1
                    elif u.text in (">>", ">>="):
                        depth -= 2
                    if depth <= 0:
                        close = j
                        break
                j += 1
            if close is not None:
                inside.update(range(k, close + 1))
                k = close + 1
                continue
        k += 1
    return inside


# Identifiers after which a + - * & is unary or a declarator, not a binary
# operator.
NOT_OPERANDS = set(
    """return case co_return co_yield throw new delete else do sizeof alignof typeid operator const volatile
    auto void bool char int short long float double unsigned signed typename class struct enum using goto
    static constexpr consteval constinit inline extern mutable virtual explicit friend template noexcept
    override final if for while switch catch try namespace public private protected""".split()
)
# Statements whose deletion teaches nothing: gone in a release build, or
# there only to quiet the compiler.
QUIET_CALLS = {"assert", "Q_ASSERT", "Q_ASSERT_X", "Q_UNUSED", "static_assert", "Q_OBJECT", "Q_EMIT", "emit"}
ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
RELATIONAL = {
    "<": ["<=", ">="],
    "<=": ["<", ">"],
    ">": [">=", "<="],
    ">=": [">", "<"],
    "==": ["!="],
    "!=": ["=="],
}
ARITHMETIC = {"+": ["-"], "-": ["+"], "*": ["/"], "/": ["*"], "+=": ["-="], "-=": ["+="], "*=": ["/="], "/=": ["*="]}
INTEGER_RE = re.compile(r"^(0[xX][0-9a-fA-F']+|0[bB][01']+|0|[1-9][0-9']*)([uUlLzZ]*)$")


@dataclass
class Mutant:
    path: str  # relative to the repository
    line: int
    start: int  # the span of the file's text replaced
    end: int
    replacement: str
    kind: str
    original_lines: str = ""  # the lines touched, before and after
    mutated_lines: str = ""


def _is_operand_end(t):
    if t.kind in ("num", "str"):
        return True
    if t.kind == "id":
        return t.text not in NOT_OPERANDS
    return t.text in (")", "]")


def _lvalue_end(tokens, k, match, inside):
    """Index after an lvalue chain from k (`a`, `*p`, `s.a->b[i]`,
    `ns::x`), or None."""
    n = len(tokens)
    if k < n and tokens[k].text == "*" and tokens[k].kind == "op":
        k += 1
    if k < n and tokens[k].text == "::":
        k += 1
    if k >= n or tokens[k].kind != "id" or tokens[k].text in NOT_OPERANDS:
        return None
    k += 1
    while k < n:
        t = tokens[k]
        if t.text in (".", "->", "::") and k + 1 < n and tokens[k + 1].kind == "id":
            k += 2
        elif t.text == "[" and k in match:
            k = match[k] + 1
        elif t.text == "<" and k in inside:
            while k in inside:
                k += 1
        else:
            break
    return k


def _plain_statement_end(tokens, k, match, inside):
    """Index of the `;` of a plain call, assignment, increment, `continue`
    or `break` starting at token k, or None for anything else
    (declarations, returns, control statements)."""
    n = len(tokens)
    t = tokens[k]
    if t.text in ("continue", "break") and k + 1 < n and tokens[k + 1].text == ";":
        return k + 1
    if t.text in ("++", "--"):
        e = _lvalue_end(tokens, k + 1, match, inside)
        return e if e is not None and e < n and tokens[e].text == ";" else None
    if t.kind == "id" and t.text in QUIET_CALLS:
        return None
    e = _lvalue_end(tokens, k, match, inside)
    if e is None or e >= n:
        return None
    u = tokens[e]
    if u.text in ("++", "--") and e + 1 < n and tokens[e + 1].text == ";":
        return e + 1
    if u.text in ASSIGNMENTS:
        j = e + 1
        while j < n and tokens[j].text != ";":
            if tokens[j].text in "([{" and j in match:
                j = match[j]
            elif tokens[j].text in ("}", ")", "]", ","):
                return None
            j += 1
        return j if j < n else None
    if u.text == "(" and e in match:
        j = match[e] + 1
        # Calls on the result: `a.b().c(d);`
        while j < n and tokens[j].text in (".", "->"):
            e2 = _lvalue_end(tokens, j + 1, match, inside)
            if e2 is None or e2 >= n or tokens[e2].text != "(" or e2 not in match:
                return None
            j = match[e2] + 1
        return j if j < n and tokens[j].text == ";" else None
    return None


# What may stand before the { of a function's body (or a lambda's); a }
# there closes a member's braced initialiser: `A() : b_{1} {`.
BODY_AFTER = {")", "]", "}", "const", "noexcept", "override", "final", "mutable"}


def code_scopes(tokens, match):
    """For each token, whether it lies in a function's body (where
    statements are) rather than in a class, namespace or at file scope."""
    result = [False] * len(tokens)
    stack = [False]
    for k, t in enumerate(tokens):
        result[k] = stack[-1]
        if t.kind != "op":
            continue
        if t.text == "{":
            prev = tokens[k - 1] if k > 0 else None
            code = stack[-1] or (prev is not None and prev.text in BODY_AFTER)
            if prev is not None and prev.text == "final" and k >= 3 and tokens[k - 3].text in ("class", "struct"):
                code = False  # `class A final {`
            if not code and prev is not None and prev.kind == "id":
                # `[](int x) -> bool {` and `auto f() -> int {`
                for j in range(k - 1, max(k - 8, -1), -1):
                    if tokens[j].text in (";", "{", "}"):
                        break
                    if tokens[j].text == "->":
                        code = True
                        break
            stack.append(code)
        elif t.text == "}" and len(stack) > 1:
            stack.pop()
    return result


def _control_header(tokens, k, match):
    """Whether the `)` at k closes the header of an if/for/while."""
    o = match.get(k)
    if o is None or o == 0:
        return False
    before = tokens[o - 1].text
    if before == "constexpr" and o >= 2:
        before = tokens[o - 2].text
    return before in ("if", "for", "while")


def _integer_mutations(text):
    m = INTEGER_RE.match(text)
    if not m:
        return []
    digits, suffix = m.group(1), m.group(2)
    plain = digits.replace("'", "")
    if plain[:2] in ("0x", "0X"):
        value = int(plain[2:], 16)
        upper = any(c in "ABCDEF" for c in plain[2:])

        def fmt(v):
            s = format(v, "X" if upper else "x")
            return plain[:2] + s

    elif plain[:2] in ("0b", "0B"):
        value = int(plain[2:], 2)

        def fmt(v):
            return plain[:2] + format(v, "b")

    else:
        value = int(plain)
        fmt = str
    values = [1] if value == 0 else [value + 1, value - 1]
    return [fmt(v) + suffix for v in values]


def mutants_of_text(text, lines=None, path=""):
    """The mutants of a C++ file's text whose token lies on one of `lines`
    (all lines when None), each different from the text."""
    tokens = lex(text)
    match = bracket_pairs(tokens)
    inside = template_spans(tokens, match)
    in_code = code_scopes(tokens, match)
    found = []

    def add(k_line, start, end, replacement, kind):
        if text[start:end] != replacement:
            found.append(Mutant(path, k_line, start, end, replacement, kind))

    n = len(tokens)
    for k, t in enumerate(tokens):
        if lines is not None and t.line not in lines:
            continue
        prev = tokens[k - 1] if k > 0 else None
        nxt = tokens[k + 1] if k + 1 < n else None
        after_operator = prev is not None and prev.text == "operator"
        if t.kind == "op" and not after_operator and k not in inside:
            if t.text in RELATIONAL and t.text not in ("<", ">") or (
                t.text in ("<", ">") and prev is not None and prev.text != "template"
            ):
                for r in RELATIONAL[t.text]:
                    add(t.line, t.start, t.end, r, "relational")
            elif t.text in ARITHMETIC and prev is not None and _is_operand_end(prev):
                # Text joined to a literal is a string (`"n: " + s`), which
                # has no minus.
                if prev.kind == "str" or (nxt is not None and nxt.kind == "str"):
                    pass
                # A binary * stands between blanks (`T* p` and `*p` do not,
                # the code being formatted with the pointer to the left).
                elif t.text == "*" and not (t.space_before and t.space_after):
                    pass
                elif t.text in ("*=", "/=", "+=", "-=") and not t.space_before:
                    pass
                else:
                    for r in ARITHMETIC[t.text]:
                        add(t.line, t.start, t.end, r, "arithmetic")
            elif t.text == "||" or (
                t.text == "&&"
                and t.space_before
                and t.space_after
                and prev is not None
                and _is_operand_end(prev)
                and nxt is not None
                and nxt.text not in ("{", ";", "=", "const", "noexcept", "override")
            ):
                add(t.line, t.start, t.end, "&&" if t.text == "||" else "||", "logical")
            elif t.text == "!" and nxt is not None and nxt.text not in ("=", ")", ";", ","):
                add(t.line, t.start, t.end, "", "logical")
        elif t.kind == "num" and k not in inside:
            for r in _integer_mutations(t.text):
                add(t.line, t.start, t.end, r, "constant")
        elif t.kind == "id" and t.text in ("true", "false") and k not in inside:
            add(t.line, t.start, t.end, "false" if t.text == "true" else "true", "boolean")
        elif t.kind == "id" and t.text == "return" and nxt is not None and nxt.text != ";":
            j = k + 1
            while j < n and tokens[j].text != ";":
                if tokens[j].text in "([{" and j in match:
                    j = match[j]
                elif tokens[j].text in ("}", ")", "]"):
                    break
                j += 1
            if j < n and tokens[j].text == ";" and j > k + 1:
                value = text[tokens[k + 1].start : tokens[j - 1].end]
                # The literals' own mutants say as much.
                if value not in ("{}", "nullptr", "true", "false", "0"):
                    add(t.line, tokens[k + 1].start, tokens[j - 1].end, "{}", "return")
        elif t.kind == "id" and t.text == "if" and nxt is not None and nxt.text == "(" and k + 1 in match:
            close = match[k + 1]
            first = k + 2
            # `if (init; cond)`: only the condition is forced.
            j = first
            while j < close:
                if tokens[j].text in "([{" and j in match:
                    j = match[j]
                elif tokens[j].text == ";":
                    first = j + 1
                j += 1
            if first < close:
                cond_start, cond_end = tokens[first].start, tokens[close - 1].end
                declares = any(tokens[j].text == "=" for j in range(first, close))
                for value in ("true", "false"):
                    if declares:
                        # `if (auto p = f())`: the name stays declared.
                        add(t.line, cond_end, cond_end, "; " + value, "condition")
                    else:
                        add(t.line, cond_start, cond_end, value, "condition")
        # Statement deletion, where a statement starts.
        if prev is None or prev.text in (";", "{", "}", "else", "do") or (
            prev.text == ")" and _control_header(tokens, k - 1, match)
        ):
            e = None if not in_code[k] else _plain_statement_end(tokens, k, match, inside)
            if e is not None:
                braces = prev is not None and prev.text in (")", "else", "do")
                add(t.line, t.start, tokens[e].end, "{}" if braces else "", "statement")
    # One mutant a text (`!!x` gives the same twice).
    seen, unique = set(), []
    for m in found:
        key = hashlib.sha1(apply(text, m).encode("utf-8", "surrogateescape")).digest()
        if key in seen:
            continue
        seen.add(key)
        describe(m, text)
        unique.append(m)
    unique.sort(key=lambda m: (m.start, m.end, m.kind, m.replacement))
    return unique


def describe(m, text):
    """Fills in the lines the mutant touches, before and after."""
    a = text.rfind("\n", 0, m.start) + 1
    b = text.find("\n", m.end)
    b = len(text) if b < 0 else b
    before = text[a:b].split("\n")
    if len(before) > 1:
        before = [before[0], "…", before[-1]]
    after = text[a : m.start] + m.replacement + text[m.end : b]
    m.original_lines = " ".join(" ".join(before).split())
    m.mutated_lines = " ".join(after.split()) or "(deleted)"


def apply(text, m):
    return text[: m.start] + m.replacement + text[m.end :]


# ----------------------------------------------------------------------------
# The change: lines added or modified since a revision.

SOURCE_SUFFIXES = (".cpp", ".h")
SKIPPED_TOPS = ("bench", "fuzz", "testsupport")


def is_mutable_source(path):
    """C++ code of the program, not its tests, test helpers, fixtures,
    benchmarks or fuzzers."""
    if not path.endswith(SOURCE_SUFFIXES):
        return False
    name = os.path.basename(path)
    if re.search(r"_test\.cpp$|_testutil\.(cpp|h)$", name):
        return False
    top = path.split("/", 1)[0]
    return not (top in SKIPPED_TOPS or top.startswith("build"))


HUNK_RE = re.compile(r"^@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@")


def changed_lines(diff):
    """{path: set of new-side line numbers} of a `git diff -U0` text."""
    result, path = {}, None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            path = None if name == "/dev/null" else name[2:] if name.startswith("b/") else name
            if path is not None:
                result.setdefault(path, set())
            continue
        m = HUNK_RE.match(line)
        if m and path is not None:
            first = int(m.group(1))
            count = 1 if m.group(2) is None else int(m.group(2))
            result[path].update(range(first, first + count))
    return {p: s for p, s in result.items() if s}


def sample(items, limit):
    """At most `limit` of the items, evenly spaced, the first included."""
    if limit is None or len(items) <= limit:
        return list(items)
    if limit <= 0:
        return []
    return [items[i * len(items) // limit] for i in range(limit)]


# ----------------------------------------------------------------------------
# Which test programs a file's mutants run.

MODULE_RE = re.compile(r"dravik_module\(\s*(\w+)((?:\s+PARTS(?:\s+[\w/]+?(?=\s|\)))+)?)", re.S)
TESTS_EXE_RE = re.compile(r"add_executable\(\s*(\w+_tests)\b")


def module_tests(root, path):
    """The test program of the folder a file belongs to: the folder with a
    CMakeLists.txt that makes its library (`dravik_module`, whose PARTS are
    subfolders of it) or a `<name>_tests` program; None when there is none."""
    folder = os.path.dirname(path)
    below = []
    while True:
        cmake = os.path.join(root, folder, "CMakeLists.txt")
        if folder and os.path.isfile(cmake):
            with open(cmake, encoding="utf-8", errors="replace") as f:
                body = re.sub(r"#[^\n]*", "", f.read())
            for m in MODULE_RE.finditer(body):
                parts = m.group(2).split()[1:] if m.group(2) else []
                if not below or "/".join(below) in parts:
                    return m.group(1) + "_tests"
            if not below:
                m = TESTS_EXE_RE.search(body)
                if m:
                    return m.group(1)
            return None
        if not folder:
            return None
        folder, last = os.path.split(folder)
        below.insert(0, last)


# ----------------------------------------------------------------------------
# Running things.


class Failure(Exception):
    pass


def run(args, cwd=None, check=True, binary=False):
    p = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and p.returncode != 0:
        raise Failure("%s: %s" % (" ".join(args), p.stderr.decode(errors="replace").strip()))
    return p.stdout if binary else p.stdout.decode(errors="surrogateescape")


def git(cwd, *args, **kw):
    return run(["git", "-C", cwd, "-c", "core.quotePath=false"] + list(args), **kw)


def git_paths(cwd, *args):
    return [p for p in git(cwd, *args).split("\0") if p]


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
        return None


def write_bytes(path, data, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


class Copy:
    """The worktree at the developer's HEAD with their uncommitted change,
    and its build."""

    def __init__(self, root, top):
        self.root = root
        self.top = top
        self.src = os.path.join(top, "src")
        self.build = os.path.join(top, "build")
        self.logs = os.path.join(top, "logs")
        self.exes = {}  # test program: its path
        self.outputs = []  # every output of the build

    def make_worktree(self):
        if os.path.exists(self.src):
            self.check_worktree()
            return
        os.makedirs(self.top, exist_ok=True)
        try:
            git(self.root, "worktree", "add", "--detach", self.src, "HEAD")
        except Failure:
            # Registered still, its folder removed by hand.
            git(self.root, "worktree", "add", "--force", "--detach", self.src, "HEAD")
        self.check_worktree()

    def check_worktree(self):
        """The copy is a worktree of its own: were it a mere folder, git
        would find the developer's repository above it, and the reset
        below would be theirs."""
        common = os.path.realpath(os.path.join(self.root, git(self.root, "rev-parse", "--git-common-dir").strip()))
        try:
            top = git(self.src, "rev-parse", "--show-toplevel").strip()
            theirs = os.path.realpath(os.path.join(self.src, git(self.src, "rev-parse", "--git-common-dir").strip()))
        except Failure:
            top = theirs = None
        if top is None or os.path.realpath(top) != os.path.realpath(self.src) or theirs != common:
            raise Failure("%s is not a worktree of this repository: remove it" % self.src)

    def sync(self):
        """Brings the worktree to HEAD plus the uncommitted change, writing
        only the files that differ, so the build stays incremental."""
        head = git(self.root, "rev-parse", "HEAD").strip()
        self.check_worktree()
        git(self.src, "reset", "-q", head)
        mine = set(git_paths(self.root, "diff", "--name-only", "-z", "--no-renames", "HEAD"))
        mine |= set(git_paths(self.root, "ls-files", "-z", "--others", "--exclude-standard"))
        stale = set(git_paths(self.src, "diff", "--name-only", "-z", "--no-renames"))
        stale |= set(git_paths(self.src, "ls-files", "-z", "--others", "--exclude-standard"))
        for p in sorted(mine | stale):
            target = os.path.join(self.src, p)
            if p in mine:
                want = read_bytes(os.path.join(self.root, p))
                mode = os.stat(os.path.join(self.root, p)).st_mode & 0o777 if want is not None else None
            else:
                entry = git(self.root, "ls-tree", head, "--", p).split()
                want = git(self.root, "cat-file", "blob", entry[2], binary=True) if entry else None
                mode = (0o755 if entry[0] == "100755" else 0o644) if entry else None
            if read_bytes(target) == want:
                continue
            if want is None:
                if os.path.lexists(target):
                    os.remove(target)
            else:
                write_bytes(target, want, mode)

    def configure(self):
        # Every mutant relinks its test programs, which are large: lld links
        # them several times faster than the default linker.  Only the link
        # rules change with it, so a copy configured without it is only
        # relinked, not built again.
        lld = ["-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"] if shutil.which("ld.lld") else []
        cache = os.path.join(self.build, "CMakeCache.txt")
        linked_by_lld = os.path.isfile(cache) and "-fuse-ld=lld" in read_bytes(cache).decode(errors="replace")
        if not os.path.isfile(os.path.join(self.build, "build.ninja")) or (lld and not linked_by_lld):
            print("Configuring %s (once; later runs build incrementally)" % self.build, flush=True)
            p = subprocess.run(
                ["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"] + lld,
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
            )
            if p.returncode != 0:
                sys.stdout.write(p.stdout.decode(errors="replace"))
                raise Failure("cmake could not configure %s" % self.build)

    def executables(self):
        """{target name: path} of the test programs in the build."""
        out = run(["ninja", "-C", self.build, "-t", "targets", "all"])
        exes = {}
        for line in out.splitlines():
            path, _, rule = line.partition(": ")
            self.outputs.append(path)
            if rule.startswith("CXX_EXECUTABLE_LINKER") and path.endswith("_tests"):
                exes[os.path.basename(path)] = os.path.join(self.build, path)
        return exes

    def dependents(self, own_target, exes):
        """Every test program that links the library of a module whose own
        test program is `own_target`."""
        lib = "lib%s.a" % own_target[: -len("_tests")]
        libs = [p for p in self.outputs if os.path.basename(p) == lib]
        found = {own_target}
        for p in libs:
            text = run(["ninja", "-C", self.build, "-t", "query", p])
            outputs = text.split("outputs:", 1)[1] if "outputs:" in text else ""
            for o in outputs.split():
                if os.path.basename(o) in exes:
                    found.add(os.path.basename(o))
        return sorted(found)

    def build_targets(self, targets, jobs, log):
        p = subprocess.run(
            ["ninja", "-C", self.build, "-j", str(jobs)] + list(targets),
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        if log:
            write_bytes(log, p.stdout)
        return p.returncode == 0, p.stdout.decode(errors="replace")


FAILED_RE = re.compile(r"^\[  FAILED  \] ([\w/.]+(?:\.[\w/]+)?)(?:,| \(|$)", re.M)
RAN_RE = re.compile(r"^\[==========\] (\d+) tests? from .* ran\.", re.M)
STARTED_RE = re.compile(r"^\[ RUN      \] (\S+)", re.M)
ENDED_RE = re.compile(r"^\[  (?:     OK|FAILED |SKIPPED) \] (\S+)", re.M)


@dataclass
class Outcome:
    status: str  # "passed", "failed", "timeout"
    detail: str = ""
    seconds: float = 0.0
    tests: int = 0


def kill_group(p):
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    p.wait()


def run_program(exe, shards, timeout, gtest_filter, fail_fast, logdir):
    """Runs one GoogleTest program in `shards` processes at once; the first
    failing shard ends the others."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", GTEST_TOTAL_SHARDS=str(shards))
    args = [exe, "--gtest_color=no"]
    if gtest_filter:
        args.append("--gtest_filter=" + gtest_filter)
    if fail_fast:
        args.append("--gtest_fail_fast")
    os.makedirs(logdir, exist_ok=True)
    procs = []
    began = time.monotonic()
    try:
        for i in range(shards):
            log = open(os.path.join(logdir, "%s.%d.log" % (os.path.basename(exe), i)), "w+b")
            env["GTEST_SHARD_INDEX"] = str(i)
            p = subprocess.Popen(
                args,
                cwd=os.path.dirname(exe),
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=log,
                stderr=subprocess.STDOUT,
                start_new_session=True,
            )
            procs.append((p, log))
        status = "passed"
        while True:
            running = [p for p, _ in procs if p.poll() is None]
            if any(p.returncode not in (None, 0) for p, _ in procs):
                status = "failed"
                break
            if not running:
                break
            if timeout is not None and time.monotonic() - began > timeout:
                status = "timeout"
                break
            time.sleep(0.05)
        seconds = time.monotonic() - began
        for p, _ in procs:
            if p.poll() is None:
                kill_group(p)
        failed, tests, signals, unfinished = [], 0, [], []
        for p, log in procs:
            log.seek(0)
            out = log.read().decode(errors="replace")
            ended = set(ENDED_RE.findall(out))
            unfinished += [name for name in STARTED_RE.findall(out) if name not in ended]
            tests += sum(int(x) for x in RAN_RE.findall(out))
            for name in FAILED_RE.findall(out):
                if name not in failed:
                    failed.append(name)
            if p.returncode is not None and p.returncode < 0 and status == "failed":
                signals.append(signal.Signals(-p.returncode).name)
        detail = ", ".join(failed[:3]) + (" ..." if len(failed) > 3 else "")
        if status == "timeout":
            detail = ", ".join(unfinished[:3])
        if status == "failed" and not detail:
            detail = "crashed (%s)" % ", ".join(sorted(set(signals))) if signals else "exit status"
        return Outcome(status, detail, seconds, tests)
    finally:
        for p, log in procs:
            if p.poll() is None:
                kill_group(p)
            log.close()


# ----------------------------------------------------------------------------


def parse_args(argv):
    ap = argparse.ArgumentParser(
        prog="scripts/mutants.py",
        description="Mutation testing of a change: plants small faults in the changed lines and reports the ones "
        "the tests do not catch.",
        epilog="FILE... before --tests, or end the --tests list with --.",
    )
    ap.add_argument("--base", default="HEAD", help="the change is `git diff BASE` (default HEAD: uncommitted)")
    ap.add_argument("--build", metavar="DIR", help="worktree and build of the mutants (default build-mutants/)")
    ap.add_argument("--tests", nargs="+", metavar="NAME", help="test programs to run (default: the file's folder's)")
    ap.add_argument("--dependents", action="store_true", help="also run the test programs of the folders built on it")
    ap.add_argument("--filter", metavar="GTEST_FILTER", help="--gtest_filter of every test run")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="build jobs and test processes")
    ap.add_argument("--max", type=int, metavar="N", help="at most N mutants, evenly spaced over the change")
    ap.add_argument("--list", action="store_true", help="only list the mutants")
    ap.add_argument("files", nargs="*", metavar="FILE", help="only these files of the change")
    a = ap.parse_args(argv)
    if a.tests:
        a.tests = [t for name in a.tests for t in name.split(",") if t]
    a.jobs = max(1, a.jobs)
    return a


def read_text(path):
    with open(path, encoding="utf-8", errors="surrogateescape", newline="") as f:
        return f.read()


def write_text(path, text):
    with open(path, "w", encoding="utf-8", errors="surrogateescape", newline="") as f:
        f.write(text)


def find_mutants(root, base, files):
    """The mutants of the change since `base`, and the text of each file
    they were made from."""
    diff = git(root, "diff", "-U0", "--no-color", "--no-ext-diff", "--no-renames", "--src-prefix=a/",
               "--dst-prefix=b/", base)
    lines = changed_lines(diff)
    # A new file not yet added is part of the change, every line of it.
    for p in git_paths(root, "ls-files", "-z", "--others", "--exclude-standard"):
        if p.endswith(SOURCE_SUFFIXES):
            count = read_text(os.path.join(root, p)).count("\n") + 1
            lines[p] = set(range(1, count + 1))
    if files:
        wanted = set()
        for f in files:
            if not os.path.exists(f) and os.path.exists(os.path.join(root, f)):
                f = os.path.join(root, f)
            wanted.add(os.path.relpath(os.path.realpath(f), os.path.realpath(root)).replace(os.sep, "/"))
        lines = {p: s for p, s in lines.items() if p in wanted}
    mutants, texts = [], {}
    for p in sorted(lines):
        if not is_mutable_source(p) or not os.path.isfile(os.path.join(root, p)):
            continue
        texts[p] = read_text(os.path.join(root, p))
        mutants.extend(mutants_of_text(texts[p], lines[p], p))
    return mutants, texts


def show(m, status=""):
    return "%s:%d: %s\n    - %s\n    + %s" % (m.path, m.line, status or m.kind, m.original_lines, m.mutated_lines)


def try_mutant(copy, m, original, targets, clean, a):
    """Builds and tests one mutant; (status, detail).  The file is put back
    whatever happens."""
    path = os.path.join(copy.src, m.path)
    try:
        write_text(path, apply(original, m))
        ok, _ = copy.build_targets(targets, a.jobs, os.path.join(copy.logs, "mutant-build.log"))
        if not ok:
            return "not viable", ""
        for t in targets:
            # Five times the clean run: a mutant that makes a loop endless
            # is caught, a slow machine is not.
            o = run_program(copy.exes[t], a.jobs, max(5 * clean[t], 10.0), a.filter, True,
                            os.path.join(copy.logs, "mutant"))
            if o.status == "failed":
                return "killed", "%s: %s" % (t, o.detail)
            if o.status == "timeout":
                return "timeout", "%s after %.0f s%s" % (t, o.seconds, ", in " + o.detail if o.detail else "")
        return "SURVIVED", ""
    finally:
        write_text(path, original)


def main(argv):
    a = parse_args(argv)
    try:
        root = git(os.getcwd(), "rev-parse", "--show-toplevel").strip()
    except Failure:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    mutants, texts = find_mutants(root, a.base, a.files)
    total = len(mutants)
    mutants = sample(mutants, a.max)
    targets = {p: a.tests or [module_tests(root, p)] for p in sorted({m.path for m in mutants})}
    if a.list:
        for m in mutants:
            print(show(m))
        for p, ts in targets.items():
            names = ", ".join(t or "(no test program: name one with --tests)" for t in ts)
            print("%s: %s%s" % (p, names, " and those built on it" if a.dependents and not a.tests else ""))
        print("%d mutants%s" % (len(mutants), "" if total == len(mutants) else " (of %d)" % total))
        return 0
    if not mutants:
        print("No mutants: the change (git diff %s) touches no program code." % a.base)
        return 0
    missing = [p for p, ts in targets.items() if ts == [None]]
    if missing:
        print("No test program found for %s: name the programs with --tests." % ", ".join(missing))
        return 1

    copy = Copy(root, os.path.abspath(a.build or os.path.join(root, "build-mutants")))
    if (os.path.realpath(root) + os.sep).startswith(os.path.realpath(copy.src) + os.sep):
        raise Failure("run it in the developer's tree, not in its copy %s" % copy.src)
    os.makedirs(copy.top, exist_ok=True)
    lock = open(os.path.join(copy.top, "lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print("Another run is using %s." % copy.top)
        return 1
    copy.make_worktree()
    copy.sync()
    originals = {}
    for p, text in texts.items():
        originals[p] = read_text(os.path.join(copy.src, p))
        if originals[p] != text:
            raise Failure("%s changed while the copy was made: run again" % p)
    copy.configure()
    copy.exes = copy.executables()
    if a.dependents and not a.tests:
        targets = {p: copy.dependents(ts[0], copy.exes) for p, ts in targets.items()}
    unknown = sorted({t for ts in targets.values() for t in ts if t not in copy.exes})
    if unknown:
        print("No such test program in the build: %s" % ", ".join(unknown))
        return 1

    every = sorted({t for ts in targets.values() for t in ts})
    print("Building %s (clean) in %s" % (", ".join(every), copy.build), flush=True)
    ok, out = copy.build_targets(every, a.jobs, os.path.join(copy.logs, "clean-build.log"))
    if not ok:
        sys.stdout.write(out[-4000:])
        print("The tree does not build without mutants: nothing tested.")
        return 1
    clean = {}
    for t in every:
        o = run_program(copy.exes[t], a.jobs, None, a.filter, False, os.path.join(copy.logs, "clean"))
        print("  %s: %d tests, %.1f s" % (t, o.tests, o.seconds), flush=True)
        if o.status != "passed":
            print("The tests fail without mutants (%s: %s): fix them first; nothing was mutated." % (t, o.detail))
            return 1
        if o.tests == 0:
            print("  warning: %s runs no test%s" % (t, " with this --filter" if a.filter else ""))
        clean[t] = o.seconds

    results = []
    started = time.monotonic()
    for i, m in enumerate(mutants, 1):
        status, detail = try_mutant(copy, m, originals[m.path], targets[m.path], clean, a)
        results.append((m, status))
        print("[%d/%d] %s" % (i, len(mutants), show(m, status + (" (%s)" % detail if detail else ""))), flush=True)

    counts = {s: sum(1 for _, st in results if st == s) for s in ("killed", "timeout", "SURVIVED", "not viable")}
    viable = counts["killed"] + counts["timeout"] + counts["SURVIVED"]
    survivors = [m for m, s in results if s == "SURVIVED"]
    if survivors:
        print("\nSurvivors (kill each with a test, or say why it is equivalent):")
        for m in survivors:
            print("  %s:%d: %s -> %s" % (m.path, m.line, m.original_lines, m.mutated_lines))
    sampled = "" if total == len(mutants) else " (sampled from %d)" % total
    score = " score %d%%;" % round(100 * (viable - counts["SURVIVED"]) / viable) if viable else ""
    print("\n%d mutants%s: %d killed, %d timeout, %d SURVIVED, %d not viable;%s %.0f s" % (
        len(mutants), sampled, counts["killed"], counts["timeout"], counts["SURVIVED"], counts["not viable"], score,
        time.monotonic() - started))
    return 0


def _interrupted(signum, frame):
    raise KeyboardInterrupt


if __name__ == "__main__":
    # Stopped by `kill` as by Ctrl-C: the mutated file is put back and the
    # test programs ended.
    signal.signal(signal.SIGTERM, _interrupted)
    signal.signal(signal.SIGHUP, _interrupted)
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as e:
        print("mutants.py: %s" % e, file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        print("\nInterrupted; the file being mutated was put back.", file=sys.stderr)
        sys.exit(130)
