#!/usr/bin/env python3
"""Runs each benchmark and its peer in turn, and prints the ratios of their median times."""

import argparse
import json
import statistics
import subprocess
import sys
from pathlib import Path

NANOSECONDS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
# Wide enough for a median of 1,000 seconds in nanoseconds: "1,000,000,000,000.0".
TIME_WIDTH = 19


def run(program, *arguments):
    result = subprocess.run([program, *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{program.name} failed with status {result.returncode}\n{result.stderr}")
    return result.stdout


def comparisons(program):
    """Each name with its goal; see bench/comparison.cpp for the form of the labels."""
    labels = (line.split("|") for line in run(program, "--benchmark_list_tests").splitlines())
    return {name: float(goal) for name, goal, *_ in labels}


def measure(program, name, side, seconds):
    report = run(
        program, f"--benchmark_filter=^{name}[|].*[|]{side}[|]", f"--benchmark_min_time={seconds}",
        "--benchmark_format=json")
    (result,) = json.loads(report)["benchmarks"]
    if result.get("error_occurred"):
        sys.exit(f"{name} ({side}): {result['error_message']}")
    return result["real_time"] * NANOSECONDS[result["time_unit"]]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", type=Path, help="where the *_bench programs are")
    parser.add_argument("prefix", nargs="?", default="", help="run only the benchmarks whose names begin with this")
    parser.add_argument("--once", action="store_true", help="only see that each runs; the figures mean little")
    parser.add_argument("--output", type=Path, help="write name, our ns, the peer's ns and ratio here, tab-separated")
    options = parser.parse_args()
    rounds, seconds = (1, 0.001) if options.once else (5, 0.1)

    chosen = [(program, name, goal) for program in sorted(options.folder.glob("*_bench"))
              for name, goal in comparisons(program).items() if name.startswith(options.prefix)]
    if not chosen:
        sys.exit(f"no benchmark begins with '{options.prefix}'")
    width = max(len("benchmark"), *(len(name) for _, name, _ in chosen)) + 1

    rows = []
    # Each column after the first starts with a space, so that a figure wider than its column still stands apart.
    print(f"{'benchmark':{width}} {'ours, ns':>{TIME_WIDTH}} {'peer, ns':>{TIME_WIDTH}} {'ratio':>7} {'goal':>6}")
    for program, name, goal in chosen:
        times = [[measure(program, name, side, seconds) for side in ("ours", "peer")] for _ in range(rounds)]
        ours, peer = map(statistics.median, zip(*times))
        verdict = "  missed" if ours / peer > goal and not options.once else ""
        print(f"{name:{width}} {ours:{TIME_WIDTH},.1f} {peer:{TIME_WIDTH},.1f} {ours / peer:7.2f} {goal:6.2f}{verdict}",
              flush=True)
        rows.append(f"{name}\t{ours:.1f}\t{peer:.1f}\t{ours / peer:.3f}\n")
    if options.output:
        options.output.write_text("".join(rows))


if __name__ == "__main__":
    main()
