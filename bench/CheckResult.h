#pragma once
// A benchmark's check of its result, made once outside the timed loop: a benchmark whose work went wrong
// (a parse that stopped early, objects that did not load, a peer that computed something else) would
// report a figure for the wrong work. A wrong result says what on the standard error and ends the program
// with kWrongResultStatus at once, so no figure of it is reported and a script running the benchmark fails
// (a --check-goals that missed a goal ends with another status, bench/MedianTime.h's kGoalMissedStatus).
// Every benchmark calls it (Tools/BuildCheck/check_benchmarks.py checks), directly or through a helper.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

constexpr int kWrongResultStatus = 2;

inline void CheckResult(bool ok, const char* what)
{
    if (ok)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "wrong result: %s\n", what);
    std::_Exit(kWrongResultStatus);
}

// A block's address, there and aligned as asked. Of a block freed since, the address is kept as a number
// taken before the free: a freed pointer's value is not to be used.
inline void CheckAllocatedAddress(uintptr_t address, size_t alignment)
{
    CheckResult(address != 0 && address % alignment == 0, "an allocation failed or is not aligned as asked");
}

// An allocation benchmark's blocks of its last round: each one there and aligned as asked.
inline void CheckAllocated(void* const* blocks, size_t count, size_t alignment)
{
    for (size_t i = 0; i < count; ++i)
        CheckAllocatedAddress(reinterpret_cast<uintptr_t>(blocks[i]), alignment);
}
