#pragma once
// A loop over records that lie apart in memory, each reached through a chain of pointers. The
// records go in blocks; before a block's bodies run, each look-ahead stage runs over a whole block
// further on (stage s over the block s + 1 ahead, so the last stage looks furthest), and its reads of
// records lying apart overlap instead of each waiting on memory. A stage only asks for memory.
#include <algorithm>
#include <cstddef>

struct LookAheadLoop
{
    size_t count = 0; // records, indexed from 0
    size_t block = 4; // records per block; stage s runs s + 1 blocks ahead of the bodies
    size_t stages = 1;

    // stage(index, s) for the records ahead, body(index) for each record in order.
    template <class Stage, class Body> void Run(Stage stage, Body body) const
    {
        for (size_t first = 0; first < count; first += block)
        {
            for (size_t s = 0; s < stages; ++s)
            {
                const size_t ahead = first + (s + 1) * block;
                for (size_t i = ahead; i < std::min(ahead + block, count); ++i)
                    stage(i, s);
            }
            for (size_t i = first; i < std::min(first + block, count); ++i)
                body(i);
        }
    }
};

// GCC takes a prefetch for a step without effects, so a function made only of prefetches counts as
// pure and a call to it, whose result is unused, is dropped. An out-of-line function that asks for
// memory calls this first: the empty volatile statement is an effect, and the calls stay.
inline void KeepPrefetchingCall()
{
    asm volatile("");
}

// Asks for every cache line of a record (a hint: nothing is read).
inline void PrefetchRecord(const void* record, size_t size)
{
    const char* bytes = static_cast<const char*>(record);
    for (size_t offset = 0; offset < size; offset += 64)
        __builtin_prefetch(bytes + offset);
}
