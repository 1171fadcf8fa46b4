#!/usr/bin/env python3
"""Checks that every area includes only what its CMakeLists.txt and its tier allow."""

import graphlib
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

TIERS = [
    ["platform", "halvo"],
    ["tsu", "base", "text"],
    ["errors", "resources", "scom", "threads", "logging", "numeric", "calendar", "locale"],
    ["buffers", "patterns", "streams", "url", "files"],
    ["values", "script"],
    ["collections", "objects", "host"],
    ["module"],
]
TIER = {area: tier for tier, areas in enumerate(TIERS) for area in areas}
CORE = TIERS[2]  # The only areas that may use each other.

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)
STANDARD = re.compile(r"[a-z_]+$")
LIBRARY = re.compile(r"(unicode|boost)/|(zstd|lz4)\w*\.h$|\w+intrin\.h$|cxxabi\.h$")


def area_of(path):
    """The area of a path as it is written in an #include, or None."""
    first = path.removeprefix("vorn/").split("/")[0]
    return first if "/" in path and first in TIER else None


def declared_uses(area):
    text = (ROOT / "src" / area / "CMakeLists.txt").read_text()
    match = re.search(r"\bUSES\b(.*?)(\bLINKS\b|\))", text, re.DOTALL)
    return set(match.group(1).split()) if match else set()


def find_cycle(graph):
    try:
        graphlib.TopologicalSorter(graph).prepare()
    except graphlib.CycleError as error:
        return " <- ".join(error.args[1])
    return None


def include_problem(area, is_public, included, uses):
    target = area_of(included)
    if target:
        if target != area and target not in uses[area]:
            return f"src/{area}/CMakeLists.txt does not name {target} under USES"
        if is_public and not (ROOT / "include" / included).exists():
            return "a public header may include only public headers"
    elif LIBRARY.match(included):
        if is_public:
            return "a public header may not include another library"
    elif not STANDARD.match(included) and area != "platform":
        return "only src/platform may include this (our own headers are included with their area)"
    return None


def problems():
    uses = {area: declared_uses(area) for area in TIER}
    for area, used in uses.items():
        for other in sorted(used):
            if TIER.get(other, len(TIERS)) > TIER[area]:
                yield f"src/{area}/CMakeLists.txt: {other} is not an area of this tier or a lower one"
    if cycle := find_cycle({area: used - set(CORE) if area in CORE else used for area, used in uses.items()}):
        yield f"areas use each other: {cycle}"

    includes = {}
    for tree in ("include", "src"):
        for file in sorted((ROOT / tree).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            name = file.relative_to(ROOT / tree).as_posix()
            if not (area := area_of(name)):
                yield f"{tree}/{name}: lies in no known area"
                continue
            includes[name] = INCLUDE.findall(file.read_text())
            for included in includes[name]:
                if problem := include_problem(area, tree == "include", included, uses):
                    yield f"{tree}/{name}: {included}: {problem}"
    if cycle := find_cycle(includes):
        yield f"headers include each other: {cycle}"


if __name__ == "__main__":
    sys.exit("\n".join(problems()) or 0)
