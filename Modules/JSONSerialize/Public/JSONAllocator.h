#pragma once
// Hands the JSON library's allocations to the engine's memory manager under the temporary label,
// so a rendering's document, strings and writer stacks show up where the writer's caller pays.
// Stateless: the library calls Free without an instance, and every instance frees what any other
// allocated. Any thread.
#include <cstddef>

class JSONAllocator
{
public:
    // The library releases values' storage itself when they are replaced or destroyed.
    static const bool kNeedFree = true;

    // Null for size 0, as the library's own heap allocator answers.
    void* Malloc(size_t size);
    // Keeps the contents up to the smaller size; newSize 0 frees and answers null.
    void* Realloc(void* originalPtr, size_t originalSize, size_t newSize);
    static void Free(void* ptr);
};
