#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cstring>

namespace RingBufferMemoryFileDataDetail
{
constexpr size_t kReservedListEntries = 4;
constexpr size_t kChunkAlignment = 16;
} // namespace RingBufferMemoryFileDataDetail

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelId label)
    : MemoryFileData(label), m_ChunkLabel(label), m_Retained(label), m_Free(label)
{
    m_Retained.reserve(RingBufferMemoryFileDataDetail::kReservedListEntries, true);
    m_Free.reserve(RingBufferMemoryFileDataDetail::kReservedListEntries, true);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    SetBlocking(false);
    FreeWithLabel(m_CurrentChunk, m_ChunkLabel);
    for (uint8_t* chunk : m_Retained)
        FreeWithLabel(chunk, m_ChunkLabel);
    for (uint8_t* chunk : m_Free)
        FreeWithLabel(chunk, m_ChunkLabel);
}

uint8_t* RingBufferMemoryFileData::AcquireChunk()
{
    Mutex::AutoLock lock(m_FreeMutex);
    for (;;)
    {
        if (!m_Free.empty())
        {
            uint8_t* chunk = m_Free.back();
            m_Free.pop_back();
            return chunk;
        }
        if (m_Unbounded || m_AllocatedChunks < m_ChunkLimit)
        {
            ++m_AllocatedChunks;
            return static_cast<uint8_t*>(AllocateWithLabel(
                kChunkSize, m_ChunkLabel, RingBufferMemoryFileDataDetail::kChunkAlignment, __FILE__, __LINE__));
        }
        if (!m_Blocking.load(std::memory_order_acquire))
            return nullptr;
        // The reader needs m_FreeMutex to hand chunks back; a signal given between the unlock and
        // the wait is remembered by the semaphore.
        m_FreeMutex.Unlock();
        m_SpaceAvailable.WaitForSignal();
        m_FreeMutex.Lock();
    }
}

void RingBufferMemoryFileData::PublishCurrentChunk(uint32_t bytes)
{
    {
        Mutex::AutoLock lock(m_RetainedMutex);
        m_Retained.push_back(m_CurrentChunk);
        m_FilledBytes += bytes;
    }
    m_CurrentChunk = nullptr;
    m_CurrentChunkBytes = 0;
    m_DataAvailable.Signal(1);
}

uint64_t RingBufferMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    if (IsFinished() || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    while (written < size)
    {
        if (m_CurrentChunk == nullptr)
        {
            m_CurrentChunk = AcquireChunk();
            if (m_CurrentChunk == nullptr)
                break;
            m_CurrentChunkBytes = 0;
        }
        const uint32_t count =
            static_cast<uint32_t>(std::min<uint64_t>(kChunkSize - m_CurrentChunkBytes, size - written));
        memcpy(m_CurrentChunk + m_CurrentChunkBytes, in + written, count);
        m_CurrentChunkBytes += count;
        written += count;
        if (m_CurrentChunkBytes == kChunkSize)
            PublishCurrentChunk(kChunkSize);
    }
    return written;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    if (size == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        bool finished = false;
        {
            Mutex::AutoLock lock(m_RetainedMutex);
            if (position + done < m_DiscardedBytes)
                return done; // those bytes are gone
            const uint64_t offset = position + done - m_DiscardedBytes;
            if (offset < m_FilledBytes)
            {
                const size_t index = static_cast<size_t>(offset / kChunkSize);
                const uint64_t inChunk = offset % kChunkSize;
                const uint64_t count = std::min<uint64_t>({size - done, m_FilledBytes - offset, kChunkSize - inChunk});
                // Copied under the lock: the list may grow (and move) while the writer publishes.
                memcpy(out + done, m_Retained[index] + inChunk, static_cast<size_t>(count));
                done += count;
                continue;
            }
            finished = IsFinished();
        }
        // Nothing more now. After the end of a finished stream nothing more will come, so even a
        // blocking reader returns rather than wait for good.
        if (finished || !m_Blocking.load(std::memory_order_acquire))
            return done;
        m_DataAvailable.WaitForSignal();
    }
    return done;
}

void RingBufferMemoryFileData::DiscardBefore(uint64_t position)
{
    {
        Mutex::AutoLock retainedLock(m_RetainedMutex);
        if (position < m_DiscardedBytes + kChunkSize)
            return;
        size_t count = 0;
        {
            // Lock order: retained list, then free list (nothing takes them the other way round).
            Mutex::AutoLock freeLock(m_FreeMutex);
            // Only whole chunks: the last published chunk of a finished stream may be partial.
            while (count < m_Retained.size() && m_DiscardedBytes + kChunkSize <= position &&
                   m_FilledBytes >= kChunkSize)
            {
                m_Free.push_back(m_Retained[count]);
                ++count;
                m_DiscardedBytes += kChunkSize;
                m_FilledBytes -= kChunkSize;
            }
        }
        if (count == 0)
            return;
        m_Retained.erase(m_Retained.begin(), m_Retained.begin() + count);
    }
    m_SpaceAvailable.Signal(1);
}

void RingBufferMemoryFileData::FinishWriting()
{
    if (IsFinished())
        return;
    if (m_CurrentChunk != nullptr && m_CurrentChunkBytes != 0)
    {
        Mutex::AutoLock lock(m_RetainedMutex);
        m_Retained.push_back(m_CurrentChunk);
        m_FilledBytes += m_CurrentChunkBytes;
        m_CurrentChunk = nullptr;
        m_CurrentChunkBytes = 0;
        m_Finished.store(true, std::memory_order_release);
    }
    else
    {
        Mutex::AutoLock lock(m_RetainedMutex);
        m_Finished.store(true, std::memory_order_release);
    }
    m_DataAvailable.Signal(1);
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    m_Blocking.store(blocking, std::memory_order_release);
    if (!blocking)
    {
        m_DataAvailable.Signal(1);
        m_SpaceAvailable.Signal(1);
    }
}

void RingBufferMemoryFileData::SetUnbounded(bool unbounded)
{
    {
        Mutex::AutoLock lock(m_FreeMutex);
        m_Unbounded = unbounded;
    }
    // A writer waiting for a chunk may now allocate one.
    if (unbounded)
        m_SpaceAvailable.Signal(1);
}

void RingBufferMemoryFileData::RaiseChunkLimit(uint32_t count)
{
    {
        Mutex::AutoLock lock(m_FreeMutex);
        if (count <= m_ChunkLimit)
            return;
        m_ChunkLimit = count;
    }
    m_SpaceAvailable.Signal(1);
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_RetainedMutex);
    return m_DiscardedBytes + m_FilledBytes;
}

uint64_t RingBufferMemoryFileData::GetDiscardedBytes()
{
    Mutex::AutoLock lock(m_RetainedMutex);
    return m_DiscardedBytes;
}

uint32_t RingBufferMemoryFileData::GetAllocatedChunkCount()
{
    Mutex::AutoLock lock(m_FreeMutex);
    return m_AllocatedChunks;
}

bool RingBufferMemoryFileData::LockData(void*& data)
{
    data = nullptr;
    return false;
}

void RingBufferMemoryFileData::UnlockData(void* data) {}

void RingBufferMemoryFileData::SetSize(uint64_t size) {}

MemoryFileData* RingBufferMemoryFileData::Clone()
{
    return nullptr;
}
