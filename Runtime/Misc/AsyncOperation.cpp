/*
 * Carries the lifetime and the completion step shared by asynchronous operations. Atomic counting
 * decides which release destroys the object, while the coroutine fields and the script handle are
 * plain main-thread state. A non-null m_CoroutineCallback marks a clean-up still owed: completion
 * and shutdown both null it, so whichever runs first does the clean-up.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

AsyncOperation::AsyncOperation(MemLabelId label) : m_Label(label)
{
}

AsyncOperation::~AsyncOperation()
{
    ReleaseScriptObject();
}

void AsyncOperation::Release()
{
    // fetch_sub returns the value before the subtraction, so 1 identifies the last holder; two
    // holders see 2, then 1.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The acquire half of the exchange orders every other holder's writes before the destructor.
    const MemLabelId label = m_Label;
    // Ends the life of m_Label as well, which is why the free below uses the copy.
    this->~AsyncOperation();
    FreeWithLabel(this, label);
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData,
                                          CleanupCallback cleanup)
{
    m_CoroutineCallback = callback;
    // Kept as an ID because the behaviour may be destroyed while the operation runs; the lookup at
    // completion then yields null and only the clean-up runs.
    m_CoroutineOwner = owner != nullptr ? owner->GetInstanceID() : 0;
    m_CleanupCallback = cleanup;
    m_UserData = userData;
}

void AsyncOperation::CancelCoroutineAtShutdown()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    m_CoroutineCallback = nullptr;
}

void AsyncOperation::SetScriptObject(ScriptingObjectPtr object)
{
    m_ScriptObject.Release();
    m_ScriptObject.AcquireStrong(object);
}

void AsyncOperation::SetWeakScriptObject(ScriptingObjectPtr object)
{
    m_ScriptObject.Release();
    m_ScriptObject.AcquireWeak(object);
}

void AsyncOperation::ReleaseScriptObject()
{
    if (m_ScriptObject.HasTarget())
        m_ScriptObject.Release();
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback != nullptr)
    {
        // Read the fields first: resuming the coroutine may clear them (it can free the coroutine).
        const CoroutineCallback callback = m_CoroutineCallback;
        const CleanupCallback cleanup = m_CleanupCallback;
        void* const userData = m_UserData;
        // Nulled before the call, so a callback set while the coroutine resumes is not wiped
        // afterwards.
        m_CoroutineCallback = nullptr;
        if (Object* owner = m_CoroutineOwner != 0 ? InstanceIDToObject(m_CoroutineOwner) : nullptr)
            callback(owner, userData);
        if (cleanup != nullptr)
            cleanup(userData);
    }
    ScriptingObjectPtr scriptObject = m_ScriptObject.Resolve();
    if (scriptObject == nullptr)
        return;
    // The script side raises its completed event from there; an escaping exception is logged.
    ScriptingInvocation invocation(scriptObject, "InvokeCompletionEvent");
    invocation.InvokeIfValid();
    ReleaseScriptObject();
}
