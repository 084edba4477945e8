#!/usr/bin/env python3
"""Mutation check of the quick test suite against the header.

usage: tools/mutate.py [--workers N] [--header PATH] [--only LINE[,LINE...]]

Makes every single-token change of one kind to the code of one header,
libs/Datetime/Datetime.hpp or one under libs/Datetime/detail/ (an integer, hexadecimal or floating constant one
up or down; + - * / % swapped; < <= > >= == != changed; && and || swapped;
++ and -- swapped; << and >> swapped; & | ^ changed; ~ dropped; the two
branches of ?: swapped), builds the unit tests against each mutant in a scratch copy of
the tree and runs them, stopping at the first failure. A mutant is killed
when the tests fail, stillborn when it does not compile, and survives when
they pass: a survivor is either a change the behaviour does not see or a gap
in the tests. Prints the counts and every survivor.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = "libs/Datetime/Datetime.hpp"  # the default; --header takes another

NUMBER = re.compile(r"(?<![\w.])(0x[0-9a-fA-F]+|\d+\.\d+|\d+)(ull|ll|u)?(?![\w.])")
CONDITIONAL = re.compile(r" \? (.+?) : ")


def conditionals(code):
    """(start, end, swapped) for each cond ? a : b whose branches a and b are
    balanced: b runs to the first ; or , or unmatched ) after the colon."""
    for m in CONDITIONAL.finditer(code):
        first = m.group(1)
        if first.count("(") != first.count(")"):
            continue
        depth, i = 0, m.end()
        while i < len(code) and not (depth == 0 and code[i] in ";,") and depth >= 0:
            depth += {"(": 1, ")": -1}.get(code[i], 0)
            i += 1
        end = i - 1 if depth < 0 else i
        second = code[m.end():end].rstrip()
        yield m.start(1) - 2, m.end() + len(second), f"? {second} : {first}"
OPERATORS = [
    (re.compile(r"(?<= )\+(?= )"), ["-"]),
    (re.compile(r"(?<= )-(?= )"), ["+"]),
    (re.compile(r"(?<= )\*(?= )"), ["/"]),
    (re.compile(r"(?<= )/(?= )"), ["*", "%"]),
    (re.compile(r"(?<= )%(?= )"), ["/"]),
    (re.compile(r"(?<= )<(?= )"), ["<=", ">"]),
    (re.compile(r"(?<= )<=(?= )"), ["<", ">"]),
    (re.compile(r"(?<= )>(?= )"), [">=", "<"]),
    (re.compile(r"(?<= )>=(?= )"), [">", "<"]),
    (re.compile(r"(?<= )==(?= )"), ["!="]),
    (re.compile(r"(?<= )!=(?= )"), ["=="]),
    (re.compile(r"(?<= )&&(?= )"), ["||"]),
    (re.compile(r"(?<= )\|\|(?= )"), ["&&"]),
    (re.compile(r"\+\+"), ["--"]),
    (re.compile(r"--"), ["++"]),
    (re.compile(r"(?<= )<<(?= )"), [">>"]),
    (re.compile(r"(?<= )>>(?= )"), ["<<"]),
    (re.compile(r"(?<= )&(?= )"), ["|", "^"]),
    (re.compile(r"(?<= )\|(?= )"), ["&", "^"]),
    (re.compile(r"(?<= )\^(?= )"), ["|", "&"]),
    (re.compile(r"~(?=\w)"), [""]),
]


def code_part(line):
    """The line with comments cut and string and character literals blanked."""
    if line.lstrip().startswith(("//", "#")):
        return ""
    out, quote, i = [], None, 0
    while i < len(line):
        c = line[i]
        if quote:
            out.append(" ")
            if c == "\\":
                out.append(" ")
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(" ")
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def mutants(lines):
    for n, line in enumerate(lines):
        code = code_part(line)
        for m in NUMBER.finditer(code):
            text, suffix = m.group(1), m.group(2) or ""
            if "." in text:
                value = float(text)
                options = [repr(value * 2 if value else 1.0), repr(value / 2)]
            elif text.startswith("0x"):
                value = int(text, 16)
                options = [hex(value + 1)] + ([hex(value - 1)] if value > 0 else [])
            else:
                value = int(text)
                options = [str(value + 1)] + ([str(value - 1)] if value > 0 else [])
            for o in options:
                if o != text:
                    yield n, m.start(1), m.end(1), o, text
        for pattern, replacements in OPERATORS:
            for m in pattern.finditer(code):
                for r in replacements:
                    yield n, m.start(), m.end(), r, m.group()
        for start, end, swapped in conditionals(code):
            yield n, start, end, swapped, code[start:end]


def worker_tree(index, base):
    tree = os.path.join(base, f"w{index}")
    shutil.copytree(ROOT, tree, ignore=shutil.ignore_patterns("build", ".git"))
    build = os.path.join(tree, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return tree


def run(tree, header, lines, mutant):
    n, start, end, replacement, original = mutant
    mutated = list(lines)
    mutated[n] = lines[n][:start] + replacement + lines[n][end:]
    with open(os.path.join(tree, header), "w") as f:
        f.writelines(mutated)
    build = os.path.join(tree, "build")
    made = subprocess.run(["cmake", "--build", build, "--target", "datetime_tests", "-j", "3"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if made.returncode != 0:
        return "stillborn"
    try:
        tested = subprocess.run([os.path.join(build, "tests", "datetime_tests"), "--gtest_fail_fast", "--gtest_brief=1"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    except subprocess.TimeoutExpired:  # the suite takes seconds: a mutant that hangs it is caught
        return "killed"
    return "survived" if tested.returncode == 0 else "killed"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) // 3))
    parser.add_argument("--header", default=HEADER, help="the header to mutate, relative to the tree")
    parser.add_argument("--only", help="comma-separated 1-based header lines")
    args = parser.parse_args()
    with open(os.path.join(ROOT, args.header)) as f:
        lines = f.readlines()
    todo = list(mutants(lines))
    if args.only:
        keep = {int(x) - 1 for x in args.only.split(",")}
        todo = [m for m in todo if m[0] in keep]
    print(f"{len(todo)} mutants, {args.workers} workers", flush=True)
    base = tempfile.mkdtemp(prefix="datetime-mutation-")
    trees = [worker_tree(i, base) for i in range(args.workers)]
    counts = {"killed": 0, "survived": 0, "stillborn": 0}
    survivors = []
    chunks = [todo[i::args.workers] for i in range(args.workers)]

    def work(index):
        results = []
        for mutant in chunks[index]:
            outcome = run(trees[index], args.header, lines, mutant)
            results.append((mutant, outcome))
            n, _, _, replacement, original = mutant
            print(f"{outcome}: line {n + 1}: '{original}' -> '{replacement}'", flush=True)
        return results

    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for results in pool.map(work, range(args.workers)):
            for mutant, outcome in results:
                counts[outcome] += 1
                if outcome == "survived":
                    survivors.append(mutant)
    shutil.rmtree(base)
    print(f"killed {counts['killed']}, survived {counts['survived']}, stillborn {counts['stillborn']}")
    for n, start, end, replacement, original in sorted(survivors):
        print(f"  line {n + 1}: '{original}' -> '{replacement}': {lines[n].strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
