// Runs one fuzz target's seed writer: `FuzzSeeds <target> <folder>` calls the named target's writer
// as its own executable would be called, with the target's name in the place of the program's and
// the folder after it. A name the executable does not hold fails.
#include "Tests/Fuzz/FuzzSeedWriters.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        for (size_t i = 0; i < kFuzzSeedWriterCount; ++i)
            if (std::strcmp(kFuzzSeedWriters[i].name, argv[1]) == 0)
                return kFuzzSeedWriters[i].write(argc - 1, argv + 1);
    }
    fprintf(stderr, "usage: %s <target> <folder>; targets:", argv[0]);
    for (size_t i = 0; i < kFuzzSeedWriterCount; ++i)
        fprintf(stderr, " %s", kFuzzSeedWriters[i].name);
    fprintf(stderr, "\n");
    return 1;
}
