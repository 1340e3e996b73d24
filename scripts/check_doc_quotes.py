#!/usr/bin/env python3
"""Every message the docs a night is written from quote is one the program
prints.

A quote is text in double quotes holding a Chinese character, outside a
code span (session lines are quoted by the session's own rules).  It is
looked for in the program's string literals as the code joins them: a
literal, an expression and a literal ("共找到" + Str(n) + "个…") read as one
text with a mark where the expression stands, Str's leading blank kept.
The tests' literals count too: what a test expects is what the program was
seen to print.  In a quote, N, a word in capitals (NAME, FILE, OUT.dxf), a
number and "…" stand for what varies; they match the mark or text within
one literal with no blank at either end, never a blank the code puts
before the mark, so a pattern
copied from the docs ("共发现:N条", where the program prints "共发现: 5条")
is caught.

    check_doc_quotes.py SOURCE_DIR          check the docs
    check_doc_quotes.py --self-test         the checker's own cases
"""
import os
import re
import sys

DOCS = ["docs/qc-night.md", "docs/headless-runner.md"]

# Messages made of pieces that different functions add (the step, the
# missing file, the stop's place), so that no one expression holds them:
# each is checked whole by a test, which must still hold the text given.
MISSING = ("app/runner_files_test.cpp", '" 无法运行，缺少" + c.missing')
COMPOSED = {
    "(命令 NAME 无法运行，缺少文件 FILE（…）)": MISSING,
    "第 N 行: 命令 NAME 无法运行，缺少文件 FILE（…）": MISSING,
    "命令 MAPcheck_Command1 无法运行，缺少文件 D:\\CASS70\\system\\work.def（本机路径：…）": MISSING,
    "(运行因 SIGTERM 中止: 第 4 行 命令 …；临时文件已删除)":
        ("platform/run_stop_test.cpp", '" 中止: 第 4 行 命令 MAPcheck_Command3；临时文件已删除)'),
}

PLACEHOLDER = re.compile(r"(?<![A-Za-z_])(?:N|[A-Z]{2,}(?:\.[a-z]+)?)(?![A-Za-z_])|…|(?<![\d.])\d+(?![\d.])")


def program_text(top):
    """The C++ sources' text with joined literals read as one."""
    parts = []
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".")) and d != "docs"]
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    parts.append(f.read())
    return joined("\n".join(parts))


def joined(src):
    src = re.sub(r"//[^\n]*", "", src)
    # Str gives a number with its leading blank (or minus).
    src = re.sub(r'"\s*\+\s*(?:platform::)?(?:basic::)?Str\((?:[^()]|\([^()]*\))*\)\s*\+\s*"', " \x00", src)
    src = re.sub(r'"\s*\+\s*[^";{}]{1,80}?\s*\+\s*"', "\x00", src)
    src = re.sub(r'"\s*\+\s*[\w.:>\[\]-]+(?:\(\))?(?=\s*[);,])', '\x00"', src)
    src = re.sub(r'"\s*"', "", src)
    return src.replace("\\\\", "\\").replace('\\"', '"')


def pattern(quote):
    parts = PLACEHOLDER.split(quote.lstrip("^"))
    # What varies is the mark, or text of the literal with no blank at
    # either end (a value the docs give as an example).
    varies = '(?:\x00|[^"\\s\x00](?:[^"\\n\x00]*?[^"\\s\x00])?)'
    return re.compile(varies.join(re.escape(p) for p in parts))


def quotes(text):
    text = re.sub(r"`[^`\n]*`", "", text)
    return sorted({q for q in re.findall(r'"([^"\n]*)"', text) if re.search(r"[\u4e00-\u9fff]", q)})


def check(top):
    src = program_text(top)
    bad = []
    for doc in DOCS:
        with open(os.path.join(top, doc), encoding="utf-8") as f:
            text = f.read()
        for q in quotes(text):
            if q in COMPOSED:
                test, said = COMPOSED[q]
                with open(os.path.join(top, test), encoding="utf-8") as f:
                    if said not in f.read():
                        bad.append(f'{doc}: "{q}": {test} no longer checks it ({said})')
                continue
            if not pattern(q).search(src):
                bad.append(f'{doc}: "{q}" is printed by no code')
    for q in COMPOSED:
        if not any(q in open(os.path.join(top, d), encoding="utf-8").read() for d in DOCS):
            bad.append(f'"{q}" is quoted by no doc any more: drop it from COMPOSED')
    return bad


def self_test():
    src = joined(
        'MsgBox("共发现:" + platform::basic::Str(count) + "条不封闭的线！");\n'
        'return "共找到" + basic::Str(count) + "个不相符的房屋(红色)!";\n'
        'Fail("保存失败 " + options.save + ": " + e.what());\n'
        'Usage("未知选项 " + a);\n'
        'Print("程序运行结束");\n'
        'EXPECT_THAT(IconBoxes(), ElementsAre("Dravik|Critical|共发现: 2条不封闭的线！"));\n')
    cases = [
        ("共发现: N条不封闭的线！", True),
        ("共发现:N条不封闭的线！", False),  # the blank Str puts before the count
        ("共找到 0个不相符的房屋(红色)!", True),
        ("共找到0个不相符的房屋(红色)!", False),
        ("保存失败 OUT.dxf: WHY", True),
        ("未知选项 --out", False),
        ("未知选项 OPTION", True),
        ("程序运行结束", True),
        ("程序运行结束。", False),
        ("^保存失败", True),
    ]
    failed = [(q, want) for q, want in cases if bool(pattern(q).search(src)) != want]
    assert quotes('a "找到 N 个" b `text "路"` "work.def"') == ["找到 N 个"], quotes('a "找到 N 个" b `text "路"`')
    for q, want in failed:
        print(f'self test: "{q}" should {"" if want else "not "}match', file=sys.stderr)
    return not failed


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(0 if self_test() else 1)
    problems = check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for p in problems:
        print(p, file=sys.stderr)
    sys.exit(1 if problems else 0)
