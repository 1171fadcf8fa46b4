#!/usr/bin/env python3
"""The areas of the code, as the vorn_area() line in each src/<area>/CMakeLists.txt declares them.

  scripts/areas.py            prints each area with its tier
  scripts/areas.py threaded   prints the areas whose tests start threads

A tier is a number, or a number and a sub-tier, as in 5.2: tiers order as their numbers do, a tier's sub-tiers lie
above the tier itself and below the next one, and an area uses only areas of its own tier or a lower one.
"""

import re
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORE_TIER = (2,)  # The areas of this tier may use each other, along the edges that check_layers.py lists.
TIER_TEXT = re.compile(r"\d(?:\.\d)?")

DECLARATION = re.compile(r"\bvorn_area\(\s*(\w+)(.*?)\)", re.DOTALL)
KEYWORDS = {"TIER", "THREADED", "USES", "LINKS", "LIBRARY"}


@dataclass
class Area:
    name: str
    tier: int
    threaded: bool
    uses: set


def parse_tier(text):
    """The tier that `text` writes, as a tuple that compares as tiers do; None if it writes none."""
    return tuple(int(number) for number in text.split(".")) if TIER_TEXT.fullmatch(text) else None


def tier_text(tier):
    return ".".join(str(number) for number in tier)


def parse(folder, text):
    match = DECLARATION.search(text)
    if not match or match.group(1) != folder:
        raise ValueError(f"src/{folder}/CMakeLists.txt: declare the area with vorn_area({folder} TIER <n> ...)")
    words, keyword, values = match.group(2).split(), None, {}
    for word in words:
        if word in KEYWORDS:
            keyword = word
            values.setdefault(keyword, [])
        elif keyword:
            values[keyword].append(word)
    tier = values.get("TIER", [])
    if len(tier) != 1 or not parse_tier(tier[0]):
        raise ValueError(f"src/{folder}/CMakeLists.txt: give the tier of the area, as in TIER 3 or TIER 5.2")
    return Area(folder, parse_tier(tier[0]), "THREADED" in values, set(values.get("USES", [])))


def areas():
    """Every area by name, read from src/*/CMakeLists.txt."""
    found = {}
    for file in sorted((ROOT / "src").glob("*/CMakeLists.txt")):
        area = parse(file.parent.name, file.read_text())
        found[area.name] = area
    return found


if __name__ == "__main__":
    try:
        known = areas()
    except ValueError as error:
        sys.exit(str(error))
    if sys.argv[1:] == ["threaded"]:
        print(" ".join(name for name, area in known.items() if area.threaded))
    elif not sys.argv[1:]:
        for area in sorted(known.values(), key=lambda area: (area.tier, area.name)):
            print(tier_text(area.tier), area.name)
    else:
        sys.exit(__doc__)
