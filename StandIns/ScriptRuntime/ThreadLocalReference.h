#pragma once
// A counted reference a thread keeps for itself (its current synchronization context, its thread
// object), released when the thread ends (internal to the runtime). Declare it thread_local and reach it
// only through a function that calls GetThreadState() first: the thread's runtime state is then made
// before the reference, so it ends after it and the release still has a deferred list to go to.
#include "StandIns/ScriptRuntime/Object.h"

namespace ScriptRuntime::Detail
{
class ThreadLocalReference
{
public:
    constexpr ThreadLocalReference() = default;
    ~ThreadLocalReference()
    {
        if (m_Object != nullptr)
            ReleaseReference(m_Object);
    }
    ThreadLocalReference(const ThreadLocalReference&) = delete;
    ThreadLocalReference& operator=(const ThreadLocalReference&) = delete;

    System::Object* Get() const { return m_Object; }
    // Counts the new object, then releases the old one.
    void Set(System::Object* object)
    {
        if (object != nullptr)
            AddReference(object);
        System::Object* old = m_Object;
        m_Object = object;
        if (old != nullptr)
            ReleaseReference(old);
    }

private:
    System::Object* m_Object = nullptr;
};
} // namespace ScriptRuntime::Detail
