#!/usr/bin/env python3
"""The benchmark check on small bench folders made here: what it accepts and what it refuses."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_benchmarks  # noqa: E402

HELPER = '''#pragma once
inline void CheckResult(bool ok, const char* what) {}
// A helper of the folder that checks: benchmarks may call it instead.
inline void CheckSum(long sum) { CheckResult(sum > 0, "no sum"); }
'''

# The verdicts of the goals, as bench/MedianTime.h declares them, and a main of the folder that answers the
# option through one.
MEDIAN_TIME = '''#pragma once
inline bool MeetsPairGoals(const std::vector<PairGoal>& goals, int pairs) { return GoalMet(goals, pairs); }
inline bool MeetsRatioGoals(const std::vector<RatioGoal>& goals, int calls, int pairs) { return MeetsPairGoals(Timed(goals), pairs); }
inline bool MeetsBenchmarkGoals(const std::vector<BenchmarkGoal>& goals) { return MeetsPairGoals(Timed(goals), 7); }
inline int RunBenchmarksOrGoals(int argc, char** argv, const std::vector<BenchmarkGoal>& goals)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return MeetsBenchmarkGoals(goals) ? 0 : 1;
    return RunAll(argc, argv);
}
'''
GOALS_MAIN = '''
int CheckGoals()
{
    return MeetsRatioGoals({{"subject / peer", 1.5, [] { Work(); }, [] { Work(); }}}, 5, 7) ? 0 : 1;
}
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
'''


class BenchmarkCheckTest(unittest.TestCase):
    def run_check(self, files):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        files = dict(files)
        files.setdefault("CheckResult.h", HELPER)
        files.setdefault("MedianTime.h", MEDIAN_TIME)
        for name, text in files.items():
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_benchmarks.main([folder])
        return status, out.getvalue()

    def test_accepts_benchmarks_that_check_outside_the_timed_loop(self):
        source = '''
#include "CheckResult.h"
namespace Bench
{
static void BM_Direct(benchmark::State& state)
{
    long sum = 0;
    for (auto _ : state)
    {
        sum = Work();
        benchmark::DoNotOptimize(sum);
    }
    CheckResult(sum == 42, "wrong sum");
}
void Finish(benchmark::State& state, long sum) { CheckSum(sum); }
template <class T> void BM_Helper(benchmark::State& state)
{
    for (auto _ : state)
        Work();
    Finish(state, 1);
}
void BM_Header(benchmark::State& state)
{
    for (auto _ : state)
        Work();
    CheckSum(1); // with a comment: printf("x") here is no output
    std::fprintf(stderr, "diagnostics go to the standard error\\n");
}
template <void (*Side)()> void RunSide(benchmark::State& state)
{
    for (auto _ : state)
        Side();
    CheckSum(1);
}
static void BM_Side(benchmark::State& state)
{
    RunSide<&Work>(state);
}
} // namespace Bench
BENCHMARK(Bench::BM_Direct);
BENCHMARK_TEMPLATE(BM_Helper, int)->Arg(1);
BENCHMARK(BM_Header);
BENCHMARK(Bench::BM_Side);
''' + GOALS_MAIN
        status, out = self.run_check({"GoodBench.cpp": source})
        self.assertEqual(status, 0, out)

    def test_refuses_a_benchmark_whose_only_check_is_inside_the_timed_loop(self):
        source = '''
void BM_Inside(benchmark::State& state)
{
    for (auto _ : state)
    {
        CheckResult(Work() == 42, "wrong");
    }
}
void BM_InsideWithoutBraces(benchmark::State& state)
{
    for (auto _ : state)
        CheckResult(Work() == 42, "wrong");
}
void BM_None(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Work());
    state.SkipWithError("a skip is no failure");
}
BENCHMARK(BM_Inside);
BENCHMARK(BM_InsideWithoutBraces);
BENCHMARK(BM_None);
'''
        status, out = self.run_check({"BadBench.cpp": source})
        self.assertEqual(status, 1)
        for name, line in (("BM_Inside", 20), ("BM_InsideWithoutBraces", 21), ("BM_None", 22)):
            self.assertIn(f"bench/BadBench.cpp:{line}: {name} does not check its result", out)

    def test_a_helper_of_another_source_does_not_count(self):
        other = "void Finish(benchmark::State& state) { CheckResult(true, \"x\"); }\n"
        source = "void Finish(benchmark::State& state) {}\nvoid BM_A(benchmark::State& state)\n{\n    for (auto _ : state)\n        Work();\n    Finish(state);\n}\nBENCHMARK(BM_A);\n"
        status, out = self.run_check({"OtherBench.cpp": other, "ABench.cpp": source})
        self.assertEqual(status, 1)
        self.assertIn("bench/ABench.cpp:8: BM_A does not check its result", out)

    def test_refuses_every_write_to_the_standard_output(self):
        cases = ['printf("%d\\n", 1);', 'std::printf("x");', 'puts("x");', 'std::cout << 1;',
                 'fprintf(stdout, "x");', 'std::fputs("x", stdout);', 'fwrite(data, 1, size, stdout);']
        for statement in cases:
            with self.subTest(statement=statement):
                source = f"void Report()\n{{\n    {statement}\n}}\n"
                status, out = self.run_check({"ReportBench.cpp": source})
                self.assertEqual(status, 1)
                self.assertIn("bench/ReportBench.cpp:3: writes to the standard output", out)

    def test_refuses_a_registered_name_the_source_does_not_define(self):
        status, out = self.run_check({"MissingBench.cpp": "BENCHMARK(BM_Elsewhere);\n"})
        self.assertEqual(status, 1)
        self.assertIn("BM_Elsewhere is registered but not defined in this file", out)


    def test_accepts_a_check_goals_that_decides_through_the_shared_verdicts(self):
        runner = '''#pragma once
template <class Check> int RunOnDevice(int argc, char** argv, Check check)
{
    return argc == 2 && strcmp(argv[1], "--check-goals") == 0 ? check() : RunAll(argc, argv);
}
'''
        cases = {
            "its own main and CheckGoals": GOALS_MAIN,
            "the benchmarks' pairs through the shared main":
                'int main(int argc, char** argv)\n{\n    return RunBenchmarksOrGoals(argc, argv, {{"BM_A", "BM_B", 2.0}});\n}\n',
            "a runner of bench/ holding the option, handed CheckGoals":
                GOALS_MAIN.split("int main")[0] + "int main(int argc, char** argv) { return RunOnDevice(argc, argv, CheckGoals); }\n",
            "the option read where the program measures, not in main":
                GOALS_MAIN.split("int main")[0] + '''void Measure()
{
    s_Result = strcmp(s_Argv[1], "--check-goals") == 0 ? CheckGoals() : RunAll(s_Argc, s_Argv);
}
int main(int argc, char** argv) { return RunApplication(&Measure); }
''',
        }
        for name, source in cases.items():
            with self.subTest(name):
                status, out = self.run_check({"GoalsBench.cpp": source, "Runner.h": runner})
                self.assertEqual(status, 0, out)

    def test_refuses_a_program_without_check_goals_or_with_a_method_of_its_own(self):
        own_method = '''
int CheckGoals()
{
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round)
        ratios.push_back(MedianMicroseconds(Subject, 5) / MedianMicroseconds(Peer, 5));
    return MedianOf(ratios) <= 1.5 ? 0 : 1;
}
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
'''
        # Each case: the program's source, the problem named.
        cases = [
            ("no option", "int main(int argc, char** argv) { return RunInterleavedRepetitions(argc, argv, 5); }\n",
             "main does not answer --check-goals"),
            ("the option in a comment only",
             "// --check-goals: \"--check-goals\"\nint main(int argc, char** argv) { return RunAll(argc, argv); }\n",
             "main does not answer --check-goals"),
            ("no main of its own", "BENCHMARK_MAIN();\n", "has no main of its own"),
            ("ratios medianed by hand", own_method, "its --check-goals decides by a method of its own"),
            ("a verdict nothing calls", own_method + "bool Unused() { return MeetsPairGoals({}, 7); }\n",
             "its --check-goals decides by a method of its own"),
        ]
        for name, source, problem in cases:
            with self.subTest(name):
                status, out = self.run_check({"GoalsBench.cpp": source})
                self.assertEqual(status, 1)
                self.assertIn(f"bench/GoalsBench.cpp: {problem}", out)


# An engine of two headers beside the bench folder: a query (a class and a function) and a value type.
ENGINE_HEADERS = {
    "Runtime/Query/Query.h": '#pragma once\n#include "Runtime/Math/Vector3f.h"\nclass Query\n{\npublic:\n    int Count(int n) const;\n};\nint QueryCount(int n);\nnamespace Engine\n{\nint Lookup(int n);\n}\n',
    "Runtime/Math/Vector3f.h": "#pragma once\nstruct Vector3f\n{\n    float x, y, z;\n};\nfloat Dot(const Vector3f& a, const Vector3f& b);\n",
}
# A program of a goal on two lambdas; PEER is replaced by the peer's lambda, HELPERS by functions of its own.
PEER_PROGRAM = """#include "CheckResult.h"
#include "Runtime/Query/Query.h"
int Subject(int n) { return QueryCount(n); }
HELPERS
int CheckGoals()
{
    return MeetsRatioGoals({{"query / peer", 1.5, [] { Subject(5); }, PEER}}, 5, 7) ? 0 : 1;
}
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
"""
# A program of a goal on two registered benchmarks; PEER_LOOP is the peer's timed loop's body, SETUP what the
# peer does before it.
PAIR_PROGRAM = """#include "CheckResult.h"
#include "Runtime/Query/Query.h"
void BM_Query(benchmark::State& state)
{
    int sum = 0;
    for (auto _ : state)
        sum = QueryCount(5);
    CheckResult(sum > 0, "no sum");
}
void BM_Peer(benchmark::State& state)
{
    int sum = 0;
    SETUP
    for (auto _ : state)
    {
        PEER_LOOP
    }
    CheckResult(sum > 0, "no sum");
}
BENCHMARK(BM_Query);
BENCHMARK(BM_Peer);
int main(int argc, char** argv)
{
    return RunBenchmarksOrGoals(argc, argv, {{"BM_Query", "BM_Peer", 1.5}});
}
"""
PLAIN = "int Plain(int n)\n{\n    int sum = 0;\n    for (int i = 0; i < n; ++i)\n        sum += i;\n    return sum;\n}\n"
SIDES = """struct EngineSide
{
    int Frame() { return QueryCount(3); }
};
struct RawSide
{
    int Frame() { return 3; }
};
RawSide s_Raw;
"""


class PeerCheckTest(unittest.TestCase):
    """The goals' peers: one whose timed work reaches the engine is refused unless the list of peers on the
    engine's path names it with its reason, and the list only shrinks."""

    def run_check(self, program, listed=None):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        files = dict(ENGINE_HEADERS)
        files["bench/CheckResult.h"] = HELPER
        files["bench/MedianTime.h"] = MEDIAN_TIME
        files["bench/PeerBench.cpp"] = program
        if listed is not None:
            files["bench/" + check_benchmarks.ALLOWED_PEERS] = listed
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_benchmarks.main([os.path.join(root, "bench")])
        return status, out.getvalue()

    def test_refuses_a_peer_that_reaches_the_engine_in_its_timed_work(self):
        # Each case: the program, the engine's names the problem gives.
        cases = {
            "an engine call in the peer": (PEER_PROGRAM.replace("PEER", "[] { QueryCount(5); }").replace("HELPERS", ""),
                                           "QueryCount"),
            "through a function of bench/": (PEER_PROGRAM.replace("PEER", "[] { Helper(5); }").replace(
                "HELPERS", "int Helper(int n) { return Plain(n) + QueryCount(n); }\n" + PLAIN), "QueryCount"),
            "an engine object made": (PEER_PROGRAM.replace("PEER", "[] { Query query; query.Count(5); }").replace(
                "HELPERS", ""), "Query"),
            "a qualified engine function": (PEER_PROGRAM.replace("PEER", "[] { Engine::Lookup(5); }").replace(
                "HELPERS", ""), "Lookup"),
            "the engine's side of the same member name": (PEER_PROGRAM.replace(
                "PEER", "[] { EngineSide side; side.Frame(); }").replace("HELPERS", SIDES), "QueryCount"),
            "a registered peer's timed loop": (PAIR_PROGRAM.replace("SETUP", "").replace(
                "PEER_LOOP", "sum = QueryCount(5);"), "QueryCount"),
        }
        for name, (program, reached) in cases.items():
            with self.subTest(name):
                status, out = self.run_check(program)
                self.assertEqual(status, 1, out)
                self.assertIn("reaches the engine's own code in its timed work (" + reached, out)
                self.assertEqual(out.count("reaches the engine's own code"), 1, out)

    def test_accepts_a_peer_that_does_its_work_without_the_engine(self):
        cases = {
            "a plain loop": PEER_PROGRAM.replace("PEER", "[] { Plain(5); }").replace("HELPERS", PLAIN),
            "over the engine's value types": PEER_PROGRAM.replace(
                "PEER", "[] { Vector3f a{1, 2, 3}; Dot(a, a); }").replace("HELPERS", ""),
            "the raw side of the same member name": PEER_PROGRAM.replace("PEER", "[] { s_Raw.Frame(); }").replace(
                "HELPERS", SIDES),
            "the engine set up outside the timed loop": PAIR_PROGRAM.replace("SETUP", "Query query; sum = query.Count(1);")
                .replace("PEER_LOOP", "sum = Plain(5);").replace('#include "Runtime', PLAIN + '#include "Runtime', 1),
        }
        for name, program in cases.items():
            with self.subTest(name):
                status, out = self.run_check(program)
                self.assertEqual(status, 0, out)

    def test_the_list_admits_a_peer_with_its_reason_and_only_shrinks(self):
        engine_peer = PEER_PROGRAM.replace("PEER", "[] { QueryCount(5); }").replace("HELPERS", "")
        plain_peer = PEER_PROGRAM.replace("PEER", "[] { Plain(5); }").replace("HELPERS", PLAIN)
        line = "PeerBench [] { QueryCount(5); } -- the query is measured against the engine's own count\n"
        # Each case: the program, the list, the problem named (None: accepted).
        cases = [
            ("listed with its reason", engine_peer, "# a comment\n\n" + line, None),
            ("a line no peer needs", plain_peer, line,
             "bench/EnginePathPeers.txt: PeerBench [] { QueryCount(5); }: no such peer reaches the engine"),
            ("a line without a reason", engine_peer, "PeerBench [] { QueryCount(5); }\n",
             "bench/EnginePathPeers.txt:1: not 'Program peer -- reason'"),
            ("another program's line", engine_peer, line.replace("PeerBench", "OtherBench"),
             "bench/PeerBench.cpp:7: the peer [] { QueryCount(5); } reaches the engine's own code"),
        ]
        for name, program, listed, problem in cases:
            with self.subTest(name):
                status, out = self.run_check(program, listed)
                if problem is None:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn(problem, out)


if __name__ == "__main__":
    unittest.main()
