#!/usr/bin/env python3
"""Turns Google Benchmark's JSON output into a Markdown table and a bar chart.

usage: report.py RESULTS.json "COMPILER VERSION"

Writes RESULTS.md and RESULTS.png beside the JSON: for each kind of work
(the part of a row's name before '/'), each library's median cost per value,
its ratio to the fastest of that kind, its heap allocations per value and,
for the bulk rows, megabytes written per second.
"""
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            rows[name] = {"skipped": b.get("error_message", "skipped")}
        elif b.get("aggregate_name", "median") == "median":
            rows[name] = {"ns": b["per_value"] * 1e9, "allocs": b.get("allocs", 0.0)}
            if "bytes_per_second" in b:
                rows[name]["mbs"] = b["bytes_per_second"] / 1e6
    kinds = {}
    for name, row in rows.items():
        kind, library = name.split("/", 1)
        kinds.setdefault(kind, []).append((library, row))
    return data["context"], kinds


def table(context, compiler, kinds):
    caches = ", ".join(f"L{c['level']} {c['type'].lower()} {c['size'] // 1024} KiB" for c in context["caches"])
    lines = [
        f"Machine: {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz ({caches}); compiler: {compiler}; "
        f"median of {context.get('repetitions', 5) or 5} runs, {context['date'][:10]}.",
        "",
        "| work | library | ns per value | × fastest | heap allocations per value | MB/s |",
        "|---|---|---:|---:|---:|---:|",
    ]
    for kind, rows in kinds.items():
        timed = [r["ns"] for _, r in rows if "ns" in r]
        fastest = min(timed) if timed else None
        for library, r in sorted(rows, key=lambda lr: lr[1].get("ns", float("inf"))):
            if "ns" in r:
                mbs = f"{r['mbs']:.0f}" if "mbs" in r else ""
                lines.append(f"| {kind} | {library} | {r['ns']:.1f} | {r['ns'] / fastest:.2f} | {r['allocs']:.0f} | {mbs} |")
            else:
                lines.append(f"| {kind} | {library} | {r['skipped']} | | | |")
    return "\n".join(lines) + "\n"


def chart(kinds, path):
    timed = {k: sorted([(lib, r["ns"]) for lib, r in rows if "ns" in r], key=lambda x: -x[1]) for k, rows in kinds.items()}
    timed = {k: v for k, v in timed.items() if v}
    fig, axes = plt.subplots(len(timed), 1, figsize=(9, 1.2 + 0.45 * sum(len(v) for v in timed.values())),
                             gridspec_kw={"height_ratios": [len(v) for v in timed.values()]})
    for ax, (kind, rows) in zip(axes, timed.items()):
        labels = [lib for lib, _ in rows]
        values = [ns for _, ns in rows]
        colours = ["tab:orange" if lib.startswith("Datetime") else "tab:blue" for lib in labels]
        ax.barh(labels, values, color=colours)
        ax.set_xscale("log")
        ax.set_title(kind.replace("_", " "), loc="left", fontsize=10)
        for y, v in enumerate(values):
            ax.text(v, y, f" {v:.1f}", va="center", fontsize=8)
        ax.set_xlim(right=max(values) * 4)
    axes[-1].set_xlabel("ns per value (log scale; lower is faster)")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    path, compiler = sys.argv[1], sys.argv[2]
    context, kinds = load(path)
    base = os.path.splitext(path)[0]
    text = table(context, compiler, kinds)
    with open(base + ".md", "w") as f:
        f.write(text)
    chart(kinds, base + ".png")
    print(text)


if __name__ == "__main__":
    main()
