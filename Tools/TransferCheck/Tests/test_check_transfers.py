#!/usr/bin/env python3
"""The transfer-instantiation check on small trees made here: what it accepts and what it refuses."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_transfers  # noqa: E402

RECORD = """template <class TransferFunction> void Entry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
}
"""


class TransferCheckTests(unittest.TestCase):
    def run_check(self, files):
        root = self.enterContext(tempfile.TemporaryDirectory())
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_transfers.main(["--root", root])
        return status, out.getvalue()

    def test_definitions_followed_by_an_instantiation_macro_pass(self):
        cases = [
            ("plain record", RECORD + "QUARN_INSTANTIATE_TRANSFER(Entry)\n"),
            ("object class", RECORD.replace("Entry", "Manager") + "QUARN_IMPLEMENT_TRANSFER_ENTRIES(Manager)\n"),
            ("nested record", RECORD.replace("Entry::", "Settings::Logo::") +
             "QUARN_INSTANTIATE_TRANSFER( Settings::Logo )\n"),
            ("definition over two lines", RECORD.replace("> void", ">\nvoid") + "QUARN_INSTANTIATE_TRANSFER(Entry)\n"),
            ("commented-out definition", "// " + RECORD.splitlines()[0] + "\n"),
            ("other member template", RECORD.replace("::Transfer(", "::TransferOlderForms(")),
        ]
        for name, text in cases:
            with self.subTest(name):
                status, out = self.run_check({"Lib/Entry.cpp": text})
                self.assertEqual(status, 0, out)

    def test_definition_without_its_macro_fails_naming_file_line_and_class(self):
        cases = [
            ("no macro", "int x;\n" + RECORD, "Lib/Entry.cpp:2: Entry::Transfer"),
            ("macro of another class only", "int x;\n" + RECORD + RECORD.replace("Entry", "Manager") +
             "QUARN_IMPLEMENT_TRANSFER_ENTRIES(Manager)\n", "Lib/Entry.cpp:2: Entry::Transfer"),
            ("macro before the definition", "QUARN_INSTANTIATE_TRANSFER(Entry)\n" + RECORD,
             "Lib/Entry.cpp:2: Entry::Transfer"),
            ("macro in a comment", "int x;\n" + RECORD + "// QUARN_INSTANTIATE_TRANSFER(Entry)\n",
             "Lib/Entry.cpp:2: Entry::Transfer"),
            ("nested record under its outer class's macro", "int x;\n" + RECORD.replace("Entry::", "Outer::Entry::") +
             "QUARN_INSTANTIATE_TRANSFER(Outer)\n", "Lib/Entry.cpp:2: Outer::Entry::Transfer"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                status, out = self.run_check({"Lib/Entry.cpp": text})
                self.assertEqual(status, 1)
                self.assertIn(expected, out)
                self.assertEqual(len(out.splitlines()), 1, out)

    def test_hand_written_instantiations_fail_once_per_class(self):
        backends = ["StreamedBinaryWrite", "StreamedBinaryRead"]
        text = RECORD + "".join(f"template void Entry::Transfer<{b}>({b}&);\n" for b in backends)
        status, out = self.run_check({"Lib/Entry.cpp": text})
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(),
                         ["Lib/Entry.cpp:1: Entry::Transfer is defined here but not followed by "
                          "QUARN_INSTANTIATE_TRANSFER(Entry) or QUARN_IMPLEMENT_TRANSFER_ENTRIES(Entry); "
                          "other files link to its explicit instantiations",
                          "Lib/Entry.cpp:5: instantiates Entry::Transfer by hand; use "
                          "QUARN_INSTANTIATE_TRANSFER(Entry), which lists every backend"])

    def test_headers_and_build_folders_are_not_checked(self):
        status, out = self.run_check({"Lib/Entry.h": RECORD, "build/Lib/Entry.cpp": RECORD,
                                      "build-tsan/Entry.cpp": RECORD, ".git/Entry.cpp": RECORD})
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
