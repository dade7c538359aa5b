/*
 * Keeps a file's bytes in one array that either wraps memory handed in or holds storage of its
 * own. Reads and writes copy through it under the mutex, and growth beyond a wrapped buffer moves
 * the bytes to new storage. LockData leaves the mutex held after it returns, so other threads'
 * calls wait until UnlockData.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cstring>

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length,
                                                     bool takesOwnership)
    : MemoryFileData(label), m_Label(label), m_Data(label)
{
    // An owned buffer is freed even when it holds nothing (a zero length).
    if (takesOwnership)
        m_OwnedBuffer = static_cast<uint8_t*>(buffer);
    // A zero-length buffer is not wrapped. If owned, it stays allocated until the first growth,
    // SetSize or destruction.
    if (buffer != nullptr && length != 0)
    {
        uint8_t* bytes = static_cast<uint8_t*>(buffer);
        m_Data.wrap_external(bytes, bytes + length);
    }
    else if (length != 0)
        m_Data.reserve(static_cast<size_t>(length), true);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    // The array goes first, since it may still wrap the buffer freed next.
    m_Data.clear_dealloc();
    FreeWithLabel(m_OwnedBuffer, m_Label);
}

void SingleBlockMemoryFileData::FreeOwnedBufferOnceLeft()
{
    // An equal pointer means the contents still live in the buffer.
    if (m_OwnedBuffer != nullptr && m_Data.data() != m_OwnedBuffer)
    {
        FreeWithLabel(m_OwnedBuffer, m_Label);
        m_OwnedBuffer = nullptr;
    }
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Data.size())
        return 0;
    // With 10 bytes held, position 8 and size 5 give min(5, 2) = 2.
    const uint64_t count = std::min<uint64_t>(size, m_Data.size() - position);
    if (count != 0)
        memcpy(buffer, m_Data.data() + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    // Tested by subtraction, so that position + size cannot wrap below.
    if (size > UINT64_MAX - position)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    if (IsBoundToCallerBuffer())
    {
        const uint64_t capacity = m_Data.capacity();
        if (position >= capacity)
            return 0;
        // Capacity 8, position 6 and size 5 leave 2 bytes to write.
        size = std::min<uint64_t>(size, capacity - position);
    }
    // Returning here keeps an empty write beyond the end from growing the file.
    if (size == 0)
        return 0;
    const uint64_t end = position + size;
    if (end > m_Data.size())
    {
        m_Data.reserve(static_cast<size_t>(end), true);
        // Bytes between the old end and position read as zeros rather than whatever memory held.
        m_Data.resize(static_cast<size_t>(end));
        // Only after the reserve, which copies the old bytes out of the buffer.
        FreeOwnedBufferOnceLeft();
    }
    memcpy(m_Data.data() + position, data, static_cast<size_t>(size));
    return size;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Data.reserve(static_cast<size_t>(size), true);
    m_Data.resize(static_cast<size_t>(size));
    FreeOwnedBufferOnceLeft();
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Data.size();
}

bool SingleBlockMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock(); // released by UnlockData
    // Null still comes with the mutex held, so UnlockData is due either way.
    data = m_Data.empty() ? nullptr : m_Data.data();
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void* data)
{
    m_Mutex.Unlock();
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy =
        QUARN_NEW_ARGS(SingleBlockMemoryFileData, kMemFile, kMemFile, nullptr, m_Data.size(), false);
    copy->m_Data.assign(m_Data.begin(), m_Data.end());
    return copy;
}
