#pragma once
// The fuzz targets the replay executable (and the fuzzer executable of a fuzz build) holds, by name (a
// target file's stem without "Fuzz"): the table is written by the build (Tests/Fuzz/CMakeLists.txt),
// each entry a target's renamed LLVMFuzzerTestOneInput.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct FuzzReplayTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzReplayTarget kFuzzReplayTargets[];
extern const size_t kFuzzReplayTargetCount;

// The target of that name, or null.
inline const FuzzReplayTarget* FindFuzzReplayTarget(const char* name)
{
    for (size_t i = 0; i < kFuzzReplayTargetCount; ++i)
        if (name != nullptr && std::strcmp(kFuzzReplayTargets[i].name, name) == 0)
            return &kFuzzReplayTargets[i];
    return nullptr;
}

// The names of every target, on one line of the standard error after `lead`.
inline void PrintFuzzReplayTargets(const char* lead)
{
    fprintf(stderr, "%s", lead);
    for (size_t i = 0; i < kFuzzReplayTargetCount; ++i)
        fprintf(stderr, " %s", kFuzzReplayTargets[i].name);
    fprintf(stderr, "\n");
}
