#pragma once
// The fuzz targets the replay executable holds, by name (a target file's stem without "Fuzz"): the
// table is written by the build (Tests/Fuzz/CMakeLists.txt), each entry a target's renamed
// LLVMFuzzerTestOneInput.
#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzReplayTarget kFuzzReplayTargets[];
extern const size_t kFuzzReplayTargetCount;
