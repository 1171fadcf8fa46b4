#!/usr/bin/env python3
"""Checks that every area includes only what its vorn_area() line and its tier allow, and that the map agrees."""

import graphlib
import re
import sys

import areas
from areas import ROOT

try:
    AREAS = areas.areas()
except ValueError as error:
    sys.exit(str(error))
TIER = {name: area.tier for name, area in AREAS.items()}
CORE = {name for name, tier in TIER.items() if tier == areas.CORE_TIER}  # The only areas that may use each other.
# The edges between the areas of the core, which may form cycles. The list only shrinks: a new edge is a piece to move
# down or an interface to declare low, and an edge that is cut leaves the list.
CORE_EDGES = {
    "calendar": {"errors", "resources", "locale"},
    "errors": {"resources", "scom", "threads"},
    "locale": {"errors", "resources", "scom", "threads", "numeric", "calendar"},
    "resources": {"scom", "threads", "locale"},
    "scom": {"errors", "resources", "threads", "logging", "numeric", "calendar", "locale"},
    "threads": {"errors", "resources", "scom", "numeric", "calendar", "locale"},
}
MAP = ROOT / "docs" / "architecture.md"
MAP_ROW = re.compile(r"^\| *(\d*) *\|([^|]*)\| *(planned)?", re.MULTILINE)

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)
STANDARD = re.compile(r"[a-z_]+$")
LIBRARY = re.compile(r"(unicode|boost)/|(zstd|lz4)\w*\.h$|\w+intrin\.h$|cxxabi\.h$")


def area_of(path):
    """The area of a path as it is written in an #include, or None."""
    first = path.removeprefix("vorn/").split("/")[0]
    return first if "/" in path and first in TIER else None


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


def map_problems():
    """The map in the architecture document names every area at its tier, and others only as planned."""
    shown, planned, tier = {}, set(), None
    for row in MAP_ROW.finditer(MAP.read_text().split("## The map", 1)[1].split("\n## ", 1)[0]):
        tier = int(row.group(1)) if row.group(1) else tier
        names = re.findall(r"`(\w+)`", row.group(2))
        shown.update((name, tier) for name in names)
        if row.group(3):
            planned.update(names)
    for name in sorted(TIER.keys() | shown.keys()):
        if name not in shown:
            yield f"docs/architecture.md: the map does not show the area {name}"
        elif name not in TIER:
            if name not in planned:
                yield f"docs/architecture.md: the map shows {name}, which src/ does not declare"
        elif shown[name] != TIER[name]:
            yield f"docs/architecture.md: the map shows {name} at tier {shown[name]}, its vorn_area() at {TIER[name]}"


def core_problems(uses):
    for area in sorted(CORE | CORE_EDGES.keys()):
        used, frozen = uses.get(area, set()) & CORE, CORE_EDGES.get(area, set())
        for other in sorted(used - frozen):
            yield f"src/{area}/CMakeLists.txt: {other} is a new edge in the core; move the piece down instead"
        for other in sorted(frozen - used):
            yield f"scripts/check_layers.py: {area} no longer uses {other}; drop the edge from CORE_EDGES"


# Automation data that the code owns is freed by its holder in <vorn/ole/owned.h>. Outside the ole area and its tests
# these calls stand only where the operation reports their failure, as check_hresult(VariantClear(&out)).
COM_FREE = re.compile(r"(?<![\w.])(check_hresult\(\s*)?(VariantClear|SysFreeString|SafeArrayDestroy)\s*\(")
COM_FREE_TREES = ("src", "tests", "fuzz", "bench", "examples")
COM_FREE_OWNERS = ("src/ole/", "tests/ole/")


def com_data_problems():
    for tree in COM_FREE_TREES:
        for file in sorted((ROOT / tree).rglob("*")):
            name = file.relative_to(ROOT).as_posix()
            if file.suffix not in (".h", ".cpp") or name.startswith(COM_FREE_OWNERS):
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                for call in COM_FREE.finditer(line.split("//", 1)[0]):
                    if not call.group(1) or call.group(2) == "SysFreeString":
                        yield f"{name}:{number}: {call.group(2)} by hand; let an OwnedVariant, OwnedBstr or OwnedSafeArray free it"


def problems():
    yield from map_problems()
    yield from com_data_problems()
    uses = {name: area.uses for name, area in AREAS.items()}
    yield from core_problems(uses)
    for area, used in uses.items():
        for other in sorted(used):
            if TIER.get(other, len(TIER)) > TIER[area]:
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
