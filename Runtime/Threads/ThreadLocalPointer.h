#pragma once
// A per-thread pointer slot: one key for the process, made when the slot is constructed (at start-up
// for the process-wide slots), freed with it. Reading gives the calling thread's value, null until
// that thread sets one. Threads: any; construct and destroy while no other thread uses the slot.
#include <pthread.h>

class ThreadLocalPointer
{
public:
    ThreadLocalPointer();
    ~ThreadLocalPointer();
    ThreadLocalPointer(const ThreadLocalPointer&) = delete;
    ThreadLocalPointer& operator=(const ThreadLocalPointer&) = delete;

    void* Get() const { return m_Valid ? pthread_getspecific(m_Key) : nullptr; }
    void Set(void* value);

private:
    pthread_key_t m_Key{};
    bool m_Valid = false;
};
