#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/ThreadPrimitives/SpinWaitHint.h"

#include <algorithm>
#include <cstdlib>

namespace ThreadedStreamBufferImpl
{
// Counts wrap at 32 bits, so they are compared by signed difference only. The end up to which a
// side may go in its current pass: 0 when the other side is still short of this pass, the whole
// pass when it is a pass ahead.
uint32_t ClampedEnd(uint32_t countMinusWrapOffset, uint32_t bufferSize)
{
    const int32_t difference = static_cast<int32_t>(countMinusWrapOffset);
    if (difference < 0)
        return 0;
    return std::min(static_cast<uint32_t>(difference), bufferSize);
}

// A stream that would otherwise hang or read outside its memory is a programming error (a
// reader out of step with its writer, a misuse of the mode); the fatal entry stops the process.
[[noreturn]] void StopStream(const char* message)
{
    FatalErrorString(message);
    // The sink normally stops the process; never go on to touch memory outside the buffer.
    std::abort();
}
} // namespace ThreadedStreamBufferImpl

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label)
{
    Clear();
    m_Label = label;
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label)
{
    Clear();
    m_Label = label;
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, uint32_t size)
{
    Clear();
    m_Mode = Mode::ReadOnly;
    m_ReadBuffer = static_cast<const char*>(data);
    m_ReadBufferSize = size;
    m_ReadableEnd = size;
    m_WriteCount.store(size, std::memory_order_relaxed);
    m_MaxInPlaceSize = kUnlimitedInPlaceSize;
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    FreeWithLabel(m_OwnedBuffer, m_Label);
    QUARN_DELETE(m_WriterSemaphore, kMemThread);
    QUARN_DELETE(m_ReaderSemaphore, kMemThread);
}

void ThreadedStreamBuffer::Clear()
{
    m_Mode = Mode::Circular;
    m_MaxInPlaceSize = 0;
    m_OwnedBuffer = nullptr;
    m_Label = kMemDefault;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_ReadCount.store(0, std::memory_order_relaxed);
    m_WriterWaiting.store(0, std::memory_order_relaxed);
    m_WriteCount.store(0, std::memory_order_relaxed);
    m_ReaderSleeping.store(0, std::memory_order_relaxed);
    m_ReadBuffer = nullptr;
    m_ReadPosition = 0;
    m_ReadableEnd = 0;
    m_ReadBufferSize = 0;
    m_ReadWrapOffset = 0;
    m_BoundaryPosition = 0;
    m_ReaderWaitNotifyHook = nullptr;
    m_ReaderIdlePollHook = nullptr;
    m_WriteBuffer = nullptr;
    m_WritePosition = 0;
    m_WritableEnd = 0;
    m_WriteBufferSize = 0;
    m_WriteWrapOffset = 0;
    m_SubmittedCount = 0;
    m_WriterWaitNotifyHook = nullptr;
    m_ReaderWakeHook.store(nullptr, std::memory_order_relaxed);
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    m_ReadPosition = 0;
    m_WritePosition = 0;
    // Wrap offsets and the readable end go with the positions: stale ones from an earlier use
    // would let the reader take old bytes for new data.
    m_ReadWrapOffset = 0;
    m_WriteWrapOffset = 0;
    m_SubmittedCount = 0;
    m_BoundaryPosition = 0;
    m_ReadableEnd = 0;
    m_ReadCount.store(0, std::memory_order_relaxed);
    m_WriteCount.store(0, std::memory_order_relaxed);
    if (size != 0)
    {
        // 64-byte aligned so item alignments (positions are offsets) hold in memory too.
        m_OwnedBuffer = ReallocateWithLabel(m_OwnedBuffer, size, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        m_ReadBuffer = static_cast<const char*>(m_OwnedBuffer);
        m_WriteBuffer = static_cast<char*>(m_OwnedBuffer);
    }
    m_ReadBufferSize = size;
    m_WriteBufferSize = size;
    m_WritableEnd = size;
    if (mode == Mode::Circular)
    {
        if (m_WriterSemaphore == nullptr)
            m_WriterSemaphore = QUARN_NEW(Semaphore, kMemThread);
        if (m_ReaderSemaphore == nullptr)
            m_ReaderSemaphore = QUARN_NEW(Semaphore, kMemThread);
        m_MaxInPlaceSize = static_cast<int>(size / 2);
    }
    else
    {
        m_MaxInPlaceSize = kUnlimitedInPlaceSize;
    }
}

void ThreadedStreamBuffer::ResetWriter()
{
    m_WritePosition = 0;
    m_SubmittedCount = 0;
    m_WriteCount.store(0, std::memory_order_seq_cst);
}

uint32_t ThreadedStreamBuffer::GetDataSize() const
{
    return m_Mode == Mode::Growable ? m_WritePosition : m_ReadBufferSize;
}

void ThreadedStreamBuffer::WriteData(const void* data, uint32_t size)
{
    if (size > static_cast<uint32_t>(m_MaxInPlaceSize))
    {
        char message[256];
        FormatToBuffer(message, sizeof(message),
                       "ThreadedStreamBuffer: a block of %u bytes exceeds the largest in-place write of %d bytes; "
                       "larger blocks must go through WriteChunked",
                       size, m_MaxInPlaceSize);
        ThreadedStreamBufferImpl::StopStream(message);
    }
    SubmitWrite();
    void* destination = GetWriteDataPointer(size, 4);
    if (size != 0)
        std::memcpy(destination, data, size);
}

const void* ThreadedStreamBuffer::ReadData(uint32_t size)
{
    ReleaseRead();
    return GetReadDataPointer(size, 4);
}

void ThreadedStreamBuffer::WriteChunked(const void* source, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    // Both sides must use the same chunk size; 0 would never advance.
    if (chunkSize == 0)
        chunkSize = kDefaultChunkSize;
    WriteValueType<uint32_t>(size);
    const uint32_t padding = std::max(4u, alignment);
    const char* bytes = static_cast<const char*>(source);
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        uint32_t start = AlignPosition(m_WritePosition, alignment);
        uint32_t end = start + ((length + padding - 1) & ~(padding - 1));
        if (end > m_WritableEnd)
        {
            const Range range = WaitForWritableSpace(start, end);
            start = range.start;
            end = range.end;
        }
        std::memcpy(m_WriteBuffer + start, bytes + done, length);
        m_WritePosition = end;
        SubmitWrite();
        done += length;
    }
    // The last chunk's publication covers the whole block; an empty block publishes its length.
    if (size == 0)
        SubmitWrite();
}

void ThreadedStreamBuffer::ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = kDefaultChunkSize;
    // The stored length only frames the block; the caller knows the size from its own payload.
    GetReadDataPointer(sizeof(uint32_t), 4);
    // Release what came before the first chunk, as ReadData does before a block: a chunk of half
    // the ring that wraps needs the room of everything read up to it, the command's own
    // arguments included.
    ReleaseRead();
    const uint32_t padding = std::max(4u, alignment);
    char* bytes = static_cast<char*>(destination);
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        uint32_t start = AlignPosition(m_ReadPosition, alignment);
        uint32_t end = start + ((length + padding - 1) & ~(padding - 1));
        if (end > m_ReadableEnd)
        {
            const Range range = WaitForReadableData(start, end);
            start = range.start;
            end = range.end;
        }
        if (bytes != nullptr)
            std::memcpy(bytes + done, m_ReadBuffer + start, length);
        m_ReadPosition = end;
        ReleaseRead();
        done += length;
    }
    ReleaseRead();
}

void ThreadedStreamBuffer::WakeReader()
{
    // The exchange pairs each signal with exactly one announced sleep.
    if (m_ReaderSleeping.exchange(0, std::memory_order_seq_cst) != 0)
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::WakeWriter()
{
    if (m_WriterWaiting.exchange(0, std::memory_order_seq_cst) != 0)
        m_WriterSemaphore->Signal();
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::ReadWithoutWaiting(uint32_t start, uint32_t end)
{
    // Read-only data is all there from the start, and a growable recording is read on its own
    // thread: what is not published now never will be.
    m_ReadableEnd = ThreadedStreamBufferImpl::ClampedEnd(
        m_WriteCount.load(std::memory_order_acquire) - m_ReadWrapOffset, m_ReadBufferSize);
    if (end <= m_ReadableEnd)
        return {start, end};
    char message[256];
    FormatToBuffer(message, sizeof(message),
                   "ThreadedStreamBuffer: reading bytes %u to %u passes the end of the data (%u bytes)", start, end,
                   m_ReadableEnd);
    ThreadedStreamBufferImpl::StopStream(message);
}

void ThreadedStreamBuffer::PublishReadBoundary()
{
    const uint32_t boundary = m_ReadWrapOffset + m_BoundaryPosition;
    if (boundary == m_ReadCount.load(std::memory_order_relaxed))
        return;
    m_ReadCount.store(boundary, std::memory_order_seq_cst);
    if (m_WriterWaiting.load(std::memory_order_seq_cst) != 0)
        WakeWriter();
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::WaitForReadableData(uint32_t start, uint32_t end)
{
    using ThreadedStreamBufferImpl::ClampedEnd;
    if (m_Mode != Mode::Circular)
        return ReadWithoutWaiting(start, end);

    if (end > m_ReadBufferSize)
    {
        // The writer skipped the same tail: the item starts the next pass.
        end -= start;
        start = 0;
        m_ReadPosition = 0;
        m_ReadWrapOffset += m_ReadBufferSize;
        m_BoundaryPosition -= m_ReadBufferSize; // the mark stays where it was
    }

    uint32_t seenWriteCount = m_WriteCount.load(std::memory_order_acquire);
    m_ReadableEnd = ClampedEnd(seenWriteCount - m_ReadWrapOffset, m_ReadBufferSize);
    if (end <= m_ReadableEnd)
        return {start, end};
    // Out of data: the mark goes out now, when all that was published is read, so a writer waiting
    // for room wakes once for all of it rather than for each stretch the reader reaches.
    PublishReadBoundary();
    uint32_t spins = 0;
    for (;;)
    {
        m_ReadableEnd = ClampedEnd(seenWriteCount - m_ReadWrapOffset, m_ReadBufferSize);
        if (end <= m_ReadableEnd)
            return {start, end};

        // Spin pass.
        CallReaderWakeHook();
        if (m_ReaderIdlePollHook != nullptr && m_ReaderIdlePollHook())
        {
            spins = 0; // it did useful work: check again at once and keep spinning
            seenWriteCount = m_WriteCount.load(std::memory_order_acquire);
            continue;
        }
        SpinWaitHint();
        if (spins < kReaderSpinCount)
        {
            ++spins;
            seenWriteCount = m_WriteCount.load(std::memory_order_acquire);
            continue;
        }

        // Sleep. The flag store and the count re-read are sequentially consistent, like the
        // writer's count store and flag load in SubmitWrite: either this re-read sees the new
        // count, or the writer sees the flag and signals.
        m_ReaderSleeping.store(1, std::memory_order_seq_cst);
        const uint32_t latestWriteCount = m_WriteCount.load(std::memory_order_seq_cst);
        if (latestWriteCount != seenWriteCount)
        {
            seenWriteCount = latestWriteCount;
            if (m_ReaderSleeping.exchange(0, std::memory_order_seq_cst) != 0)
                continue; // nobody took the flag, so no signal is on its way
            // The writer took the flag: its signal is on its way and must be consumed here.
        }
        WakeWriter(); // never both sides asleep at once
        if (m_ReaderWaitNotifyHook != nullptr)
            m_ReaderWaitNotifyHook(true);
        CallReaderWakeHook();
        m_ReaderSemaphore->WaitForSignal(-1);
        CallReaderWakeHook();
        if (m_ReaderWaitNotifyHook != nullptr)
            m_ReaderWaitNotifyHook(false);
        // The spin counter stays at its limit: a further shortfall sleeps after one spin pass.
        seenWriteCount = m_WriteCount.load(std::memory_order_acquire);
    }
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::Grow(uint32_t start, uint32_t end)
{
    const uint64_t needed = std::max<uint64_t>(end, kMinimumGrowSize);
    const uint64_t grown = std::min<uint64_t>(std::max<uint64_t>(needed, 2ull * m_WriteBufferSize), UINT32_MAX);
    const uint32_t newSize = static_cast<uint32_t>(grown);
    m_OwnedBuffer = ReallocateWithLabel(m_OwnedBuffer, newSize, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    m_WriteBuffer = static_cast<char*>(m_OwnedBuffer);
    m_ReadBuffer = static_cast<const char*>(m_OwnedBuffer);
    m_WriteBufferSize = newSize;
    m_ReadBufferSize = newSize;
    m_WritableEnd = newSize;
    return {start, end};
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::WaitForWritableSpace(uint32_t start, uint32_t end)
{
    using ThreadedStreamBufferImpl::ClampedEnd;
    if (m_Mode == Mode::Growable)
        return Grow(start, end);
    if (m_Mode == Mode::ReadOnly)
        ThreadedStreamBufferImpl::StopStream("ThreadedStreamBuffer: a read-only buffer cannot be written");

    if (end - start > static_cast<uint32_t>(m_MaxInPlaceSize))
    {
        // An item over half the ring could wait for room the reader can only free by reading
        // that same item: the two threads would wait for each other for good.
        char message[256];
        FormatToBuffer(message, sizeof(message),
                       "ThreadedStreamBuffer: an item of %u bytes exceeds the largest in-place write of %d bytes "
                       "(half the %u-byte ring); larger blocks must go through WriteChunked",
                       end - start, m_MaxInPlaceSize, m_WriteBufferSize);
        ThreadedStreamBufferImpl::StopStream(message);
    }

    if (end > m_WriteBufferSize)
    {
        // Skip the tail; the reader skips the same one.
        end -= start;
        start = 0;
        m_WritePosition = 0;
        m_WriteWrapOffset += m_WriteBufferSize;
    }

    // Publish what is written before waiting: if the ring were full of bytes the reader
    // cannot see yet (commands not submitted), each side would wait for the other for good.
    // Items are whole, so the reader may see part of a command; it checks every item anyway.
    SubmitWrite();

    uint32_t seenReadCount = m_ReadCount.load(std::memory_order_acquire);
    uint32_t spins = 0;
    for (;;)
    {
        m_WritableEnd = ClampedEnd(seenReadCount + m_WriteBufferSize - m_WriteWrapOffset, m_WriteBufferSize);
        if (end <= m_WritableEnd)
            return {start, end};

        if (spins < kSpinCount)
        {
            ++spins;
            seenReadCount = m_ReadCount.load(std::memory_order_acquire);
            continue;
        }

        // Sleep; the same protocol as the reader's, with the roles swapped.
        m_WriterWaiting.store(1, std::memory_order_seq_cst);
        const uint32_t latestReadCount = m_ReadCount.load(std::memory_order_seq_cst);
        if (latestReadCount != seenReadCount)
        {
            seenReadCount = latestReadCount;
            if (m_WriterWaiting.exchange(0, std::memory_order_seq_cst) != 0)
                continue;
        }
        WakeReader(); // never both sides asleep at once
        if (m_WriterWaitNotifyHook != nullptr)
            m_WriterWaitNotifyHook(true);
        m_WriterSemaphore->WaitForSignal(-1);
        if (m_WriterWaitNotifyHook != nullptr)
            m_WriterWaitNotifyHook(false);
        seenReadCount = m_ReadCount.load(std::memory_order_acquire);
    }
}
