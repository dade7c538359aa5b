#pragma once
// The seed writers the seeds executable holds, by target name (a target file's stem without "Fuzz"):
// the table is written by the build (Tests/Fuzz/CMakeLists.txt), each entry a target's seed-writer
// main, renamed.
#include <cstddef>

struct FuzzSeedWriter
{
    const char* name;
    int (*write)(int argc, char** argv);
};

extern const FuzzSeedWriter kFuzzSeedWriters[];
extern const size_t kFuzzSeedWriterCount;
