#pragma once
// Reader-writer lock for state read often and changed rarely (the file system's mounted handlers).
// Readers share it; a writer holds it alone. Waiting writers hold back new readers, so a stream of
// readers cannot starve a writer. Uncontended locks and unlocks are one compare-and-swap on the
// state word; only contention reaches the two semaphores. Not recursive; any thread.
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <atomic>
#include <cstdint>

class ReadWriteLock
{
public:
    // The state word: 21 bits each for the active readers, the waiting readers and the writers
    // (active or waiting), so 2^21 - 1 threads of each kind at most.
    static constexpr int kCountBits = 21;
    static constexpr uint64_t kCountMask = (uint64_t(1) << kCountBits) - 1;
    static constexpr int kActiveReaderShift = 0;
    static constexpr int kWaitingReaderShift = kCountBits;
    static constexpr int kWriterShift = kCountBits * 2;

    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // Raw state, for tests and diagnostics only: it may change the moment it is read.
    uint64_t GetState() const { return m_State.load(std::memory_order_relaxed); }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

private:
    std::atomic<uint64_t> m_State{0};
    Semaphore m_ReaderSemaphore; // one signal per waiting reader let in by a leaving writer
    Semaphore m_WriterSemaphore; // one signal hands the lock to the next writer
};
