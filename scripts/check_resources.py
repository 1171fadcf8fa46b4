#!/usr/bin/env python3
"""Checks that every IDS_ key in the code has an English and a Russian text, with the same format arguments."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LOCALES = ("root", "ru")

KEY_IN_CODE = re.compile(r'"(IDS_\w*[^\W_])"')  # A literal that ends in "_" is only a prefix.
ENTRY = re.compile(r'^(\w+)\s*\{\s*"(.*)"\s*\}\s*$')
FORMAT_ARGUMENT = re.compile(r"%[-+#0-9.]*(?:I64|ll|l|h)?[a-zA-Z]")


def read_bundle(locale, problems):
    texts = {}
    for file in sorted((ROOT / "resources" / locale).glob("*.txt")):
        for number, line in enumerate(file.read_text().splitlines(), 1):
            if not line.strip() or line.startswith("//"):
                continue
            place = f"{file.relative_to(ROOT)}:{number}"
            if not (entry := ENTRY.match(line)):
                problems.append(f'{place}: expected KEY {{ "text" }}')
            elif entry[1] in texts:
                problems.append(f"{place}: {entry[1]} has a text already")
            else:
                texts[entry[1]] = entry[2]
    return texts


def keys_in_code():
    files = (file for tree in ("include", "src") for file in (ROOT / tree).rglob("*") if file.is_file())
    return {key for file in files for key in KEY_IN_CODE.findall(file.read_text())}


def main():
    problems = []
    bundles = {locale: read_bundle(locale, problems) for locale in LOCALES}
    for key in sorted(keys_in_code().union(*bundles.values())):
        if missing := [locale for locale, texts in bundles.items() if key not in texts]:
            problems.append(f"{key}: no text in resources/{' or resources/'.join(missing)}")
        elif len({tuple(FORMAT_ARGUMENT.findall(texts[key])) for texts in bundles.values()}) > 1:
            problems.append(f"{key}: the texts take different format arguments")
    return "\n".join(problems) or 0


if __name__ == "__main__":
    sys.exit(main())
