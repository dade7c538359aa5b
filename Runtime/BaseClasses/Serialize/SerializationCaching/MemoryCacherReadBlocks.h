#pragma once
// A block source over data already in memory as equal-sized blocks (what BlockMemoryCacheWriter
// produced). Neither the block list nor the blocks are owned.
//
// Threads: one thread at a time.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // blocks: ceil(size / blockSize) pointers, each to blockSize bytes (the last one may be short).
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t size, size_t blockSize)
        : m_Blocks(blocks), m_Size(size), m_BlockSize(blockSize)
    {
    }

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Size; }
    const void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t* const* m_Blocks;
    size_t m_Size;
    size_t m_BlockSize;
};
