#!/usr/bin/env python3
"""Lists the platform symbols that the library's code uses and fails when docs/porting.md does not
name one of them.

The library is core/, log/, ui/, hook/ (the tweak's initialisers included) and appdata/; the
platform is what platform/ declares in the namespace kelvane::platform, but for its plain C++
headers (PLAIN_CPP below), which carry over unchanged. The library's sources are read with
libclang (Debian: python3-clang-19), so every use is known by the declaration it refers to:

- a method or a field as Class::member, of the class that declares it, with the namespace
  kelvane::platform left out (`NSFileManager::fileExistsAtPath`, `NSFileAttributes::fileSize`);
  a method that the library overrides counts as a use of the method it overrides;
- a class, function, constant, enumerator or macro by its name (`NSFileManager`, `dispatch_async`);
  a constructor or an assignment counts as a use of its class.

A symbol counts as named when the document holds it in backticks. A member used in generic code
(a template, or a lambda with an `auto` parameter) has no class until the code is instantiated; when
a platform class has a member of that name, the use is reported, so the code can name its type.

  scripts/check-porting-doc.py                  check docs/porting.md; exit 1 listing what it lacks
  scripts/check-porting-doc.py --document FILE  check FILE instead
  scripts/check-porting-doc.py --list           print every platform symbol the library uses
"""

import argparse
import concurrent.futures
import ctypes
import os
import pathlib
import re
import sys

try:
    import clang.cindex as cindex
except ImportError:
    cindex = None

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIBRARY = ["core", "log", "ui", "hook", "appdata"]
DOCUMENT = ROOT / "docs" / "porting.md"
PLAIN_CPP = {"platform/ThreadSafety.h", "platform/PassKey.h", "platform/LeakedForProcess.h",
             "platform/ExceptionBoundary.h"}
PLATFORM_NAMESPACE = ["kelvane", "platform"]
COMPILE_ARGUMENTS = ["-x", "c++", "-std=c++23", f"-I{ROOT}"]
# Each source takes a second or so to parse; the machine may be shared.
WORKERS = min(4, os.cpu_count() or 1)


def relative(path):
    """The path relative to the project's root, or None outside it."""
    try:
        return pathlib.Path(path).resolve().relative_to(ROOT).as_posix()
    except ValueError:
        return None


def in_library(path):
    return path is not None and path.split("/")[0] in LIBRARY


def file_of(cursor):
    location = cursor.location.file
    return relative(location.name) if location is not None else None


def scopes(cursor):
    """The cursor's enclosing declarations, outermost first."""
    found = []
    parent = cursor.semantic_parent
    while parent is not None and parent.kind != cindex.CursorKind.TRANSLATION_UNIT:
        found.append(parent)
        parent = parent.semantic_parent
    return list(reversed(found))


def platform_name(declaration):
    """The name the document gives a platform declaration, or None for any other declaration."""
    kind = cindex.CursorKind
    if declaration.kind == kind.MACRO_DEFINITION:
        path = file_of(declaration)
        if path is None or not path.startswith("platform/") or path in PLAIN_CPP:
            return None
        return declaration.spelling
    definition = declaration.get_definition() or declaration
    if file_of(definition) in PLAIN_CPP:
        return None
    enclosing = scopes(declaration)
    names = [s.spelling for s in enclosing[:2]]
    if names != PLATFORM_NAMESPACE or any(s.kind != kind.NAMESPACE for s in enclosing[:2]):
        return None
    path = []
    for scope in enclosing[2:]:
        if scope.kind == kind.ENUM_DECL and not scope.is_scoped_enum():
            continue  # its enumerators are named alone, as the frameworks' constants are
        if not scope.spelling:
            return None  # an anonymous namespace or type: not part of the interface
        path.append(scope.spelling)
    if declaration.kind in (kind.CONSTRUCTOR, kind.DESTRUCTOR) or (
            declaration.kind == kind.CXX_METHOD and declaration.spelling == "operator="):
        return "::".join(path) or None
    if declaration.kind == kind.CONVERSION_FUNCTION:
        member = f"operator {declaration.result_type.spelling}"
    else:
        member = declaration.spelling
    return "::".join(path + [member])


def overridden(method):
    """The methods that `method` overrides, through every level of bases."""
    lib = cindex.conf.lib
    result, pending, seen = [], [method], set()
    while pending:
        current = pending.pop()
        array = ctypes.POINTER(cindex.Cursor)()
        count = ctypes.c_uint()
        lib.clang_getOverriddenCursors(current, ctypes.byref(array), ctypes.byref(count))
        for i in range(count.value):
            element = array[i]
            element._tu = current._tu
            base = element.canonical  # a copy: the array is freed below
            if base.hash not in seen:
                seen.add(base.hash)
                result.append(base)
                pending.append(base)
        if count.value:
            lib.clang_disposeOverriddenCursors(array)
    return result


def register_overridden_cursors():
    """libclang's Python bindings leave out the call that lists a method's overridden methods."""
    pointer = ctypes.POINTER(cindex.Cursor)
    lib = cindex.conf.lib
    lib.clang_getOverriddenCursors.argtypes = [
        cindex.Cursor, ctypes.POINTER(pointer), ctypes.POINTER(ctypes.c_uint)]
    lib.clang_getOverriddenCursors.restype = None
    lib.clang_disposeOverriddenCursors.argtypes = [pointer]
    lib.clang_disposeOverriddenCursors.restype = None


def platform_members(translation_unit):
    """The names of the members that platform classes declare in this translation unit."""
    kind = cindex.CursorKind
    members = set()
    for top in translation_unit.cursor.get_children():
        path = file_of(top)
        if path is None or not path.startswith("platform/") or path in PLAIN_CPP:
            continue
        pending = [top]
        while pending:
            cursor = pending.pop()
            if cursor.kind in (kind.CXX_METHOD, kind.FIELD_DECL, kind.FUNCTION_TEMPLATE) and (
                    cursor.semantic_parent.kind in (kind.CLASS_DECL, kind.STRUCT_DECL,
                                                    kind.CLASS_TEMPLATE)):
                members.add(cursor.spelling)
            if cursor.kind in (kind.NAMESPACE, kind.CLASS_DECL, kind.STRUCT_DECL,
                               kind.CLASS_TEMPLATE):
                pending.extend(cursor.get_children())
    return members


def read_source(path):
    """Parses one library source. Gives the platform symbols used in the library's files, each
    with its first place, the member uses of generic code, the files it included, and the
    compiler's errors."""
    kind = cindex.CursorKind
    register_overridden_cursors()
    translation_unit = cindex.Index.create().parse(
        str(ROOT / path), args=COMPILE_ARGUMENTS,
        options=cindex.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD)
    errors = [str(d) for d in translation_unit.diagnostics
              if d.severity >= cindex.Diagnostic.Error]
    included = {relative(i.include.name) for i in translation_unit.get_includes()}
    used, generic = {}, []

    def note(name, cursor):
        if name is not None and name not in used:
            used[name] = f"{file_of(cursor)}:{cursor.location.line}"

    for top in translation_unit.cursor.get_children():
        if not in_library(file_of(top)):
            continue
        pending = [top]
        while pending:
            cursor = pending.pop()
            pending.extend(cursor.get_children())
            if cursor.kind == kind.CXX_METHOD:
                for base in overridden(cursor):
                    note(platform_name(base), cursor)
            if cursor.kind.is_declaration():
                continue
            referenced = cursor.referenced
            if referenced is not None and referenced != cursor:
                note(platform_name(referenced), cursor)
            elif cursor.kind == kind.MEMBER_REF_EXPR and referenced is None:
                tokens = [t.spelling for t in cursor.get_tokens()]
                if tokens:
                    generic.append((tokens[-1], f"{file_of(cursor)}:{cursor.location.line}"))
    members = platform_members(translation_unit)
    generic = [(name, place) for name, place in generic if name in members]
    return used, generic, included, errors


def used_symbols():
    """Every platform symbol the library uses, with its first place; the member uses of generic
    code that name a platform member; the compiler's errors."""
    sources = [f"{folder}/{p.name}" for folder in LIBRARY
               for p in sorted((ROOT / folder).glob("*.cpp"))]
    headers = [f"{folder}/{p.name}" for folder in LIBRARY
               for p in sorted((ROOT / folder).glob("*.h"))]
    used, generic, errors, included = {}, set(), [], set()

    def gather(results):
        for source_used, source_generic, source_included, source_errors in results:
            for name, place in source_used.items():
                used.setdefault(name, place)
            generic.update(source_generic)
            included.update(source_included)
            errors.extend(source_errors)

    with concurrent.futures.ProcessPoolExecutor(WORKERS) as pool:
        gather(pool.map(read_source, sources))
        # A header that no source includes is read on its own.
        gather(pool.map(read_source, [h for h in headers if h not in included]))
    return dict(sorted(used.items())), sorted(generic), errors


def named_in(document_text):
    return set(re.findall(r"`([^`]+)`", document_text))


def missing_from(document_text, used):
    named = named_in(document_text)
    return {name: place for name, place in used.items() if name not in named}


def main():
    parser = argparse.ArgumentParser(
        description="Checks that a porting document names every platform symbol the library "
                    "uses.")
    parser.add_argument("--document", type=pathlib.Path, default=DOCUMENT,
                        help="the document to check (default: docs/porting.md)")
    parser.add_argument("--list", action="store_true",
                        help="print every platform symbol the library uses, and where")
    arguments = parser.parse_args()
    if cindex is None:
        print(f"check-porting-doc.py needs libclang's Python bindings for {sys.executable} "
              "(Debian: python3-clang-19, for /usr/bin/python3)", file=sys.stderr)
        return 2
    try:
        document_text = arguments.document.read_text(encoding="utf-8")
    except OSError as error:
        print(f"cannot read {arguments.document}: {error.strerror}", file=sys.stderr)
        return 2
    used, generic, errors = used_symbols()
    if errors:
        print("the library's sources do not parse, so its uses cannot be listed:", file=sys.stderr)
        for error in errors:
            print(f"  {error}", file=sys.stderr)
        return 2
    if arguments.list:
        for name, place in used.items():
            print(f"{name}  ({place})")
        return 0
    shown = relative(arguments.document) or arguments.document
    missing = missing_from(document_text, used)
    if missing:
        print(f"{shown} does not name these platform symbols that the library uses; "
              "add each, with the device call it stands for:")
        for name, place in missing.items():
            print(f"  {name}  (used at {place})")
    if generic:
        print("These uses in generic code have no class yet, and a platform class has a member of "
              "the name; give the value a named type so that its class is known:")
        for name, place in generic:
            print(f"  {name}  ({place})")
    if missing or generic:
        return 1
    print(f"{shown} names all {len(used)} platform symbols that the library uses")
    return 0


if __name__ == "__main__":
    sys.exit(main())
