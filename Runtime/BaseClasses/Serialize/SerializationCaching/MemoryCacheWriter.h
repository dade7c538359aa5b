#pragma once
// A block sink over a caller's growable byte array: each locked block extends the array (its
// capacity doubling), and CompleteWriting sets its size to the bytes written while keeping the
// capacity, so writing into the same array again allocates nothing. The array is not owned and must
// outlive the writer.
//
// Threads: one thread at a time.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheWriterBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    // Beyond this the array grows in fixed 256 MiB steps instead of doubling.
    static constexpr size_t kDoublingLimit = 0x3FFFFFFF;
    static constexpr size_t kLargeGrowthStep = 0x10000000;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& target) : m_Target(target) {}

    // Sets the array's size to exactly size; the capacity is kept.
    bool CompleteWriting(size_t size) override;
    // Sets the array's size to (block + 1) * 256 and hands out that block.
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Target;
    int m_LockCount = 0;
};
