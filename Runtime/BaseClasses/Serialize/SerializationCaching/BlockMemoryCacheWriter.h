#pragma once
// A block sink that keeps what is written as a list of 256-byte blocks, so the data never moves
// while it grows; MemoryCacherReadBlocks reads it back. Owns its blocks.
//
// Threads: one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheWriterBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records the size; (size / 256) + 1 blocks exist afterwards.
    bool CompleteWriting(size_t size) override;
    // Makes sure blocks 0..block exist.
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }

    size_t GetFinalSize() const { return m_FinalSize; }
    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void EnsureBlocks(size_t count);

    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    int m_LockCount = 0;
    size_t m_FinalSize = 0;
};
