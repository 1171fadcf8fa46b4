#!/usr/bin/env python3
"""Checks that a newcomer can type in each guide block by block.

A guide is a page under docs/ with a line `<!-- program: PATH -->`; every other page is one of those that SKIPPED names,
and the check says which it skipped and why. The C++ blocks of a guide, joined in order with an empty line between them, are word for word the programs of
examples/ that the build compiles and runs; a line `<!-- program: PATH -->` starts the blocks of the program PATH.
Every block compiles as typed: each run of blocks from the start of its program to the end of a block passes
g++ -fsyntax-only against include/. Every CMake block, and every text block that is a text bundle, is part of a file
of examples/. Other text blocks show what the programs print. The README's speed tables list each benchmark that
./dev bench runs, with its goal, and nothing else."""

import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOCS = ROOT / "docs"
# The pages, or folders of pages, that hold no program to type in, with the reason.
SKIPPED = {
    "docs/architecture.md": "it describes how the library is put together; its one block is a line of a CMakeLists.txt",
    "docs/formats/": "they describe stored forms and what programs print, not programs to type in",
}
PROGRAM_LINE = re.compile(r"^<!-- program: \S+ -->$", re.M)
BLOCK = re.compile(r"^<!-- program: (\S+) -->$|^```(cpp|cmake|text)\n(.*?)^```$", re.S | re.M)
COMPILE = ("g++", "-std=c++20", "-fsyntax-only", f"-I{ROOT / 'include'}", "-xc++", "-")
# A benchmark declares its name and goal as bench/comparison.h shows; scripts/bench.py runs what these declare.
BENCHMARK = re.compile(r"\bComparison\s+\w+\s*\{(?:\s*\"([^\"]+)\"\s*,\s*([0-9.]+)\s*,)?")
# A row of a table: its first cell, the benchmark's name, and its last, the goal.
TABLE_ROW = re.compile(r"^\|\s*([^|]*?)\s*\|.*\|\s*([^|]*?)\s*\|$", re.M)


def compiles(source):
    run = subprocess.run(COMPILE, input=source, capture_output=True, text=True, check=False)
    return run.returncode == 0, run.stderr


def read_guide(guide, examples, problems):
    """The guide's programs, each as its blocks with their lines; checks the other blocks on the way."""
    text = (ROOT / guide).read_text()
    programs = {}
    program = None
    for block in BLOCK.finditer(text):
        line = text.count("\n", 0, block.start()) + 1
        if block[1]:
            program = block[1]
            programs.setdefault(program, [])
        elif block[2] == "cpp":
            if program is None:
                problems.append(f"{guide}:{line}: a cpp block before any <!-- program: PATH --> line")
            else:
                programs[program].append((line, block[3]))
        elif block[2] == "cmake" or block[3].split("\n", 1)[0].endswith(" {"):
            if not any(block[3] in example for example in examples):
                problems.append(f"{guide}:{line}: this {block[2]} block is in no file of examples/")
    return programs


def check_program(guide, program, blocks, problems):
    path = ROOT / program
    if not path.is_file():
        problems.append(f"{guide}: {program} is no file")
        return []
    joined = "\n".join(block for _, block in blocks)
    if joined != path.read_text():
        problems.append(f"{guide}: the cpp blocks for {program}, joined in order, are not that file word for word")
    return [(program, f"{guide}:{line}", "\n".join(block for _, block in blocks[: number + 1]))
            for number, (line, _) in enumerate(blocks)]


def skipped_reason(page):
    for skipped, reason in SKIPPED.items():
        if page == skipped or (skipped.endswith("/") and page.startswith(skipped)):
            return skipped, reason
    return None


def guides(problems):
    """The pages under docs/ that are guides; says which others it skips, and why."""
    found, skipped = [], {}
    for path in sorted(DOCS.rglob("*.md")):
        page = str(path.relative_to(ROOT))
        text = path.read_text()
        reason = skipped_reason(page)
        if PROGRAM_LINE.search(text):
            if reason:
                problems.append(f"{page}: a guide, but the check would skip it ({reason[0]})")
            found.append(page)
        elif reason:
            skipped.setdefault(reason, []).append(page)
            if "```cpp" in text:
                problems.append(f"{page}: a cpp block on a page that the check skips; make the page a guide")
        else:
            problems.append(f"{page}: no <!-- program: PATH --> line; make the page a guide, or add it to SKIPPED in "
                            f"{Path(__file__).relative_to(ROOT)} with the reason")
    for (name, reason), pages in skipped.items():
        count = f" ({len(pages)} pages)" if name.endswith("/") else ""
        print(f"Not typed in: {name}{count}: {reason}")
    return found


def main():
    examples = [path.read_text() for path in sorted((ROOT / "examples").rglob("*")) if path.is_file()]
    problems = []
    steps = []
    for guide in guides(problems):
        for program, blocks in read_guide(guide, examples, problems).items():
            steps += check_program(guide, program, blocks, problems)
    failing = set()
    with ThreadPoolExecutor(int(os.environ.get("JOBS", "3"))) as pool:
        for (program, place, _), (passed, errors) in zip(steps, pool.map(lambda step: compiles(step[2]), steps)):
            # The blocks after the first that fails fail with it.
            if not passed and program not in failing:
                failing.add(program)
                problems.append(f"{place}: typed in up to this block, the program doesn't compile:\n{errors}")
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
