#!/usr/bin/env python3
"""The comment check on small files made here: what it finds in comments, and what it leaves alone."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_comments  # noqa: E402


class CommentCheckTests(unittest.TestCase):
    def run_check(self, name, text):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_comments.main([path])
        return status, out.getvalue()

    def test_a_status_phrase_in_a_comment_fails_naming_the_file_and_line(self):
        cases = [
            ("not yet", "a.cpp", "int x;\n// The cache is not yet built.\n", ":2:"),
            ("so far, any case", "a.h", "// So Far the least part.\n", ":1:"),
            ("the least of", "a.h", "int y; // the least of the loader\n", ":1:"),
            ("a later issue", "a.cpp", "/* one\n   A later issue completes it. */\n", ":2:"),
            ("a clause ending in yet", "a.h", "// No stand-in exists yet.\n", ":1:"),
            ("yet before a colon", "a.h", "// none yet: a factor of 1\n", ":1:"),
            ("yet at the comment's end", "a.cpp", "f(); // nothing opened yet\n", ":1:"),
            ("a Python comment", "tool.py", "x = 1  # not yet used\n", ":1:"),
            ("a CMake comment", "CMakeLists.txt", "# so far the blitter\nadd_library(x)\n", ":1:"),
            ("a shell script without extension", "run", "#!/usr/bin/env bash\necho hi # later issues\n", ":2:"),
            ("a text table", "Table.txt", "# METHOD pending   no native yet: left out\n", ":1:"),
        ]
        for name, file_name, text, line in cases:
            with self.subTest(name):
                status, out = self.run_check(file_name, text)
                self.assertEqual(status, 1, out)
                self.assertIn(file_name + line, out)

    def test_code_strings_and_status_free_comments_pass(self):
        cases = [
            ("a string literal", "a.cpp", 'Log("no outcome yet: the run stopped");\n'),
            ("a string holding comment marks", "a.cpp", 'const char* u = "http://x // not yet";\n'),
            ("a character literal", "a.cpp", "char c = '\"'; // a quote\nconst char* s = \"so far\";\n"),
            ("a raw string", "a.cpp", 'auto s = R"x(// not yet )" )x";\n'),
            ("digit separators", "a.cpp", "int n = 1'000'000; // a million\nconst char* s = \"not yet\";\n"),
            ("yet in the middle of a clause", "a.h", "// Near-equal vectors compare equal yet hash apart.\n"),
            ("a Python string", "tool.py", 'message = "not yet"  # the text it prints\n'),
            ("a shell variable count", "run", "#!/usr/bin/env bash\necho $# so far\n"),
            ("prose is no comment", "README.md", "Not yet, so far, the least of it.\n"),
            ("a file of no known kind", "data.bin", "// not yet\n"),
        ]
        for name, file_name, text in cases:
            with self.subTest(name):
                status, out = self.run_check(file_name, text)
                self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
