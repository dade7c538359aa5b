#pragma once
// A block source over a byte array in memory (objects written with MemoryCacheWriter, copies, test
// data). The array is not owned, must outlive the reader and must not change while it is read.
//
// Threads: one thread at a time.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& source) : m_Source(source) {}

    // Copies what lies inside the array; bytes asked for past its end are zeros.
    void DirectRead(void* destination, size_t position, size_t size) override;
    // The block's bytes, or an empty range (null) for a block past the end.
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Source.size(); }
    const void* GetAddressOfMemory() override { return m_Source.data(); }
    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Source;
    int m_LockCount = 0;
};
