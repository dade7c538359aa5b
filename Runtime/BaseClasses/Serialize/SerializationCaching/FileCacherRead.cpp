#include "Runtime/BaseClasses/Serialize/SerializationCaching/FileCacherRead.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/FileUtilities/FileUtilities.h"

#include <algorithm>
#include <cstring>

namespace FileCacherReadCpp
{
// The current block and the one read ahead.
constexpr size_t kReadAheadSlots = 2;
} // namespace FileCacherReadCpp

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead)
    : m_Label(label), m_Path(path), m_BlockSize(blockSize > 0 ? blockSize : 1),
      m_FileSize(static_cast<size_t>(::GetFileLength(path.c_str()))), m_ReadAhead(readAhead), m_Slots(label)
{
    for (size_t i = 0; i < FileCacherReadCpp::kReadAheadSlots; ++i)
        AddSlot();
}

FileCacherRead::~FileCacherRead()
{
    for (Slot* slot : m_Slots)
    {
        WaitForPending(*slot);
        QUARN_FREE(m_Label, slot->buffer);
        QUARN_DELETE(slot, m_Label);
    }
    GetAsyncReadManager().CloseCachedFile(m_Path);
}

FileCacherRead::Slot& FileCacherRead::AddSlot()
{
    Slot* slot = QUARN_NEW(Slot, m_Label);
    slot->buffer = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(m_Label, m_BlockSize, 16));
    slot->request.slot = slot;
    slot->request.m_Path = m_Path;
    slot->request.m_Callback = &FileCacherRead::OnReadDone;
    m_Slots.push_back(slot);
    return *slot;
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

size_t FileCacherRead::ChooseSlot(size_t block)
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i]->block == block)
            return i;
    // The higher read-ahead slot first: the read ahead goes into the other one.
    for (size_t i = FileCacherReadCpp::kReadAheadSlots; i-- > 0;)
        if (m_Slots[i]->locks == 0 && !m_Slots[i]->pending)
            return i;
    for (size_t i = FileCacherReadCpp::kReadAheadSlots; i < m_Slots.size(); ++i)
        if (m_Slots[i]->locks == 0)
            return i;
    for (size_t i = 0; i < FileCacherReadCpp::kReadAheadSlots; ++i)
        if (m_Slots[i]->locks == 0)
            return i;
    AddSlot();
    return m_Slots.size() - 1;
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t chosen = ChooseSlot(block);
    Slot& slot = *m_Slots[chosen];
    if (slot.block != block)
    {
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
    WaitForPending(slot);
    ++slot.locks;
    *begin = slot.buffer;
    *end = slot.buffer + slot.bytes;

    if (m_ReadAhead && chosen < FileCacherReadCpp::kReadAheadSlots)
    {
        Slot& other = *m_Slots[FileCacherReadCpp::kReadAheadSlots - 1 - chosen];
        const size_t next = block + 1;
        if (!other.pending && other.block != next && next * m_BlockSize < m_FileSize && other.locks == 0)
            ReadBlock(next, other, false);
    }
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (Slot* slot : m_Slots)
    {
        if (slot->block == block && slot->locks > 0)
        {
            --slot->locks;
            return;
        }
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
