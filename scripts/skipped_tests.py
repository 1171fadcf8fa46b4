#!/usr/bin/env python3
"""Passes ctest's output through and, after the line that sums it up, lists the tests that skipped, with the reasons
that they gave, from the XML reports that the test programs wrote into FOLDER (GTEST_OUTPUT=xml:FOLDER/)."""

import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

SUMMARY = re.compile(rb"^\d+% tests passed, \d+ tests? failed out of \d+$")
# Tests of one program that give one reason are listed up to this many, and counted beyond.
NAMED = 3


def skips(folder):
    """(program, suite, test, reason) for each test that skipped."""
    for report in sorted(folder.glob("*.xml")):
        try:
            tests = ElementTree.parse(report).getroot().iter("testcase")
        except ElementTree.ParseError:
            continue  # the program died while writing it, which ctest reports
        for test in tests:
            skipped = test.find("skipped")
            if skipped is not None:
                # The message is the place of the skip, a line break, and what the test said.
                reason = skipped.get("message", "").partition("\n")[2].strip() or "no reason given"
                yield report.stem.removesuffix("_test"), test.get("classname"), test.get("name"), reason


def report(folder):
    groups = {}
    for program, suite, test, reason in skips(folder):
        groups.setdefault((program, reason), []).append((suite, test))
    lines = []
    for (program, reason), tests in groups.items():
        if len(tests) <= NAMED:
            lines += (f"  {program}: {suite}.{test}: {reason}\n" for suite, test in tests)
        else:
            suites = ", ".join(dict.fromkeys(suite for suite, _ in tests))
            lines.append(f"  {program}: {len(tests)} tests of {suites}: {reason}\n")
    return f"\nSkipped on this machine, with their reasons:\n{''.join(lines)}" if lines else ""


def main():
    folder = Path(sys.argv[1])
    # Bytes, since a test may print anything, and a line at a time, so that the run shows as it goes.
    for line in sys.stdin.buffer:
        sys.stdout.buffer.write(line)
        if SUMMARY.match(line.rstrip(b"\n")):
            sys.stdout.buffer.write(report(folder).encode())
        sys.stdout.buffer.flush()


if __name__ == "__main__":
    main()
