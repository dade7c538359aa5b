#pragma once
// A block source over a file, read block by block through the asynchronous read manager: slots of one
// block each, so that with read-ahead the next block is usually on its way while the cursor decodes the
// current one. A locked block keeps its slot until every lock on it is released (an object read that
// loads a referenced object of the same file opens a second cursor while the first keeps its block); a
// lock no slot can take adds a slot. The asynchronous read manager must be running for the reader's
// life. Threads: one reader thread at a time; only the read-ahead's completion runs on the read thread,
// and the slot's semaphore is the one hand-over between the two.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadRequest.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class FileCacherRead : public CacheReaderBase
{
public:
    // The file's size is taken once, here (0 for a file that does not exist).
    FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead);
    // Waits for reads in flight and closes the file in the read manager's caches.
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return m_Path.c_str(); }
    size_t GetFileLength() const override { return m_FileSize; }
    const core::string& GetPath() const { return m_Path; }

private:
    struct Slot;
    // The request of one slot; the completion finds its slot through it.
    struct SlotRequest : AsyncReadRequest
    {
        Slot* slot = nullptr;
    };
    struct Slot
    {
        uint8_t* buffer = nullptr;
        size_t block = ~size_t(0); // none
        size_t bytes = 0;          // what the last read delivered
        int32_t locks = 0;         // cursors on the block
        bool pending = false;      // a queued read nobody waited for
        SlotRequest request;
        Semaphore done;
    };

    static void OnReadDone(AsyncReadRequest& request, AsyncReadStatus status); // read thread
    void WaitForPending(Slot& slot);
    // False for a block at or past the end of the file, or a failed synchronous read.
    bool ReadBlock(size_t block, Slot& slot, bool synchronous);
    // The slot that holds the block, else one to read it into: unlocked and idle, the higher of
    // the first two first; unlocked with a read in flight; else a new one.
    size_t ChooseSlot(size_t block);
    Slot& AddSlot();

    MemLabelId m_Label;
    core::string m_Path;
    size_t m_BlockSize;
    size_t m_FileSize;
    bool m_ReadAhead;
    dynamic_array<Slot*> m_Slots; // the two read-ahead slots, then those nested locks added
};
