/*
 * Manages one pthread key; if its creation fails, Set does nothing and Get returns null.
 */
#include "Runtime/Threads/ThreadLocalPointer.h"

#include "Runtime/Logging/ErrorMacros.h"

ThreadLocalPointer::ThreadLocalPointer()
{
    // No destructor is registered, so a thread's exit frees nothing it stored.
    m_Valid = pthread_key_create(&m_Key, nullptr) == 0;
    QUARN_FAIL_RETURN_VOID_IF(!m_Valid, "No thread-local key is left for a per-thread pointer.");
}

ThreadLocalPointer::~ThreadLocalPointer()
{
    if (m_Valid)
        pthread_key_delete(m_Key);
}

void ThreadLocalPointer::Set(void* value)
{
    if (m_Valid)
        pthread_setspecific(m_Key, value);
}
