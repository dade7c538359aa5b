#pragma once
// Read-write spin lock in one 64-bit word: 0 = free, a positive value = the number of shared
// holders, kExclusiveMarker = held by one exclusive holder. Meant for short critical sections
// only: waiters spin with the processor hint and fall back to a system yield every 100 tries.
// Not recursive. Callable from any thread; it never allocates, so the memory manager uses it.
#include <atomic>
#include <cstdint>

class SpinLock
{
public:
    // The 32-bit pattern of -15, stored zero-extended: never a plausible shared count.
    static constexpr uint64_t kExclusiveMarker = 0xFFFFFFF1u;

    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock()
    {
        uint64_t expected = 0;
        if (!m_Word.compare_exchange_strong(expected, kExclusiveMarker, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            LockContended();
    }
    bool TryLock()
    {
        uint64_t expected = 0;
        return m_Word.compare_exchange_strong(expected, kExclusiveMarker, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }
    void Unlock() { m_Word.store(0, std::memory_order_release); }

    void LockShared()
    {
        uint64_t expected = 0;
        if (!m_Word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            LockSharedContended(expected);
    }
    void UnlockShared() { m_Word.fetch_sub(1, std::memory_order_release); }

    // Raw word, for diagnostics and tests only: it may change the moment it is read.
    uint64_t GetWord() const { return m_Word.load(std::memory_order_relaxed); }

    // Scoped holders; engine code takes the lock through these.
    class AutoLock
    {
    public:
        explicit AutoLock(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinLock& m_Lock;
    };

    class AutoLockShared
    {
    public:
        explicit AutoLockShared(SpinLock& lock) : m_Lock(lock) { m_Lock.LockShared(); }
        ~AutoLockShared() { m_Lock.UnlockShared(); }
        AutoLockShared(const AutoLockShared&) = delete;
        AutoLockShared& operator=(const AutoLockShared&) = delete;

    private:
        SpinLock& m_Lock;
    };

private:
    void LockContended();
    void LockSharedContended(uint64_t observed);

    std::atomic<uint64_t> m_Word{0};
};
