#pragma once
// Memory file bytes kept in fixed-size blocks: the store of the memory file system. A file grows
// block by block without ever moving written bytes; a block is allocated when it is first written,
// and a block never written reads as zeros. Only LockData of contents larger than one block makes a
// contiguous copy. Any thread: every operation runs under the object's mutex.
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <cstdint>

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    // The block size of every memory file the engine makes.
    static constexpr uint32_t kDefaultBlockSize = 8192;

    // Allocate with QUARN_NEW_ARGS under the same label: the last Release frees it with that label.
    MultiBlocksMemoryFileData(MemLabelId label, uint32_t blockSize = kDefaultBlockSize);

    // Holds the mutex until UnlockData. Contents of more than one block come as a temporary copy.
    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    // Always writes the whole size (0 when position + size does not fit in 64 bits).
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    // Under the File label, with a copy of every written block.
    MemoryFileData* Clone() override;

    uint32_t GetBlockSize() const { return m_BlockSize; }
    // Blocks holding memory (written at least once); for tests and diagnostics.
    size_t GetAllocatedBlockCount();

protected:
    ~MultiBlocksMemoryFileData() override;

private:
    void ResizeBlockTable(size_t count);
    uint8_t* GetOrAllocateBlock(size_t index);

    MemLabelId m_BlockLabel;
    uint32_t m_BlockSize;
    // Null entries are blocks never written. Bytes of a held block beyond m_Size are always zero,
    // so growing the size never exposes old contents. Guarded by m_Mutex.
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size = 0; // guarded by m_Mutex
    Mutex m_Mutex;
};
