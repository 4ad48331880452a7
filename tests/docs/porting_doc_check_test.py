#!/usr/bin/env python3
"""scripts/check-porting-doc.py knows each platform symbol the library uses by the declaration it
refers to, so a member is matched by its class: a document that names a method of the same name of
another class does not name it. Reads the library once; the last case runs the command itself."""

import importlib.util
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-porting-doc.py"

spec = importlib.util.spec_from_file_location("check_porting_doc", SCRIPT)
checker = importlib.util.module_from_spec(spec)
# Registered, so that the checker's worker processes find its functions by the module's name.
sys.modules[spec.name] = checker
spec.loader.exec_module(checker)


def without(document, symbol):
    """The document with every mention of `symbol` taken out."""
    return document.replace(f"`{symbol}`", "")


class PortingDocumentCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if checker.cindex is None:
            raise unittest.SkipTest(
                f"{sys.executable} lacks libclang's bindings (python3-clang-19)")
        cls.used, cls.generic, cls.errors = checker.used_symbols()
        cls.document = checker.DOCUMENT.read_text(encoding="utf-8")

    def test_the_library_parses_and_every_member_has_a_class(self):
        self.assertEqual(self.errors, [])
        self.assertEqual(self.generic, [])

    def test_each_kind_of_use_is_found_by_what_it_refers_to(self):
        cases = [
            ("a method called through an object", "UIViewController::view"),
            ("a method of another class of the same name", "UIButton::setTitle"),
            ("a static method", "NSFileManager::defaultManager"),
            ("a method the library overrides", "UIViewController::viewDidLoad"),
            ("a method of an interface the library implements",
             "UITableViewDataSource::cellForRowAtIndexPath"),
            ("a field", "NSFileAttributes::fileSize"),
            ("a function", "dispatch_async"),
            ("an enumerator", "UITableViewStyleInsetGrouped"),
            ("a constant", "DISPATCH_QUEUE_PRIORITY_HIGH"),
            ("a macro", "dispatch_assert_queue_debug"),
            ("a class made by an implicit conversion", "NSStringFormat"),
            ("a nested class", "MakeOnly::MadeByMake"),
        ]
        for what, symbol in cases:
            with self.subTest(what):
                self.assertIn(symbol, self.used)

    def test_what_is_not_the_platform_is_not_listed(self):
        cases = [
            ("the plain C++ of ThreadSafety.h", "Mutex"),
            ("the plain C++ of PassKey.h", "PassKey"),
            ("posix/, which carries over as it is", "EntryName::view"),
            ("the library's own classes", "Zemry"),
        ]
        for what, symbol in cases:
            with self.subTest(what):
                self.assertNotIn(symbol, self.used)

    def test_the_document_names_all_and_lacks_what_is_taken_out(self):
        self.assertEqual(checker.missing_from(self.document, self.used), {})
        cases = [
            # (taken out, still named: the same member of another class)
            ("UIViewController::setTitle", "UIButton::setTitle"),
            ("UILabel::sizeToFit", "UIButton::sizeToFit"),
            ("UIAlertAction::actionWithTitle", "UIAction::actionWithTitle"),
            ("UIViewController::viewDidLoad", None),
            ("dispatch_async", None),
            ("NSFileAttributes::fileSize", None),
        ]
        for symbol, other in cases:
            with self.subTest(symbol):
                document = without(self.document, symbol)
                if other is not None:
                    self.assertIn(f"`{other}`", document)
                self.assertEqual(list(checker.missing_from(document, self.used)), [symbol])

    def test_the_command_fails_on_a_document_without_one_member_of_a_class(self):
        with tempfile.NamedTemporaryFile("w", suffix=".md", encoding="utf-8") as document:
            document.write(without(self.document, "UIViewController::setTitle"))
            document.flush()
            run = subprocess.run([sys.executable, str(SCRIPT), "--document", document.name],
                                 capture_output=True, text=True, check=False)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        missing = re.findall(r"^  (\S+)", run.stdout, flags=re.M)
        self.assertEqual(missing, ["UIViewController::setTitle"])


if __name__ == "__main__":
    unittest.main()
