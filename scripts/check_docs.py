#!/usr/bin/env python3
"""Checks that every piece of code in the guides, and every text bundle, is part of an example, which the build
compiles and runs. Other text blocks show what the examples print. Checks too that the README's speed tables list
each benchmark that ./dev bench runs, with its goal, and nothing else."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GUIDES = ("docs/hosting.md", "docs/components.md", "docs/host_programs.md")
CODE = re.compile(r"^```(cpp|cmake|text)\n(.*?)^```$", re.S | re.M)
# A benchmark declares its name and goal as bench/comparison.h shows; scripts/bench.py runs what these declare.
BENCHMARK = re.compile(r"\bComparison\s+\w+\s*\{(?:\s*\"([^\"]+)\"\s*,\s*([0-9.]+)\s*,)?")
# A row of a table: its first cell, the benchmark's name, and its last, the goal.
TABLE_ROW = re.compile(r"^\|\s*([^|]*?)\s*\|.*\|\s*([^|]*?)\s*\|$", re.M)


def main():
    examples = [path.read_text() for path in sorted((ROOT / "examples").rglob("*")) if path.is_file()]
    problems = []
    for guide in GUIDES:
        text = (ROOT / guide).read_text()
        for block in CODE.finditer(text):
            if block[1] == "text" and not block[2].split("\n", 1)[0].endswith(" {"):
                continue
            if not any(block[2] in example for example in examples):
                line = text.count("\n", 0, block.start()) + 1
                problems.append(f"{guide}:{line}: this {block[1]} block is in no file of examples/")
    problems += speed_table_problems()
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def speed_table_problems():
    """The names and goals of the benchmarks against the rows of the README's speed tables."""
    declared, problems = {}, []
    for source in sorted((ROOT / "bench").glob("*.cpp")):
        text = source.read_text()
        for match in BENCHMARK.finditer(text):
            place = f"{source.relative_to(ROOT)}:{line_of(text, match.start())}"
            if not match[1]:
                problems.append(f"{place}: give this benchmark's name and goal as literals")
            elif match[1] in declared:
                problems.append(f"{place}: {match[1]} is declared in {declared[match[1]][1]} too")
            else:
                declared[match[1]] = (float(match[2]), place)

    readme = (ROOT / "README.md").read_text()
    start = readme.index("\n## Speed\n")
    end = readme.find("\n## ", start + 1)
    listed = set()
    for row in TABLE_ROW.finditer(readme, start, end if end >= 0 else len(readme)):
        name, goal = row[1], row[2]
        if name == "Benchmark" or not name.strip("-:"):
            continue
        place = f"README.md:{line_of(readme, row.start())}"
        if name in listed:
            problems.append(f"{place}: {name} is listed twice")
        elif name not in declared:
            problems.append(f"{place}: {name} is no benchmark's; ./dev bench doesn't run it")
        elif number(goal) != declared[name][0]:
            wanted, where = declared[name]
            problems.append(f"{place}: the goal of {name} is {goal} here and {wanted:g} in {where}")
        listed.add(name)
    for name, (_, place) in declared.items():
        if name not in listed:
            problems.append(f"{place}: {name} should have a row in the README's speed tables")
    return problems


if __name__ == "__main__":
    sys.exit(main())
