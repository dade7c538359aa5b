#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

#include <cstdio>
#include <cstring>

namespace MultiWriterSingleReaderAtomicCircularBufferImpl
{
// Smallest ring that holds one record with a payload.
constexpr uint32_t kMinimumSize = 16;

uint32_t RoundUpToPowerOfTwo(uint32_t size)
{
    uint32_t rounded = kMinimumSize;
    while (rounded < size && rounded < 0x80000000u)
        rounded <<= 1;
    return rounded;
}
} // namespace MultiWriterSingleReaderAtomicCircularBufferImpl

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size)
{
    using namespace MultiWriterSingleReaderAtomicCircularBufferImpl;
    const uint32_t rounded = RoundUpToPowerOfTwo(size);
    if (rounded != size)
    {
        // The position arithmetic masks with size - 1; any other size would corrupt records.
        char message[128];
        snprintf(message, sizeof(message), "Circular buffer size %u is not a power of two; using %u", size, rounded);
        ErrorString(message);
    }
    m_Size = rounded;
    m_Buffer = static_cast<char*>(AllocateWithLabel(m_Size, kMemThread, 16, __FILE__, __LINE__));
    m_BufferEnd = m_Buffer + m_Size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    FreeWithLabel(m_Buffer, kMemThread);
}

uint32_t MultiWriterSingleReaderAtomicCircularBuffer::PositionOf(const void* record) const
{
    return static_cast<uint32_t>(static_cast<const char*>(record) - m_Buffer);
}

void* MultiWriterSingleReaderAtomicCircularBuffer::ReserveSpace(uint32_t length)
{
    const uint32_t mask = m_Size - 1;
    // A record larger than the ring would wrap onto itself and could pass the checks below.
    if (length > m_Size - 4)
        return nullptr;
    const uint32_t recordSize = RecordSize(length);
    uint32_t reserved = m_ReservedPosition.load(std::memory_order_relaxed);
    for (;;)
    {
        // A stale read position is behind the real one, so it only makes the room look smaller.
        const uint32_t read = m_ReadPosition.load(std::memory_order_acquire);
        const uint32_t end = reserved + recordSize;
        const bool full =
            (reserved < read && end >= read) || (reserved >= read && end > mask && (end & mask) >= read);
        if (full)
        {
            // The reserved position was read before the read position: other writers may have moved it
            // on and the reader followed, so it is full only if the reserved position still stands.
            const uint32_t current = m_ReservedPosition.load(std::memory_order_seq_cst);
            if (current == reserved)
                return nullptr;
            reserved = current;
            continue;
        }
        if (m_ReservedPosition.compare_exchange_weak(reserved, end & mask, std::memory_order_seq_cst,
                                                     std::memory_order_relaxed))
            break;
    }
    // The length never wraps: positions and the size are multiples of 4.
    memcpy(m_Buffer + reserved, &length, sizeof(length));
    return m_Buffer + reserved;
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyIn(uint32_t position, const void* source, uint32_t length)
{
    const uint32_t firstPart = position + length <= m_Size ? length : m_Size - position;
    memcpy(m_Buffer + position, source, firstPart);
    if (firstPart < length)
        memcpy(m_Buffer, static_cast<const char*>(source) + firstPart, length - firstPart);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyOut(uint32_t position, void* destination, uint32_t length) const
{
    const uint32_t firstPart = position + length <= m_Size ? length : m_Size - position;
    memcpy(destination, m_Buffer + position, firstPart);
    if (firstPart < length)
        memcpy(static_cast<char*>(destination) + firstPart, m_Buffer, length - firstPart);
}

void MultiWriterSingleReaderAtomicCircularBuffer::WriteRecordData(void* record, const void* source, uint32_t offset,
                                                                  uint32_t length)
{
    const uint32_t payload = (PositionOf(record) + 4 + offset) & (m_Size - 1);
    CopyIn(payload, source, length);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CommitRecord(void* record, const void* source, uint32_t length)
{
    if (source != nullptr && length > 0)
        WriteRecordData(record, source, 0, length);
    uint32_t recordLength;
    memcpy(&recordLength, record, sizeof(recordLength));
    const uint32_t start = PositionOf(record);
    const uint32_t end = (start + RecordSize(recordLength)) & (m_Size - 1);
    for (;;)
    {
        uint32_t committed = m_CommittedPosition.load(std::memory_order_acquire);
        if (committed != start)
        {
            // An earlier writer is still to publish; records become readable in reservation order.
            Thread::Sleep(0.000001);
            continue;
        }
        // Release: the payload is complete before the reader can see the new committed position.
        if (m_CommittedPosition.compare_exchange_strong(committed, end, std::memory_order_seq_cst,
                                                        std::memory_order_relaxed))
            return;
    }
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadRecord(void* destination)
{
    const uint32_t read = m_ReadPosition.load(std::memory_order_relaxed);
    if (read == m_CommittedPosition.load(std::memory_order_acquire))
        return false;
    uint32_t length;
    memcpy(&length, m_Buffer + read, sizeof(length));
    const uint32_t rounded = (length + 3) & ~3u;
    CopyOut((read + 4) & (m_Size - 1), destination, rounded);
    // Release: the bytes are copied out before writers may claim them again.
    m_ReadPosition.store((read + 4 + rounded) & (m_Size - 1), std::memory_order_release);
    return true;
}
