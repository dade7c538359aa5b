#pragma once
// Recursive mutex over the platform mutex: the owning thread may lock it again, and each Lock
// needs its Unlock. Engine code holds it through Mutex::AutoLock. Callable from any thread; it
// never allocates through the engine, so the memory manager may use it.
#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // Never blocks; true when the lock was taken (or taken again by its owner).
    bool TryLock();
    // Returns once no other thread holds the mutex (locks and at once unlocks).
    void BlockUntilUnlocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
