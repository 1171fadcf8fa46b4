#!/usr/bin/env python3
"""Checks that the usage example in a public header's comments compiles with what that header includes.

An example is a run of comment lines indented by four more blanks than the text around it, holding a ';' or a '{'.
Examples may use names that they don't declare, such as `file` or `value`, which stand for what the reader has at hand,
so an example is compiled twice: with its header alone and with every public header. A name that the second knows and
the first doesn't is one that the header should include, or that the example should not use; an example may
include the headers of other areas that it needs, which then come first. A constant (kName) is no such stand-in: a
reader can't tell it from one of the library's, so an example declares the constants of its own that it uses.

  scripts/check_header_examples.py [JOBS]
"""

import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = ROOT / "include"
COMPILER = ["g++", "-std=c++20", "-fsyntax-only", "-fmax-errors=50", f"-I{INCLUDE}"]
EXAMPLE_LINE = re.compile(r"^\s*//+ {5}(.*)$")
BLANK_COMMENT = re.compile(r"^\s*//+\s*$")
UNKNOWN = re.compile(r"error: ‘([\w:]+)’ (?:was not declared in this scope|does not name a type|has not been declared)")
# An example may show the headers of other areas that it needs.
INCLUDE_LINE = re.compile(r"^\s*#include <[\w/.]+>\s*$")
# A line of nothing but "..." stands for code that the example leaves out.
ELISION = re.compile(r"^\s*\.\.\.(\s*//.*)?$")
CONSTANT = re.compile(r"k[A-Z]\w*")


def examples(header):
    runs, run = [], []
    for line in header.read_text().splitlines():
        if match := EXAMPLE_LINE.match(line):
            run.append(match[1])
        elif run and BLANK_COMMENT.match(line):
            run.append("")
        elif run:
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    texts = ("\n".join("" if ELISION.match(line) else line for line in run).strip() for run in runs)
    return [text for text in texts if ";" in text or "{" in text]


def namespace_of(header):
    top = header.relative_to(INCLUDE).parts[0]
    return top if top in ("tsu", "halvo") else "vorn"


def forms(header, example):
    """The example as declarations and as the statements of a function, in its header's namespace. The headers that
    an example includes itself come first."""
    space = namespace_of(header)
    lines = example.splitlines()
    includes = "".join(f"{line}\n" for line in lines if INCLUDE_LINE.match(line))
    body = "\n".join(line for line in lines if not INCLUDE_LINE.match(line))
    return [f"{includes}namespace {space} {{\n{body}\n}}\n",
            f"{includes}namespace {space} {{\ninline void example() {{\n{body}\n}}\n}}\n"]


def unknown_names(include, source):
    result = subprocess.run([*COMPILER, "-include", str(include), "-xc++", "-"], input=source, text=True,
                            capture_output=True)
    return None if result.returncode == 0 else set(UNKNOWN.findall(result.stderr))


def check(header, example, umbrella):
    """The names that the example needs beyond its header, and the constants that nothing declares."""
    results = []
    for source in forms(header, example):
        everything = unknown_names(umbrella, source)
        if everything is None:
            alone = unknown_names(header, source)
            return ([] if alone is None else sorted(alone) or ["what the compiler names"]), []
        results.append((everything, source))
    # It doesn't compile with every header either: only the names that the library has count.
    # One form may stop short of a name that the other reaches.
    undeclared = sorted({name for unknown, _ in results for name in unknown if CONSTANT.fullmatch(name)})
    everything, source = min(results, key=lambda pair: len(pair[0]))
    return sorted((unknown_names(header, source) or set()) - everything), undeclared


def main():
    jobs = int(sys.argv[1]) if len(sys.argv) > 1 else 4
    headers = sorted(INCLUDE.rglob("*.h"))
    work = [(header, example) for header in headers for example in examples(header)]
    with tempfile.TemporaryDirectory() as folder:
        umbrella = Path(folder) / "every_header.h"
        umbrella.write_text("".join(f"#include <{header.relative_to(INCLUDE)}>\n" for header in headers))
        subprocess.run([*COMPILER[:2], f"-I{INCLUDE}", "-xc++-header", str(umbrella), "-o", f"{umbrella}.gch"],
                       check=True)
        with ThreadPoolExecutor(jobs) as pool:
            found = list(pool.map(lambda item: check(*item, umbrella), work))
    failing, undeclared = {}, {}
    for (header, _), (names, constants) in zip(work, found):
        if names:
            failing.setdefault(str(header.relative_to(INCLUDE)), set()).update(names)
        if constants:
            undeclared.setdefault(str(header.relative_to(INCLUDE)), set()).update(constants)
    for header, names in sorted(failing.items()):
        print(f"include/{header}: its example uses {', '.join(sorted(names))}, which the header doesn't include",
              file=sys.stderr)
    for header, names in sorted(undeclared.items()):
        print(f"include/{header}: its example uses {', '.join(sorted(names))}, which neither it nor the library "
              "declares", file=sys.stderr)
    return 1 if failing or undeclared else 0


if __name__ == "__main__":
    sys.exit(main())
