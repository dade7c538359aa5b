#!/usr/bin/env python3
"""The header check on small trees made here: what it refuses, and that the precompiled test
framework header hides nothing a source does not include itself."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the repository
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_headers  # noqa: E402

USES_GMOCK = "struct Mock { MOCK_METHOD(int, Get, ()); };\nTEST(Case, Mocked) { testing::NiceMock<Mock> m; }\n"


class HeaderCheckTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One cache for every case, so the framework headers precompile once (a file that failed is
        # never remembered, and a file that passed would pass again).
        cls.cache = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.cache)

    def check(self, files):
        """Runs the check over a tree of these files; returns (status, output)."""
        root, cache = tempfile.mkdtemp(), self.cache
        self.addCleanup(shutil.rmtree, root)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        out = io.StringIO()
        os.environ["QUARN_CHECK_CACHE"] = cache
        with contextlib.redirect_stdout(out):
            status = check_headers.main(["--root", root, "--jobs", "2"])
        return status, out.getvalue()

    def test_files_that_lean_on_an_include_they_lack_fail_when_alone(self):
        cases = [
            ("header", {"Lib/Uses.h": "#pragma once\ninline std::vector<int> v;\n"}, "Lib/Uses.h"),
            ("source", {"Lib/Uses.cpp": "std::vector<int> v;\n"}, "Lib/Uses.cpp"),
            # The precompiled gtest must not bring gmock with it.
            ("test without gmock", {"Lib/Tests/T.cpp": "#include <gtest/gtest.h>\n" + USES_GMOCK},
             "Lib/Tests/T.cpp"),
        ]
        for name, files, failing in cases:
            with self.subTest(name):
                status, output = self.check({"Lib/Fine.h": "#pragma once\n#include <vector>\n", **files})
                self.assertEqual(status, 1)
                self.assertIn(f"{failing}: does not compile on its own", output)
                self.assertNotIn("Lib/Fine.h:", output)

    def test_test_sources_compile_with_the_framework_precompiled(self):
        status, output = self.check({
            "Lib/Tests/Mocked.cpp": "#include <vector>\n#include <gmock/gmock.h>\n" + USES_GMOCK,
            "Lib/Tests/Plain.cpp": '#include <gtest/gtest.h>\nTEST(Case, Plain) { EXPECT_EQ(1, 1); }\n',
        })
        self.assertEqual(status, 0, output)
        precompiled = [name for folder, _, names in os.walk(self.cache) for name in names if name.endswith(".gch")]
        self.assertEqual(sorted(precompiled), ["gmock-gmock.h.gch", "gtest-gtest.h.gch"])

    def test_a_macro_changed_before_the_framework_include_keeps_the_text_include(self):
        self.assertEqual(check_headers.testing_header("#include <gtest/gtest.h>\n"), "gtest/gtest.h")
        self.assertEqual(check_headers.testing_header("#include <gtest/gtest.h>\n#include <gmock/gmock.h>\n"),
                         "gmock/gmock.h")
        self.assertIsNone(check_headers.testing_header("#define NDEBUG\n#include <gtest/gtest.h>\n"))
        self.assertIsNone(check_headers.testing_header('#include "Lib/Fine.h"\n'))


if __name__ == "__main__":
    unittest.main()
