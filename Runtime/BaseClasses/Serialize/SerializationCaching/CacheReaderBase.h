#pragma once
// A source of serialized bytes handed out in fixed-size blocks (a file read block by block, or data
// already in memory). CachedReader is its cursor: it locks one block at a time and reads typed
// values inside it. Positions are absolute byte positions in the source.
//
// Threads: one reader thread at a time (the main thread or the loading thread).
#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies size bytes starting at position straight into destination, bypassing the blocks. The
    // caller keeps the range inside GetFileLength(); bytes the source cannot deliver are zeroed, so
    // every destination byte is written (readers fill containers they did not clear first).
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes block `block` available: its bytes are [*begin, *end). An empty range for a block past
    // the end of the data.
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Block size in bytes.
    virtual size_t GetCacheSize() const = 0;
    // A name for messages (the file's path, or a fixed name for memory).
    virtual const char* GetPathName() const = 0;
    // Total size in bytes.
    virtual size_t GetFileLength() const = 0;
    // Sources that hold their data in one piece of memory return its address; the others log an
    // error and return null.
    virtual const void* GetAddressOfMemory();
};
