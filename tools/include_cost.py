#!/usr/bin/env python3
"""What including the Datetime headers costs a user's build.

Compiles three files that use the headers as a program most often does, and
a file that includes only <chrono>, <iostream> and <string> and prints a
number, each seven times per standard with g++ -O2, and reports the median
times, each file's ratio to the last and the preprocessed lines:

- print: Datetime.hpp, a value built from fields and printed;
- read: Datetime.hpp, a value read from a text with a fraction and written
  with 3 fraction digits;
- scales: scales.hpp, UTC to TAI and the TAI's UTC text.

Run from anywhere:

    python3 tools/include_cost.py [--compiler g++] [--runs 7] [--check] [--instructions]

--check makes it fail where a ratio is above its file's bound (print 1.3,
read and scales 2.0). --instructions counts the instructions the compiler
runs under valgrind's callgrind instead of timing it, once per file: slower,
but the same on a loaded machine, where times are not. DATETIME_INCLUDE
names another include folder, e.g. a copy of an earlier header, to measure
it instead of this tree's.
"""
import argparse
import concurrent.futures
import glob
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = os.environ.get("DATETIME_INCLUDE", os.path.join(ROOT, "libs"))

# name, source, the ratio --check allows
FILES = (
    ("print", """#include <Datetime/Datetime.hpp>
#include <iostream>
int main() { std::cout << Datetime(2024, 10, 10, 12, 57, 34) << '\\n'; }
""", 1.3),
    ("read", """#include <Datetime/Datetime.hpp>
#include <iostream>
int main() { std::cout << to_string(Datetime("2024-10-10T12:57:34.25Z"), Datetime::form::rfc3339, 3) << '\\n'; }
""", 2.0),
    ("scales", """#include <Datetime/scales.hpp>
#include <iostream>
int main() { std::cout << utc_string(to_tai(Datetime(2024, 10, 10, 12, 57, 34)), 3) << '\\n'; }
""", 2.0),
)

STANDARD_ONLY = """#include <chrono>
#include <iostream>
#include <string>
int main() { std::cout << std::string("2024") << std::chrono::seconds(34).count() << '\\n'; }
"""


def compile_seconds(compiler, std, source, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([compiler, f"-std={std}", "-O2", "-I", INCLUDE, "-c", source, "-o",
                        os.devnull], check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def compile_instructions(compiler, std, source):
    """Millions of instructions of the compiler and its subprocesses."""
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                        f"--callgrind-out-file={out}/cg.%p", compiler, f"-std={std}", "-O2", "-I", INCLUDE, "-c",
                        source, "-o", os.devnull], check=True, capture_output=True)
        total = 0
        for name in glob.glob(os.path.join(out, "cg.*")):
            with open(name) as f:
                match = re.search(r"^summary: (\d+)", f.read(), re.MULTILINE)
            total += int(match.group(1)) if match else 0
        return total / 1e6


def preprocessed_lines(compiler, std, source):
    out = subprocess.run([compiler, f"-std={std}", "-E", "-I", INCLUDE, source],
                         check=True, capture_output=True, text=True).stdout
    return out.count("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compiler", default="g++")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--check", action="store_true", help="fail where a ratio exceeds its bound")
    parser.add_argument("--instructions", action="store_true", help="count instructions under callgrind")
    args = parser.parse_args()
    unit = "M instructions" if args.instructions else "s"
    over = []
    with tempfile.TemporaryDirectory() as work:
        sources = {}
        for name, text in [(name, text) for name, text, _ in FILES] + [("standard_only", STANDARD_ONLY)]:
            sources[name] = os.path.join(work, name + ".cpp")
            with open(sources[name], "w") as f:
                f.write(text)
        print(f"| file | standard | with the header ({unit}) | <chrono> <iostream> <string> ({unit}) | ratio | lines |")
        print("|---|---|---|---|---|---|")
        for std in ("c++17", "c++20"):
            names = [name for name, _, _ in FILES] + ["standard_only"]
            times = {name: [] for name in names}
            if args.instructions:
                with concurrent.futures.ThreadPoolExecutor(len(names)) as pool:
                    counts = pool.map(lambda name: compile_instructions(args.compiler, std, sources[name]), names)
                    for name, count in zip(names, counts):
                        times[name].append(count)
            else:
                # Interleaved, so that a change in the machine's load shifts every file alike.
                for _ in range(args.runs):
                    for name in names:
                        times[name].append(compile_seconds(args.compiler, std, sources[name], 1))
            b = statistics.median(times["standard_only"])
            lb = preprocessed_lines(args.compiler, std, sources["standard_only"])
            for name, _, bound in FILES:
                a = statistics.median(times[name])
                la = preprocessed_lines(args.compiler, std, sources[name])
                if a / b > bound:
                    over.append(f"{name} at {std}: {a / b:.2f} is above {bound}")
                figures = f"{a:,.0f} | {b:,.0f}" if args.instructions else f"{a:.3f} | {b:.3f}"
                print(f"| {name} | {std} | {figures} | {a / b:.2f}x | {la:,} / {lb:,} |")
    if args.check and over:
        print("\n".join(over), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
