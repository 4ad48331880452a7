#!/usr/bin/env python3
"""Lists the platform symbols that the library's code uses and fails when docs/porting.md does not
name one of them.

The library is core/, log/, ui/, hook/ (the tweak's initialisers included) and appdata/; the
platform is every header under platform/ but ThreadSafety.h, which is plain C++ and carries over
unchanged.
A symbol counts as named when the document holds it in backticks: a class, function, constant or
enumerator by its name (`NSFileManager`, `dispatch_async`), a method as `Class::method`. A method
called through an object counts as named when `Class::method` appears for any platform class that
declares a method of that name.

  scripts/check-porting-doc.py          check the document; exit 1 listing what it lacks
  scripts/check-porting-doc.py --list   print every platform symbol the library uses
"""

import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIBRARY = ["core", "log", "ui", "hook", "appdata"]
DOCUMENT = ROOT / "docs" / "porting.md"
PLATFORM_EXCLUDED = {"platform/ThreadSafety.h"}
# Members of the C++ standard library that the library calls on its own objects (iterators,
# atomics, smart pointers); never taken for a platform method of the same name.
STANDARD_MEMBERS = {"begin", "end", "exchange", "get", "load", "lock", "reset", "store", "value"}


def tags(paths, exclude=()):
    command = ["ctags", "--output-format=json", "--fields=+KZsi", "--c++-kinds=+p", "-R",
               "--languages=C++", "--map-C++=+.h", "-f", "-"]
    command += [f"--exclude={e}" for e in exclude]
    output = subprocess.run(command + paths, cwd=ROOT, check=True, capture_output=True,
                            text=True).stdout
    return [json.loads(line) for line in output.splitlines() if line.startswith("{")]


def platform_vocabulary():
    top_level, members, bases = set(), {}, {}
    for tag in tags(["platform"], [pathlib.Path(e).name for e in PLATFORM_EXCLUDED]):
        if tag["path"] in PLATFORM_EXCLUDED or tag["name"].startswith("__anon"):
            continue
        kind, scope_kind = tag.get("kind"), tag.get("scopeKind")
        if kind in ("function", "prototype") and scope_kind in ("class", "struct"):
            members.setdefault(tag["name"], set()).add(tag["scope"].split("::")[-1])
        elif scope_kind in (None, "enum", "namespace") and kind in (
                "class", "struct", "enum", "enumerator", "typedef", "function", "prototype",
                "macro", "variable"):
            if scope_kind != "namespace" or kind in ("class", "struct"):
                top_level.add(tag["name"])
        if kind in ("class", "struct") and "inherits" in tag:
            bases[tag["name"]] = {b.split("::")[-1] for b in tag["inherits"].split(",")}
    return top_level, members, bases


def library_files():
    for folder in LIBRARY:
        yield from sorted((ROOT / folder).glob("*.h"))
        yield from sorted((ROOT / folder).glob("*.cpp"))


CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'', re.S)
TOKEN = re.compile(r"(::|->|\.)?\s*([A-Za-z_]\w*)(\s*::\s*[A-Za-z_]\w*)?(\s*[(<{])?")


def used_symbols():
    top_level, members, bases = platform_vocabulary()
    declared = {t["name"] for t in tags(LIBRARY)}
    classes_used, names, qualified, called, overrides = set(), set(), set(), set(), set()
    for path in library_files():
        code = CODE_NOISE.sub(" ", path.read_text())
        code = re.sub(r"^\s*#\s*include[^\n]*", " ", code, flags=re.M)
        for match in re.finditer(r"([A-Za-z_]\w*)\s*\([^;{]*\)\s*(?:const\s*)?override", code):
            overrides.add(match.group(1))
        for match in TOKEN.finditer(code):
            before, name, after, opening = match.groups()
            if after:
                member = after.split("::")[-1].strip()
                if name in top_level and member in members and name in members[member]:
                    qualified.add(f"{name}::{member}")
                    classes_used.add(name)
                    continue
            if before in (".", "->"):
                if opening and opening.strip() == "(":
                    called.add(name)
            elif before != "::" and name in top_level and name not in declared:
                names.add(name)
                classes_used.add(name)
            elif before != "::" and opening and opening.strip() == "(" and name not in declared:
                called.add(name)
    # The classes the library uses, with every class they derive from.
    reach = set(classes_used)
    while True:
        more = {b for c in reach for b in bases.get(c, ())} - reach
        if not more:
            break
        reach |= more
    methods = {}
    for name in (called | overrides) - STANDARD_MEMBERS:
        # A method of a class the library uses, else of any platform class (one reached through
        # a result, such as a layout anchor).
        owners = members.get(name, set())
        owners = (owners & reach) or owners
        if owners:
            methods[name] = sorted(owners)
    return sorted(names), sorted(qualified), methods


def main():
    names, qualified, methods = used_symbols()
    if "--list" in sys.argv[1:]:
        for name in names + qualified:
            print(name)
        for name, owners in sorted(methods.items()):
            print(" or ".join(f"{owner}::{name}" for owner in owners))
        return 0
    document = DOCUMENT.read_text()
    named = set(re.findall(r"`([^`]+)`", document))
    missing = [n for n in names + qualified if n not in named]
    for name, owners in sorted(methods.items()):
        if not any(f"{owner}::{name}" in named for owner in owners):
            missing.append(" or ".join(f"{owner}::{name}" for owner in owners))
    if missing:
        print(f"{DOCUMENT.relative_to(ROOT)} does not name these platform symbols that the "
              "library uses; add each, with the device call it stands for:")
        for name in missing:
            print(f"  {name}")
        return 1
    print(f"{DOCUMENT.relative_to(ROOT)} names all {len(names) + len(qualified) + len(methods)} "
          "platform symbols that the library uses")
    return 0


if __name__ == "__main__":
    sys.exit(main())
