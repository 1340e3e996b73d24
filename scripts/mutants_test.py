"""The mutant generator of scripts/mutants.py: which mutants a line of C++
gives, and which text it leaves alone.  Run: /usr/bin/python3 -m unittest
mutants_test (in scripts/; CTest's Mutants.self_test)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutants  # noqa: E402

DELETED = "(deleted)"

# Lines of a function's body, each with every mutant it must give (the
# mutated line, blanks folded): no more, no fewer.
IN_A_BODY = [
    ("if (a < b) f();", {"if (a <= b) f();", "if (a >= b) f();", "if (true) f();", "if (false) f();", "if (a < b) {}"}),
    ("x = a + b * c;", {"x = a - b * c;", "x = a + b / c;", DELETED}),
    ("n += 1;", {"n -= 1;", "n += 2;", "n += 0;", DELETED}),
    ("flag = true;", {"flag = false;", DELETED}),
    ("if (ok && !done) return 0;", {"if (ok || !done) return 0;", "if (ok && done) return 0;", "if (true) return 0;",
                                    "if (false) return 0;", "if (ok && !done) return 1;"}),
    ("return Area(p) > kMin;", {"return {};", "return Area(p) >= kMin;", "return Area(p) <= kMin;"}),
    ("while (i != 0x10) continue;", {"while (i == 0x10) continue;", "while (i != 0x11) continue;",
                                     "while (i != 0xf) continue;", "while (i != 0x10) {}"}),
    ("y = *p * 2;", {"y = *p / 2;", "y = *p * 3;", "y = *p * 1;", DELETED}),
    ("if (true) f();", {"if (false) f();", "if (true) {}"}),
    ("if (auto q = Find()) Use(q);", {"if (auto q = Find(); true) Use(q);", "if (auto q = Find(); false) Use(q);",
                                      "if (auto q = Find()) {}"}),
    ("if (auto p = Get(); p != nullptr) Use(p);", {"if (auto p = Get(); true) Use(p);",
                                                   "if (auto p = Get(); false) Use(p);",
                                                   "if (auto p = Get(); p == nullptr) Use(p);",
                                                   "if (auto p = Get(); p != nullptr) {}"}),
    ("sheet.rows[i]->Clear();", {DELETED}),
    ("++count_;", {DELETED}),
    ("return !a.empty() || b >= 1'000;", {"return {};", "return a.empty() || b >= 1'000;",
                                          "return !a.empty() && b >= 1'000;", "return !a.empty() || b > 1'000;",
                                          "return !a.empty() || b < 1'000;", "return !a.empty() || b >= 1001;",
                                          "return !a.empty() || b >= 999;"}),
    ("/* a < b */ y = 0;", {"/* a < b */ y = 1;", "/* a < b */"}),
    # Left alone: operators of templates, streams and shifts, pointers and
    # references, text in strings and comments, declarations.
    ("std::cout << a << 1;", {"std::cout << a << 2;", "std::cout << a << 0;"}),
    ("auto r = static_cast<int>(x) >> 2;",
     {"auto r = static_cast<int>(x) >> 3;", "auto r = static_cast<int>(x) >> 1;"}),
    ("std::vector<std::pair<int, int>> v;", set()),
    ("std::map<QString, std::vector<int>> m{};", set()),
    ("std::function<void(int*)> f;", set()),
    ("int* p = &x;", set()),
    ("Node* next = head->next;", set()),
    ("Foo&& f = Make();", set()),
    ("const auto& r = p->first;", set()),
    ("msg = \"n: \" + Name(n) + \"。\";", {DELETED}),
    ("const char* s = \"if (a < b) return 1 + 2;\";", set()),
    ("s = R\"(a < b && c - 1)\";", {DELETED}),
    ("char c = '<';", set()),
    ("// if (a < b) x = 1;", set()),
    ("for (auto&& x : xs) Use(x);", {"for (auto&& x : xs) {}"}),
    ("QString s(name);", set()),
    ("assert(n > 0);", {"assert(n >= 0);", "assert(n <= 0);", "assert(n > 1);"}),
]

# Whole files: the lines of mutants it must give (mutated, blanks folded).
FILES = [
    ("#include <vector>\n#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#if X > 1\n#endif\n", set()),
    ("template <typename T>\nbool Less(T a, T b) {\n  return a < b;\n}\n",
     {"return {};", "return a <= b;", "return a >= b;"}),
    # A comment over lines, an operator of a declaration at class scope.
    ("/* x < 1\n   y > 2 */\nclass A {\n  A(int n);\n  int b_ = 3;\n};\n", {"int b_ = 4;", "int b_ = 2;"}),
    ("#define F(x) \\\n  ((x) + 1)\nint a = 2;\n", {"int a = 3;", "int a = 1;"}),
]


def mutated_lines(text, lines=None):
    return [m.mutated_lines for m in mutants.mutants_of_text(text, lines)]


class Generator(unittest.TestCase):
    def test_lines_of_a_body(self):
        for line, expected in IN_A_BODY:
            with self.subTest(line=line):
                got = mutated_lines("void F() {\n  %s\n}\n" % line, {2})
                self.assertEqual(sorted(got), sorted(expected))

    def test_files(self):
        for text, expected in FILES:
            with self.subTest(text=text):
                self.assertEqual(sorted(mutated_lines(text)), sorted(expected))

    def test_only_the_changed_lines(self):
        text = "void F() {\n  a = 1;\n  b = 2;\n}\n"
        self.assertEqual({m.line for m in mutants.mutants_of_text(text, {3})}, {3})

    def test_every_mutant_changes_the_text_once(self):
        # `!!x` gives one mutant, not two of the same text.
        self.assertEqual(sorted(mutated_lines("bool F() {\n  return !!x;\n}\n", {2})), ["return !x;", "return {};"])
        for line, _ in IN_A_BODY:
            text = "void F() {\n  %s\n}\n" % line
            results = [mutants.apply(text, m) for m in mutants.mutants_of_text(text)]
            self.assertNotIn(text, results, line)
            self.assertEqual(len(results), len(set(results)), line)


DIFF = """\
diff --git a/cad/geom/area.cpp b/cad/geom/area.cpp
index 1111111..2222222 100644
--- a/cad/geom/area.cpp
+++ b/cad/geom/area.cpp
@@ -5 +4,0 @@ double Area()
-  gone();
@@ -10 +9 @@ double Area()
-  a = 1;
+  a = 2;
@@ -20,0 +20,3 @@ double Area()
+  b = 1;
+  c = 2;
+  d = 3;
diff --git a/platform/new_thing.h b/platform/new_thing.h
new file mode 100644
--- /dev/null
+++ b/platform/new_thing.h
@@ -0,0 +1,2 @@
+#pragma once
+int F();
diff --git a/platform/old.h b/platform/old.h
deleted file mode 100644
--- a/platform/old.h
+++ /dev/null
@@ -1 +0,0 @@
-int G();
"""


class Change(unittest.TestCase):
    def test_changed_lines(self):
        self.assertEqual(
            mutants.changed_lines(DIFF), {"cad/geom/area.cpp": {9, 20, 21, 22}, "platform/new_thing.h": {1, 2}}
        )

    def test_sources_mutated(self):
        for path, mutable in [
            ("cad/geom/area.cpp", True),
            ("platform/large_pages.h", True),
            ("cad/geom/area_test.cpp", False),
            ("app/runner_testutil.cpp", False),
            ("app/runner_testutil.h", False),
            ("bench/render_bench.cpp", False),
            ("fuzz/dxf_fuzz.cpp", False),
            ("testsupport/files.cpp", False),
            ("docs/commands.md", False),
            ("scripts/mutants.py", False),
        ]:
            self.assertEqual(mutants.is_mutable_source(path), mutable, path)

    def test_sample_is_even_and_repeatable(self):
        self.assertEqual(mutants.sample(list(range(10)), 3), [0, 3, 6])
        self.assertEqual(mutants.sample(list(range(4)), 8), [0, 1, 2, 3])
        self.assertEqual(mutants.sample(list(range(4)), None), [0, 1, 2, 3])

    def test_module_tests(self):
        with tempfile.TemporaryDirectory() as root:
            for folder, body in [
                ("cad", "# the library\ndravik_module(cad PARTS db geom\n              DEPS shell_host TEST_DEPS x)\n"),
                ("cad/window", "dravik_module(cad_window DEPS cad)\n"),
                ("app", "add_library(dravik_app STATIC a.cpp)\nadd_executable(app_tests a_test.cpp)\n"),
                ("survey", "dravik_module(survey TEST_DEPS testsupport)\n"),
            ]:
                os.makedirs(os.path.join(root, folder))
                with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                    f.write(body)
            for path, target in [
                ("cad/geom/area.cpp", "cad_tests"),
                ("cad/db/drawing.h", "cad_tests"),
                ("cad/hatch.cpp", "cad_tests"),
                ("cad/window/view_render.h", "cad_window_tests"),
                ("app/runner.cpp", "app_tests"),
                ("survey/angles.cpp", "survey_tests"),
                ("cad/elsewhere/x.cpp", None),
                ("loose.cpp", None),
            ]:
                self.assertEqual(mutants.module_tests(root, path), target, path)


if __name__ == "__main__":
    unittest.main()
