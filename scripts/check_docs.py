#!/usr/bin/env python3
"""Checks that every piece of code in the guides, and every text bundle, is part of an example, which the build
compiles and runs. Other text blocks show what the examples print."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GUIDES = ("docs/hosting.md", "docs/components.md", "docs/host_programs.md")
CODE = re.compile(r"^```(cpp|cmake|text)\n(.*?)^```$", re.S | re.M)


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
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
