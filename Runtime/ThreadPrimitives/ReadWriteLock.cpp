#include "Runtime/ThreadPrimitives/ReadWriteLock.h"

namespace ReadWriteLockDetail
{
constexpr uint64_t kOneActiveReader = uint64_t(1) << ReadWriteLock::kActiveReaderShift;
constexpr uint64_t kOneWaitingReader = uint64_t(1) << ReadWriteLock::kWaitingReaderShift;
constexpr uint64_t kOneWriter = uint64_t(1) << ReadWriteLock::kWriterShift;

inline uint64_t ActiveReaders(uint64_t state)
{
    return (state >> ReadWriteLock::kActiveReaderShift) & ReadWriteLock::kCountMask;
}
inline uint64_t WaitingReaders(uint64_t state)
{
    return (state >> ReadWriteLock::kWaitingReaderShift) & ReadWriteLock::kCountMask;
}
inline uint64_t Writers(uint64_t state)
{
    return (state >> ReadWriteLock::kWriterShift) & ReadWriteLock::kCountMask;
}
} // namespace ReadWriteLockDetail

void ReadWriteLock::ReadLock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        // A counted writer (active or waiting) sends the reader to wait, so writers are not starved.
        next = ReadWriteLockDetail::Writers(state) == 0 ? state + ReadWriteLockDetail::kOneActiveReader
                                                        : state + ReadWriteLockDetail::kOneWaitingReader;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_acquire, std::memory_order_relaxed));

    if (ReadWriteLockDetail::Writers(state) != 0)
        m_ReaderSemaphore.WaitForSignal(); // the writer made this reader active before signalling
}

void ReadWriteLock::ReadUnlock()
{
    // acq_rel, not release: the last reader out hands the lock to a waiting writer through the
    // semaphore, so it must first acquire the other readers' releases or their reads would not
    // happen before the writer's writes.
    const uint64_t previous = m_State.fetch_sub(ReadWriteLockDetail::kOneActiveReader, std::memory_order_acq_rel);
    if (ReadWriteLockDetail::ActiveReaders(previous) == 1 && ReadWriteLockDetail::Writers(previous) != 0)
        m_WriterSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    const uint64_t previous = m_State.fetch_add(ReadWriteLockDetail::kOneWriter, std::memory_order_acquire);
    if (ReadWriteLockDetail::ActiveReaders(previous) != 0 || ReadWriteLockDetail::Writers(previous) != 0)
        m_WriterSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t waking;
    do
    {
        next = state - ReadWriteLockDetail::kOneWriter;
        waking = ReadWriteLockDetail::WaitingReaders(state);
        if (waking != 0)
        {
            // Every waiting reader becomes active in the same update, ahead of the next writer.
            next &= ~(kCountMask << kWaitingReaderShift);
            next += waking * ReadWriteLockDetail::kOneActiveReader;
        }
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed));

    if (waking != 0)
    {
        for (uint64_t i = 0; i < waking; ++i)
            m_ReaderSemaphore.Signal();
    }
    else if (ReadWriteLockDetail::Writers(state) > 1)
    {
        m_WriterSemaphore.Signal();
    }
}
