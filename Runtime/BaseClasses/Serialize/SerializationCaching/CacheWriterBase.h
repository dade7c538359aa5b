#pragma once
// A sink of serialized bytes taken in fixed-size blocks (a growable byte array, a list of blocks).
// CachedWriter is its cursor. Blocks are locked in ascending order, one at a time.
//
// Threads: one writer thread at a time.
#include <cstddef>
#include <cstdint>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    // The writer is done; size is the number of bytes written. True on success.
    virtual bool CompleteWriting(size_t size) = 0;
    // Makes block `block` writable: [*begin, *end) is its whole size.
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    // Sinks that keep their bytes in one piece of memory may return its address; the memory sinks
    // grow and move theirs, so they log an error and return null.
    virtual void* GetAddressOfMemory();
};
