#include "Runtime/BaseClasses/Serialize/SerializationCaching/FileCacherRead.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/FileUtilities/FileUtilities.h"

#include <algorithm>
#include <cstring>

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead)
    : m_Label(label), m_Path(path), m_BlockSize(blockSize > 0 ? blockSize : 1),
      m_FileSize(static_cast<size_t>(::GetFileLength(path.c_str()))), m_ReadAhead(readAhead)
{
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(m_Label, m_BlockSize, 16));
        slot.request.slot = &slot;
        slot.request.m_Path = m_Path;
        slot.request.m_Callback = &FileCacherRead::OnReadDone;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        WaitForPending(slot);
        QUARN_FREE(m_Label, slot.buffer);
    }
    GetAsyncReadManager().CloseCachedFile(m_Path);
}

void FileCacherRead::OnReadDone(AsyncReadRequest& request, AsyncReadStatus status)
{
    Slot& slot = *static_cast<SlotRequest&>(request).slot;
    slot.request.m_Status.store(status, std::memory_order_release);
    slot.done.Signal();
}

void FileCacherRead::WaitForPending(Slot& slot)
{
    if (!slot.pending)
        return;
    slot.done.WaitForSignal();
    slot.pending = false;
}

bool FileCacherRead::ReadBlock(size_t block, Slot& slot, bool synchronous)
{
    const size_t offset = block * m_BlockSize;
    if (offset >= m_FileSize)
        return false;
    WaitForPending(slot);
    slot.block = block;
    slot.bytes = std::min(m_BlockSize, m_FileSize - offset);
    slot.request.m_Buffer = slot.buffer;
    slot.request.m_Offset = offset;
    slot.request.m_Size = slot.bytes;
    slot.request.m_Status.store(AsyncReadStatus::InProgress, std::memory_order_release);
    if (synchronous)
    {
        GetAsyncReadManager().ReadNow(slot.request);
        // ReadNow ran the completion on this thread: consume its signal.
        slot.done.WaitForSignal();
        return slot.request.m_Status.load(std::memory_order_acquire) == AsyncReadStatus::Done;
    }
    slot.pending = true;
    GetAsyncReadManager().Request(slot.request);
    return true;
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    int chosen = -1;
    for (int i = 0; i < 2; ++i)
    {
        if (m_Slots[i].block == block)
            chosen = i;
    }
    if (chosen < 0)
    {
        // Reuse a slot no read is queued into, the higher one first; slot 0 when both are busy.
        chosen = 0;
        for (int i = 1; i >= 0; --i)
        {
            if (!m_Slots[i].pending)
            {
                chosen = i;
                break;
            }
        }
        Slot& slot = m_Slots[chosen];
        WaitForPending(slot);
        if (!ReadBlock(block, slot, true))
        {
            // Past the end, or the read failed: the slot holds nothing usable.
            if (block * m_BlockSize >= m_FileSize)
            {
                slot.block = ~size_t(0);
                slot.bytes = 0;
                *begin = slot.buffer;
                *end = slot.buffer;
                return;
            }
            std::memset(slot.buffer, 0, slot.bytes);
        }
    }
    Slot& slot = m_Slots[chosen];
    WaitForPending(slot);
    slot.locked = true;
    *begin = slot.buffer;
    *end = slot.buffer + slot.bytes;

    if (m_ReadAhead)
    {
        Slot& other = m_Slots[1 - chosen];
        const size_t next = block + 1;
        if (!other.pending && other.block != next && next * m_BlockSize < m_FileSize && !other.locked)
            ReadBlock(next, other, false);
    }
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == block && slot.locked)
            slot.locked = false;
    }
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
    {
        // The cursor keeps reads inside the file; zero what lies outside rather than read it.
        QUARN_ASSERT(false && "m_FileSize - position < size");
        std::memset(destination, 0, size);
        if (position >= m_FileSize)
            return;
        size = m_FileSize - position;
    }
    if (size == 0)
        return;
    SlotRequest request;
    request.m_Path = m_Path;
    request.m_Buffer = destination;
    request.m_Offset = position;
    request.m_Size = size;
    GetAsyncReadManager().ReadNow(request);
    if (request.m_Status.load(std::memory_order_acquire) != AsyncReadStatus::Done)
        std::memset(destination, 0, size);
}
