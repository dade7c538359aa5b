#pragma once
// The `--count-steps N` option of the step benchmarks: N calls of each given step, side after side,
// outside Google Benchmark, so callgrind can count each side's instructions (toggle-collect on the
// benchmark's own step functions). Answers whether the option was given.
#include <cstdlib>
#include <cstring>

template <class... Steps> bool RunCountedSteps(int argc, char** argv, Steps&&... steps)
{
    if (argc != 3 || std::strcmp(argv[1], "--count-steps") != 0)
        return false;
    const int count = std::atoi(argv[2]);
    (
        [&] {
            for (int i = 0; i < count; ++i)
                steps();
        }(),
        ...);
    return true;
}
