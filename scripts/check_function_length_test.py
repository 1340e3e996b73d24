"""The function length check of scripts/check_function_length.py: which
functions of a source it finds over the limit, and which text it does not
take for a function.  Run: /usr/bin/python3 -m unittest
check_function_length_test (in scripts/; CTest's FunctionLength.self_test)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_function_length as check  # noqa: E402


def body(lines, first=()):
    """The statements of a body whose { and } lines make it `lines` lines
    long: the lines `first`, then plain statements."""
    return "\n".join(list(first) + ["  x += 1;"] * (lines - 2 - len(first)))


def function(head, lines, first=()):
    return f"{head} {{\n{body(lines, first)}\n}}\n"


# A source, and the functions over the limit it holds: (name, line of the
# {, lines).
SOURCES = [
    ("one line over", function("int f(int x)", 101), [("f", 1, 101)]),
    ("at the limit", function("int f(int x)", 100), []),
    ("a member defined outside its class",
     "namespace a {\n" + function("std::string Reader::Next(const Line& l) const", 120) + "}\n",
     [("Reader::Next", 2, 120)]),
    # Braces in strings, characters, comments and preprocessor lines: none
    # of them ends the function early nor carries it past its end.
    ("braces in strings and comments",
     function("void f()", 101, ['  s += "}";', "  c = '}';  // }", '  /* } */ t = R"x("})x";', "#define CLOSE }"]) +
     function("void g()", 100, ["  // {", '  s += "{";', "  c = '{';"]), [("f", 1, 101)]),
    # A class, a namespace or a table set by braces is no function, however
    # long; the short functions in it are each their own.
    ("a class body", "class A final {\n public:\n" + "  int F() { return 1; }\n" * 120 + "};\n", []),
    ("a struct after its bases", "struct A : public B<int>, C {\n" + "  int a = 1;\n" * 120 + "};\n", []),
    ("a namespace", "namespace a::b {\n" + function("int f()", 90) + "int g = 1;\n" * 30 + "}\n", []),
    ("a table", "const Row kRows[] = {\n" + "    {\"a\", 1},\n" * 120 + "};\n", []),
    ("an enumeration", "enum class K : std::uint8_t {\n" + "  A,\n" * 120 + "};\n", []),
    # A lambda counts toward the function it is in; one outside any
    # function (an entry of a table) is a function of its own.
    ("a lambda inside a function",
     function("void f()", 51) + "void g() {\n  auto h = [&](int y) -> int {\n" + body(101) + "\n  };\n}\n",
     [("g", 52, 103)]),
    ("a lambda in a table", "const Step kSteps[] = {\n  {\"a\", [](Ctx& c) {\n" + body(101) + "\n  }},\n};\n",
     [("lambda", 2, 101)]),
    ("a lambda without parameters", "const Maker kMakers[] = {\n  {\"a\", [] {\n" + body(101) + "\n  }},\n};\n",
     [("lambda", 2, 101)]),
    ("an array set by braces", "int kSizes[] {\n" + "    1,\n" * 120 + "};\n", []),
    # The ways a function's head ends before its body.
    ("a constructor with braced members", function("A::A(int x) : b_(x), c_{1}", 101), [("A::A", 1, 101)]),
    ("a default argument in braces", function("void f(std::vector<int> v = {})", 101), [("f", 1, 101)]),
    ("qualifiers", function("int A::F() const noexcept(false) override", 101), [("A::F", 1, 101)]),
    ("a reference qualifier", function("Faces A::Take() &&", 101), [("A::Take", 1, 101)]),
    ("a trailing return type", function("auto f(int a) -> std::vector<int>", 101), [("f", 1, 101)]),
    ("an operator", function("bool Key::operator==(const Key& o) const", 101), [("Key::operator==", 1, 101)]),
    ("a conversion", function("A::operator const Faces&() const", 101), [("A::operator const Faces&", 1, 101)]),
    ("a destructor", function("Runner::~Runner()", 101), [("Runner::~Runner", 1, 101)]),
]


class LongFunctions(unittest.TestCase):
    def test_sources(self):
        for what, text, expected in SOURCES:
            with self.subTest(what):
                self.assertEqual(check.long_functions(text), expected)


class TheTree(unittest.TestCase):
    """Which files the check reads, and its list of exceptions."""

    def tree(self, files):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root.name, path)), exist_ok=True)
            with open(os.path.join(root.name, path), "w", encoding="utf-8") as fh:
                fh.write(text)
        return root.name

    def test_files(self):
        root = self.tree({
            "cad/db/long.cpp": function("void Long()", 101),
            "app/runner.h": "class R {\n" + function("  void Run()", 101) + "};\n",
            "cad/db/long_test.cpp": function("void Test()", 300),
            "app/runner_testutil.cpp": function("void Helper()", 300),
            "shell/long.cpp": function("void Elsewhere()", 300),
            "cad/db/notes.txt": function("void Text()", 300),
        })
        self.assertEqual(check.check(root, {}), [
            "app/runner.h:2: Run is 101 lines long (at most 100): split it",
            "cad/db/long.cpp:1: Long is 101 lines long (at most 100): split it",
        ])

    def test_exceptions(self):
        root = self.tree({
            "cad/geom/transform.cpp": function("bool transform(Entity& e)", 131),
            "cad/geom/extents.cpp": function("Box rawBox(const RawEntity& r)", 100),
            "cad/geom/other.cpp": function("bool transform(Entity& e)", 101),
        })
        exceptions = {("cad/geom/transform.cpp", "transform"): "a switch", ("cad/geom/extents.cpp", "rawBox"): "why"}
        # An exception covers its own file's function, and one no longer
        # over the limit is to be taken off the list.
        self.assertEqual(check.check(root, exceptions), [
            "cad/geom/other.cpp:1: transform is 101 lines long (at most 100): split it",
            "exception no longer needed: rawBox in cad/geom/extents.cpp is not over 100 lines; take it off the list",
        ])

    def test_every_exception_names_why(self):
        for (path, name), why in check.EXCEPTIONS.items():
            self.assertTrue(path.startswith(check.FOLDERS) and name and len(why) > 20, (path, name, why))


if __name__ == "__main__":
    unittest.main()
