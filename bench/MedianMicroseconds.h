#pragma once
// The timing of the step benchmarks' `--check-goals`: the median microseconds of one call of fn over 9
// rounds of 200 calls (rounds, not single calls, so the clock's own cost stays out of the figure).
#include <algorithm>
#include <chrono>
#include <vector>

template <class Fn> double MedianMicroseconds(Fn fn)
{
    std::vector<double> rounds;
    for (int round = 0; round < 9; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i)
            fn();
        rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 200.0);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}
