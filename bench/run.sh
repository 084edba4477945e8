#!/usr/bin/env bash
# Installs what the benchmarks need where it is missing (Google Benchmark, the
# peer libraries, matplotlib), builds them optimised, runs every row five
# times and writes build/bench/results.json, the table results.md and the
# chart results.png beside it (medians). With --update as the first argument
# the three files are copied to bench/, where the README shows them. Other
# arguments go to the benchmark, e.g. --benchmark_filter=print.
set -euo pipefail
cd "$(dirname "$0")/.."

update=false
if [ "${1:-}" = --update ]; then
    update=true
    shift
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
packages=(cmake ninja-build g++ libbenchmark-dev libhowardhinnant-date-dev liberfa-dev libboost-date-time-dev
          libfmt-dev python3-matplotlib)
missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

cmake --preset bench
cmake --build --preset bench
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/bench/CMakeCache.txt)
results=build/bench/results.json
build/bench/bench/datetime_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out=$results --benchmark_out_format=json "$@"
/usr/bin/python3 bench/report.py $results "$("$compiler" --version | head -n 1)"
echo "results: build/bench/results.md, build/bench/results.png"
if $update; then
    cp build/bench/results.json build/bench/results.md build/bench/results.png bench/
    echo "copied to bench/"
fi
