#!/usr/bin/env python3
"""The list of tests that lean on time or threads, on a small tree and build made here: which executables
and suites it names, and how ctest runs them."""
import contextlib
import io
import json
import os
import shlex
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import list_timed_tests  # noqa: E402

FILES = {
    # Waits on a thread: its suites count.
    "Lib/Tests/WorkerTests.cpp": '#include <thread>\nTEST(Worker, Joins)\n{\n    std::thread t([] {});\n    t.join();\n}\n'
                                 'TEST_F(WorkerFixture, Sleeps)\n{\n    std::this_thread::sleep_for(1ms);\n}\n',
    # Pure: left out, though a comment and an include line name a clock.
    "Lib/Tests/MathTests.cpp": '#include "Lib/Tests/Clocks/steady_clock.h"\n// not std::chrono::steady_clock\n'
                               'TEST(Math, Adds)\n{\n    EXPECT_EQ(1 + 1, 2);\n}\n',
    # Reaches a timed support file through its header, or a timed test header directly.
    "Lib/Tests/LoadSupport.cpp": 'bool WaitForLoad() { return WaitUntil([] { return true; }); }\n',
    "Lib/Tests/LoadSupport.h": 'bool WaitForLoad();\n',
    "Lib/Tests/LoadTests.cpp": '#include "Lib/Tests/LoadSupport.h"\nTEST(Load, Finishes)\n{\n    WaitForLoad();\n}\n',
    "Lib/Tests/Polling.h": 'inline void Poll() { usleep(10); }\n',
    "Lib/Tests/PollTests.cpp": '#include "Lib/Tests/Polling.h"\nclass PollParam {};\nTEST_P(PollParam, Polls)\n{\n    Poll();\n}\n',
    # An executable with nothing timed, and a ...ThreadTests copy of timed files: neither is listed.
    "Other/Tests/PlainTests.cpp": 'TEST(Plain, Works) {}\n',
}


class ListTimedTestsTest(unittest.TestCase):
    def setUp(self):
        self.root = self.enterContext(tempfile.TemporaryDirectory())
        for path, text in FILES.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        self.build = os.path.join(self.root, "build")
        unity = os.path.join(self.build, "CMakeFiles/QuarnLibTests.dir/Unity/unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))
        with open(unity, "w") as f:
            for name in ("WorkerTests", "MathTests", "LoadSupport", "LoadTests"):
                f.write(f'#include "{self.root}/Lib/Tests/{name}.cpp"\n')
        source = lambda path: os.path.join(self.root, path)  # noqa: E731
        commands = [
            {"directory": self.build, "file": unity, "command": "c++ -o CMakeFiles/QuarnLibTests.dir/Unity/unity_0_cxx.cxx.o -c x"},
            {"directory": self.build, "file": source("Lib/Tests/PollTests.cpp"),
             "command": "c++ -o CMakeFiles/QuarnLibTests.dir/Lib/Tests/PollTests.cpp.o -c x"},
            {"directory": self.build, "file": source("Other/Tests/PlainTests.cpp"),
             "command": "c++ -o Other/CMakeFiles/QuarnOtherTests.dir/Tests/PlainTests.cpp.o -c x"},
            {"directory": self.build, "file": source("Lib/Tests/WorkerTests.cpp"),
             "command": "c++ -o Tests/CMakeFiles/QuarnLibThreadTests.dir/__/Lib/Tests/WorkerTests.cpp.o -c x"},
            {"directory": self.build, "file": source("Lib/Tests/MathTests.cpp"),
             "command": "c++ -o CMakeFiles/QuarnLib.dir/Lib/Math.cpp.o -c x"},  # a library: not a test executable
        ]
        with open(os.path.join(self.build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        self.ctest = os.path.join(self.root, "ctest.json")
        tests = [{"name": "QuarnLib", "command": [os.path.join(self.build, "QuarnLibTests"), "--gtest_brief=1"],
                  "properties": [{"name": "WORKING_DIRECTORY", "value": self.build},
                                 {"name": "ENVIRONMENT", "value": ["QUARN_DATA=/data folder", "MODE=1"]},
                                 {"name": "TIMEOUT", "value": 300.0}]},
                 {"name": "QuarnOther", "command": [os.path.join(self.build, "Other/QuarnOtherTests")],
                  "properties": [{"name": "WORKING_DIRECTORY", "value": os.path.join(self.build, "Other")}]}]
        with open(self.ctest, "w") as f:
            json.dump({"tests": tests}, f)

    def listed(self, *options):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = list_timed_tests.main([self.build, "--root", self.root, "--ctest-json", self.ctest, *options])
        self.assertEqual(status, 0)
        return [shlex.split(line) for line in out.getvalue().splitlines()]

    def test_the_targets_to_build_come_from_the_compile_commands_before_ctest_can_name_them(self):
        # Before the build ctest names no command: it names built executables only.
        with open(self.ctest, "w") as f:
            json.dump({"tests": [{"name": "QuarnLib", "properties": []}, {"name": "QuarnOther", "properties": []}]}, f)
        self.assertEqual(self.listed(), [])
        self.assertEqual(self.listed("--targets"), [["QuarnLibTests"]])

    def test_lists_each_executable_with_timed_suites_once_as_ctest_runs_it(self):
        lines = self.listed()
        self.assertEqual(len(lines), 1, lines)
        folder, executable, test_filter, limit, *environment = lines[0]
        self.assertEqual(folder, self.build)
        self.assertEqual(executable, os.path.join(self.build, "QuarnLibTests"))
        self.assertEqual(limit, "300")
        self.assertEqual(environment, ["QUARN_DATA=/data folder", "MODE=1"])
        suites = sorted(p[:-2] for p in test_filter.split(":") if p.endswith(".*") and not p.startswith("*/"))
        self.assertEqual(suites, ["Load", "PollParam", "Worker", "WorkerFixture"])

    def test_an_executable_built_outside_its_objects_folder_is_found_where_ctest_runs_it(self):
        # A target of a subfolder's CMakeLists.txt whose executable the build puts at the top.
        with open(os.path.join(self.build, "compile_commands.json")) as f:
            commands = json.load(f)
        for command in commands:
            command["command"] = command["command"].replace("-o CMakeFiles/QuarnLibTests.dir/",
                                                            "-o Lib/CMakeFiles/QuarnLibTests.dir/")
        with open(os.path.join(self.build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        lines = self.listed()
        self.assertEqual([line[1] for line in lines], [os.path.join(self.build, "QuarnLibTests")])
        self.assertEqual(self.listed("--targets"), [["QuarnLibTests"]])

    def test_the_filter_names_plain_parameterised_and_typed_suites(self):
        test_filter = self.listed()[0][2].split(":")
        for pattern in ("Worker.*", "*/PollParam.*", "PollParam/*"):
            self.assertIn(pattern, test_filter)

    def test_a_sharded_executable_is_listed_shard_by_shard_as_ctest_runs_it(self):
        with open(self.ctest) as f:
            tests = json.load(f)["tests"]
        shards = []
        for index in range(3):
            shard = json.loads(json.dumps(tests[0]))
            shard["name"] = f"QuarnLib/{index + 1}"
            shard["properties"][1]["value"] += ["GTEST_TOTAL_SHARDS=3", f"GTEST_SHARD_INDEX={index}"]
            shards.append(shard)
        with open(self.ctest, "w") as f:
            json.dump({"tests": shards + tests[1:]}, f)
        lines = self.listed()
        self.assertEqual([line[3:] for line in lines],
                         [["300", "QUARN_DATA=/data folder", "MODE=1", "GTEST_TOTAL_SHARDS=3", f"GTEST_SHARD_INDEX={index}"]
                          for index in range(3)])
        self.assertEqual({tuple(line[:3]) for line in lines}, {tuple(lines[0][:3])})


if __name__ == "__main__":
    unittest.main()
