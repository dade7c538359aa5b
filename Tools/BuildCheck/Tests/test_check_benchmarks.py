#!/usr/bin/env python3
"""The benchmark check on small bench folders made here: what it accepts and what it refuses."""
import contextlib
import io
import os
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


class BenchmarkCheckTest(unittest.TestCase):
    def run_check(self, files):
        folder = tempfile.mkdtemp()
        files = dict(files)
        files.setdefault("CheckResult.h", HELPER)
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
'''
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


if __name__ == "__main__":
    unittest.main()
