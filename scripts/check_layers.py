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
MAP_ROW = re.compile(r"^\| *([\d.]*) *\|([^|]*)\| *(planned)?", re.MULTILINE)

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
        if row.group(1):
            tier = areas.parse_tier(row.group(1))
            if not tier:
                yield f"docs/architecture.md: the map writes the tier {row.group(1)}, which is no tier"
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
            shown_tier, declared_tier = areas.tier_text(shown[name] or ()), areas.tier_text(TIER[name])
            yield f"docs/architecture.md: the map shows {name} at tier {shown_tier}, its vorn_area() at {declared_tier}"


def core_problems(uses):
    for area in sorted(CORE | CORE_EDGES.keys()):
        used, frozen = uses.get(area, set()) & CORE, CORE_EDGES.get(area, set())
        for other in sorted(used - frozen):
            yield f"src/{area}/CMakeLists.txt: {other} is a new edge in the core; move the piece down instead"
        for other in sorted(frozen - used):
            yield f"scripts/check_layers.py: {area} no longer uses {other}; drop the edge from CORE_EDGES"

# Outside src/script an argument is refused for its type only by an ArgumentReader, which is how a bound body gets it,
# or by one of these bodies, whose arguments change their meaning with the others or are read only when they are needed.
REFUSAL = re.compile(r"\b(?:ctor_)?parameter_type_mismatch\(")
REFUSING_BODIES = {
    "src/automation/com_safe_array.cpp": {"indicesOf"},
    "src/lists/value_list_script.cpp": {"requireCallback"},
    "src/presentation/values/picture_value.cpp": {"make"},
}
COMMENT_OR_LITERAL = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.DOTALL)


def enclosing_blocks(code):
    """Yields each position in `code` with the heads of the blocks that hold it: what comes before each open brace."""
    heads, start = [], 0
    for match in re.finditer(r"[{};]|" + REFUSAL.pattern, code):
        token = match.group()
        if token == "{":
            heads.append(code[start : match.start()])
        elif token == "}" and heads:
            heads.pop()
        if token in "{};":
            start = match.end()
        else:
            yield match.start(), heads


def refusal_problems():
    for tree in ("include", "src"):
        for file in sorted((ROOT / tree).rglob("*")):
            name = file.relative_to(ROOT).as_posix()
            area = area_of(file.relative_to(ROOT / tree).as_posix())
            if file.suffix not in (".h", ".cpp") or area == "script":
                continue
            code = COMMENT_OR_LITERAL.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), file.read_text())
            bodies = REFUSING_BODIES.get(name, set())
            allowed = re.compile(r"\bArgumentReader<|\b(?:" + "|".join(sorted(bodies) or ["$^"]) + r")\s*\(")
            for position, heads in enclosing_blocks(code):
                if not any(allowed.search(head) for head in heads):
                    line = code.count("\n", 0, position) + 1
                    yield f"{name}:{line}: only an ArgumentReader refuses an argument for its type; read it through one"

GUID_LITERAL = re.compile(r'"([0-9a-fA-F]{8}(?:-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12})"_guid')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)


def guid_problems():
    """A GUID is written at its owner only: an area that needs one of another's names it, from a header."""
    areas_of = {}
    for tree in ("include", "src"):
        for file in sorted((ROOT / tree).rglob("*")):
            if file.suffix in (".h", ".cpp") and (area := area_of(file.relative_to(ROOT / tree).as_posix())):
                for guid in GUID_LITERAL.findall(COMMENT.sub("", file.read_text())):
                    areas_of.setdefault(guid.lower(), {}).setdefault(area, file.relative_to(ROOT).as_posix())
    for guid, files in sorted(areas_of.items()):
        if len(files) > 1:
            yield f"{guid} is written in {', '.join(sorted(files.values()))}; name it from its owner's header"


# Automation data that the code owns is freed by its holder in <vorn/ole/owned.h>, or by free_in_place where it lives
# outside a holder; only the ole area and its tests call these.
COM_FREE = re.compile(r"(?<![\w.])(VariantClear|SysFreeString|SafeArrayDestroy)\s*\(")
COM_FREE_TREES = ("include", "src", "tests", "fuzz", "bench", "examples")
# The ole area, which declares and implements them, and the holders beside its headers.
COM_FREE_OWNERS = ("include/vorn/ole/", "src/ole/", "tests/ole/")


def com_data_problems():
    for tree in COM_FREE_TREES:
        for file in sorted((ROOT / tree).rglob("*")):
            name = file.relative_to(ROOT).as_posix()
            if file.suffix not in (".h", ".cpp") or name.startswith(COM_FREE_OWNERS):
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                for call in COM_FREE.finditer(line.split("//", 1)[0]):
                    yield (f"{name}:{number}: {call.group(1)} by hand; let an OwnedVariant, OwnedBstr or OwnedSafeArray "
                           "free it, or free_in_place where it lives outside a holder")


def problems():
    yield from map_problems()
    yield from com_data_problems()
    uses = {name: area.uses for name, area in AREAS.items()}
    yield from core_problems(uses)
    yield from refusal_problems()
    yield from guid_problems()
    for area, used in uses.items():
        for other in sorted(used):
            if other not in TIER or TIER[other] > TIER[area]:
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
