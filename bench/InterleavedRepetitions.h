#pragma once
// Runs the binary's registered benchmarks as their figures are taken: randomly interleaved repetitions
// reported as aggregates (median among them), unless the command line chose a repetition count itself.
// Other Google Benchmark flags pass through.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

inline int RunInterleavedRepetitions(int argc, char** argv, int repetitions)
{
    std::vector<std::string> defaults = {"--benchmark_repetitions=" + std::to_string(repetitions),
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"};
    std::vector<char*> arguments(argv, argv + argc);
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::string(argv[i]).starts_with("--benchmark_repetitions");
    if (!chosen)
        for (std::string& flag : defaults)
            arguments.push_back(flag.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
