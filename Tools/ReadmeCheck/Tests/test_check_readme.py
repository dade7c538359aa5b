#!/usr/bin/env python3
"""The README check on small READMEs and folder trees made here: what it accepts and what it refuses; and
the repository's own folder READMEs, which must pass."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_readme  # noqa: E402

RUN = "    scripts/install-deps && scripts/run"
TEST = "    scripts/install-deps && scripts/test"


class ReadmeCheckTests(unittest.TestCase):
    def run_check(self, lines):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        path = os.path.join(folder, "README.md")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_readme.main(["--readme", path])
        return status, out.getvalue()

    def test_a_short_readme_with_both_commands_passes(self):
        cases = [
            ("both commands indented", ["# Quarn", "", RUN, "", TEST]),
            ("commands as plain lines", ["scripts/install-deps && scripts/run", "scripts/install-deps && scripts/test"]),
            ("exactly the limit", [RUN, TEST] + ["text"] * (check_readme.MAX_LINES - 2)),
            ("a line of exactly the longest length", [RUN, TEST, "x" * check_readme.MAX_LINE_LENGTH]),
        ]
        for name, lines in cases:
            with self.subTest(name):
                status, out = self.run_check(lines)
                self.assertEqual(status, 0, out)

    def test_a_long_readme_or_a_lost_command_fails_naming_the_fault(self):
        cases = [
            ("one line past the limit", [RUN, TEST] + ["text"] * (check_readme.MAX_LINES - 1), "more than 400"),
            ("run command lost", ["# Quarn", TEST], "scripts/install-deps && scripts/run"),
            ("test command lost", ["# Quarn", RUN], "scripts/install-deps && scripts/test"),
            ("command only inside a sentence", ["Run `scripts/install-deps && scripts/run` first.", TEST],
             "scripts/install-deps && scripts/run"),
            ("command changed", ["    scripts/install-deps && scripts/run --fast", TEST],
             "scripts/install-deps && scripts/run"),
            ("a line one character too long", [RUN, TEST, "text", "x" * (check_readme.MAX_LINE_LENGTH + 1)],
             "README.md:4: 121 characters, more than 120"),
            ("a table row too long", [RUN, TEST, "| a | " + "b" * 200 + " |"], "README.md:3: 208 characters"),
        ]
        for name, lines, expected in cases:
            with self.subTest(name):
                status, out = self.run_check(lines)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)


REPO = os.path.join(os.path.dirname(__file__), "..", "..", "..")
LONG = "x " * 60 + "y"  # 121 characters that a space lets wrap


class FolderReadmeTests(unittest.TestCase):
    def run_tree(self, files):
        """The check's status and output over a tree of {relative path: lines}, with a passing top README."""
        root = self.enterContext(tempfile.TemporaryDirectory())
        files = {"README.md": [RUN, TEST], **files}
        for name, lines in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_readme.main(["--readme", os.path.join(root, "README.md"), "--folders", root])
        return status, out.getvalue()

    def test_a_folder_readme_line_past_the_limit_fails_naming_file_and_line(self):
        self.assertEqual(len(LONG), check_readme.MAX_LINE_LENGTH + 1)
        cases = [
            ("a prose line", {"Game/Bridge/README.md": ["# Bridge", "", LONG]}, "Game/Bridge/README.md:3: 121"),
            ("a table row", {"Tools/README.md": ["| tool | what |", "|---|---|", "| a | " + LONG + " |"]},
             "Tools/README.md:3: 129"),
            ("a list item", {"Runtime/Sub/Deep/README.md": ["- " + LONG]}, "Runtime/Sub/Deep/README.md:1: 123"),
            ("a path beside words", {"Libraries/README.md": ["see " + "a/" * 60]}, "Libraries/README.md:1: 124"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                status, out = self.run_tree(files)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_short_lines_one_unbreakable_word_and_skipped_folders_pass(self):
        cases = [
            ("exactly the limit", {"Game/README.md": ["y" * check_readme.MAX_LINE_LENGTH]}),
            ("a long URL alone", {"Game/README.md": ["https://example.org/" + "p" * 150]}),
            ("a long path as a list item", {"Tools/README.md": ["- `" + "a/" * 80 + "`"]}),
            ("a long path alone in a table row", {"Tools/README.md": ["| " + "a/" * 80 + " |"]}),
            ("a build folder's README", {"build/asan/_deps/README.md": [LONG]}),
            ("a hidden folder's README", {".git/README.md": [LONG]}),
            ("another file name", {"Game/NOTES.md": [LONG]}),
        ]
        for name, files in cases:
            with self.subTest(name):
                status, out = self.run_tree(files)
                self.assertEqual(status, 0, out)

    def test_the_top_readme_is_not_counted_twice(self):
        status, out = self.run_tree({"README.md": [RUN, TEST, LONG]})
        self.assertEqual(status, 1, out)
        self.assertEqual(out.count("121 characters"), 1, out)

    def test_the_repository_folder_readmes_pass(self):
        self.assertGreater(len(check_readme.folder_readmes(REPO)), 10)
        self.assertEqual(check_readme.check_folders(REPO), [])


if __name__ == "__main__":
    unittest.main()
