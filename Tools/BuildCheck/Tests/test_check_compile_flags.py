#!/usr/bin/env python3
"""The compile-flags check on small compile databases made here: what it accepts and what it refuses."""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_compile_flags  # noqa: E402


class CompileFlagsCheckTest(unittest.TestCase):
    def run_check(self, commands, warnings_as_errors=None, files=None):
        build = self.enterContext(tempfile.TemporaryDirectory())
        files = files or [f"/src/{i}.cpp" for i in range(len(commands))]
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump([{"directory": build, "file": file, "command": command}
                       for file, command in zip(files, commands)], f)
        if warnings_as_errors is not None:
            with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
                f.write(f"QUARN_SHARED_LIBRARIES:BOOL=ON\nQUARN_WARNINGS_AS_ERRORS:BOOL={warnings_as_errors}\n")
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_compile_flags.main([build])
        return status, out.getvalue()

    def test_accepts_compiles_that_turn_contraction_off(self):
        status, out = self.run_check(["c++ -O2 -mfma -ffp-contract=off -c a.cpp",
                                      "clang++ -ffp-contract=on -O0 -ffp-contract=off -c b.cpp"])
        self.assertEqual(status, 0, out)

    def test_refuses_each_compile_that_may_change_floating_point(self):
        cases = [("c++ -O2 -c a.cpp", "does not turn floating-point contraction off"),
                 ("c++ -ffp-contract=off -O2 -ffp-contract=fast -c a.cpp", "turns contraction back on (-ffp-contract=fast)"),
                 ("c++ -ffp-contract=off -ffast-math -c a.cpp", "asks for -ffast-math"),
                 ("c++ -ffp-contract=off -Ofast -c a.cpp", "asks for -Ofast"),
                 ("c++ -ffp-contract=off -fassociative-math -c a.cpp", "asks for -fassociative-math")]
        for command, problem in cases:
            with self.subTest(command=command):
                status, out = self.run_check(["c++ -ffp-contract=off -c fine.cpp", command])
                self.assertEqual(status, 1)
                self.assertIn("/src/1.cpp: its compile " + problem, out)
                self.assertNotIn("/src/0.cpp", out)

    def test_a_build_making_warnings_errors_needs_werror_last_in_every_compile_but_protocs(self):
        fine = "c++ -ffp-contract=off -Wall -Werror -c a.cpp"
        status, out = self.run_check([fine, "c++ -ffp-contract=off -Wno-error -Werror -c b.cpp"], "ON")
        self.assertEqual(status, 0, out)
        self.assertIn("make warnings errors", out)
        cases = [("c++ -ffp-contract=off -Wall -c a.cpp", "leaves warnings as warnings (no -Werror)"),
                 ("c++ -ffp-contract=off -Werror -Wno-error -c a.cpp", "turns warnings as errors back off (-Wno-error)")]
        for command, problem in cases:
            with self.subTest(command=command):
                status, out = self.run_check([fine, command], "ON")
                self.assertEqual(status, 1)
                self.assertIn("/src/1.cpp: its compile " + problem, out)
                self.assertNotIn("/src/0.cpp", out)
        protoc = "c++ -ffp-contract=off -c peer.pb.cc"
        self.assertEqual(self.run_check([fine, protoc], "ON", ["/src/a.cpp", "/build/peer.pb.cc"])[0], 0,
                         "protoc's classes keep their warnings")
        for cache in (None, "OFF"):
            with self.subTest(cache=cache):
                self.assertEqual(self.run_check(["c++ -ffp-contract=off -c a.cpp"], cache)[0], 0)

    def test_refuses_a_build_without_compiles(self):
        self.assertEqual(self.run_check([])[0], 1)


if __name__ == "__main__":
    unittest.main()
