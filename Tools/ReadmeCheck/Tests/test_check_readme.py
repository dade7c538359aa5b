#!/usr/bin/env python3
"""The README check on small READMEs made here: what it accepts and what it refuses."""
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


if __name__ == "__main__":
    unittest.main()
