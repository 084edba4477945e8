#!/usr/bin/env python3
"""What including <Datetime/Datetime.hpp> costs a user's build.

Compiles a file that includes the header and prints one value, and a file
that includes only <chrono>, <iostream> and <string> and prints a number, each
seven times per standard with g++ -O2, and reports the median times, their
ratio and the preprocessed lines of each. Run from anywhere:

    python3 tools/include_cost.py [--compiler g++] [--runs 7] [--limit 1.3]

--limit makes it fail where a ratio is above the number. DATETIME_INCLUDE
names another include folder, e.g. a copy of an earlier header, to measure
it instead of this tree's.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = os.environ.get("DATETIME_INCLUDE", os.path.join(ROOT, "libs"))

WITH_HEADER = """#include <Datetime/Datetime.hpp>
#include <iostream>
int main() { std::cout << Datetime(2024, 10, 10, 12, 57, 34) << '\\n'; }
"""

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


def preprocessed_lines(compiler, std, source):
    out = subprocess.run([compiler, f"-std={std}", "-E", "-I", INCLUDE, source],
                         check=True, capture_output=True, text=True).stdout
    return out.count("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compiler", default="g++")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--limit", type=float, default=None, help="fail where a ratio exceeds this")
    args = parser.parse_args()
    worst = 0.0
    with tempfile.TemporaryDirectory() as work:
        sources = {}
        for name, text in (("with_header", WITH_HEADER), ("standard_only", STANDARD_ONLY)):
            sources[name] = os.path.join(work, name + ".cpp")
            with open(sources[name], "w") as f:
                f.write(text)
        print(f"| standard | Datetime.hpp (s) | <chrono> <iostream> <string> (s) | ratio | lines |")
        print(f"|---|---|---|---|---|")
        for std in ("c++17", "c++20"):
            a = compile_seconds(args.compiler, std, sources["with_header"], args.runs)
            b = compile_seconds(args.compiler, std, sources["standard_only"], args.runs)
            la = preprocessed_lines(args.compiler, std, sources["with_header"])
            lb = preprocessed_lines(args.compiler, std, sources["standard_only"])
            worst = max(worst, a / b)
            print(f"| {std} | {a:.3f} | {b:.3f} | {a / b:.2f}x | {la:,} / {lb:,} |")
    if args.limit is not None and worst > args.limit:
        print(f"ratio {worst:.2f} is above {args.limit}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
