#!/usr/bin/env python3
"""Checks that the usage example in a public header's comments compiles with what that header includes.

An example is a run of comment lines indented by four more blanks than the text around it, holding a ';' or a '{'.
Examples may use names that they don't declare, such as `file` or `value`, which stand for what the reader has at hand,
so an example is compiled twice: with its header alone and with every public header. A name that the second knows and
the first doesn't is one that the header should include, or that the example should not use.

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
# Headers whose examples don't compile with them yet. The list only shrinks; an entry that compiles is only noted.
KNOWN = {
    "vorn/automation/type_library_builder.h",
    "vorn/base/com/implements.h",
    "vorn/editor/rich_document.h",
    "vorn/errors/coded_exception.h",
    "vorn/errors/exception.h",
    "vorn/errors/exception_class.h",
    "vorn/files/storages.h",
    "vorn/functions/global_context.h",
    "vorn/host/command_line.h",
    "vorn/host/table_formatters.h",
    "vorn/presentation/style.h",
    "vorn/scom/class_map.h",
    "vorn/storage/compound_persistence.h",
    "vorn/storage/storage_file.h",
    "vorn/storage/storage_scheme.h",
    "vorn/values/type_domain_pattern.h",
}
# A line of nothing but "..." stands for code that the example leaves out.
ELISION = re.compile(r"^\s*\.\.\.(\s*//.*)?$")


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
    """The example as declarations and as the statements of a function, in its header's namespace."""
    space = namespace_of(header)
    return [f"namespace {space} {{\n{example}\n}}\n", f"namespace {space} {{\ninline void example() {{\n{example}\n}}\n}}\n"]


def unknown_names(include, source):
    result = subprocess.run([*COMPILER, "-include", str(include), "-xc++", "-"], input=source, text=True,
                            capture_output=True)
    return None if result.returncode == 0 else set(UNKNOWN.findall(result.stderr))


def check(header, example, umbrella):
    """The names that the example needs beyond its header, or nothing when there are none."""
    results = []
    for source in forms(header, example):
        everything = unknown_names(umbrella, source)
        if everything is None:
            alone = unknown_names(header, source)
            return [] if alone is None else sorted(alone) or ["what the compiler names"]
        results.append((everything, source))
    # It doesn't compile with every header either: only the names that the library has count.
    everything, source = min(results, key=lambda pair: len(pair[0]))
    return sorted((unknown_names(header, source) or set()) - everything)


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
    failing = {}
    for (header, _), names in zip(work, found):
        if names:
            failing.setdefault(str(header.relative_to(INCLUDE)), set()).update(names)
    problems = 0
    for header, names in sorted(failing.items()):
        if header not in KNOWN:
            problems += 1
            print(f"include/{header}: its example uses {', '.join(sorted(names))}, which the header doesn't include",
                  file=sys.stderr)
    for header in sorted(KNOWN - failing.keys()):
        print(f"include/{header}: its example compiles now; take it off the list in {Path(__file__).name}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
