#pragma once
// Staging memory of asynchronous texture and mesh uploads: one ring (a QueueAllocator) from which
// each upload takes a block when it starts and which gets the block back when the upload finishes.
// Uploads finish roughly in the order they start, so the ring recycles its space front to back.
// The upload steps themselves (reading, handing to the device) are not here.
//
// Threads: one owner serialises all calls (the ring has no lock).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Allocator/QueueAllocator.h"

#include <cstdint>

class AsyncUploadManager
{
public:
    // The engine's default ring: 4 MB.
    static constexpr uint32_t kDefaultRingSize = 4 * 1024 * 1024;

    explicit AsyncUploadManager(uint32_t ringSize = kDefaultRingSize, MemLabelId label = kMemGfxDevice);

    // Staging memory for one upload, or null while the ring has no room: the caller waits for
    // running uploads to finish and asks again.
    void* BeginUpload(uint32_t size);
    void FinishUpload(void* staging);
    // No upload holds staging memory.
    bool IsIdle() { return m_Ring.IsEmpty(); }

    uint32_t GetRingSize() const { return m_Ring.GetCapacity(); }

private:
    QueueAllocator m_Ring;
};
