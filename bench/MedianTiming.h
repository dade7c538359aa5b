#pragma once
// The timing of the step benchmarks' `--check-goals`: the median microseconds of one call of fn over 9
// rounds of `calls` calls, so a goal check reads one figure per side that a slow round does not move;
// the goals then take the median over repetitions.
#include <algorithm>
#include <chrono>
#include <vector>

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Fn> double MedianMicroseconds(Fn fn, int calls)
{
    std::vector<double> rounds;
    for (int round = 0; round < 9; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            fn();
        rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(calls));
    }
    return Median(rounds);
}
