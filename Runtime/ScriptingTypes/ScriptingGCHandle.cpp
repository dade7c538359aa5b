/*
 * Fills, resolves and frees the engine's handle records, translating between their 64-bit numbers
 * and the runtime's own. Acquire decides what Resolve later does: a strong record answers from its
 * cached pointer, a weak one asks the runtime.
 */
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include "Runtime/ScriptingTypes/ScriptingReferenceStore.h"
#include "StandIns/ScriptRuntime/GCHandle.h"

namespace ScriptingGCHandleCpp
{
// The runtime numbers handles from 1 and uses 0 for "none"; the engine's records use -1.
int64_t FromRuntimeNumber(ScriptRuntime::GCHandleNumber number)
{
    return number == 0 ? ScriptingGCHandle::kNoHandle : static_cast<int64_t>(number);
}

// For example 7 stays 7, while -1, 0 and 4294967303 give 0; without the upper check the last would
// be cut to 7, another object's handle.
ScriptRuntime::GCHandleNumber ToRuntimeNumber(int64_t handle)
{
    // Anything that cannot be one of the runtime's numbers maps to its "none".
    return handle <= 0 || handle > UINT32_MAX ? 0 : static_cast<ScriptRuntime::GCHandleNumber>(handle);
}
} // namespace ScriptingGCHandleCpp

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind)
{
    using namespace ScriptingGCHandleCpp;
    m_Kind = kind;
    if (object == nullptr)
    {
        m_Handle = kNoHandle;
        // Resolve returns this pointer for a strong record without looking at the handle, and
        // Release leaves it set, so a reused record would give its old target if it were not
        // cleared here.
        ScriptingStoreReference(&m_Object, nullptr);
        return;
    }
    if (kind == ScriptingGCHandleKind::Weak)
    {
        m_Handle = FromRuntimeNumber(ScriptRuntime::NewWeakHandle(object));
        ScriptingStoreReference(&m_Object, nullptr);
        return;
    }
    m_Handle = FromRuntimeNumber(ScriptRuntime::NewStrongHandle(object));
    ScriptingStoreReference(&m_Object, object);
}

void ScriptingGCHandle::Release()
{
    ScriptingGCHandleFree(m_Handle);
    m_Handle = kNoHandle;
    m_Kind = ScriptingGCHandleKind::None;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Kind == ScriptingGCHandleKind::Strong)
        return m_Object;
    // Kind None gets here too: Acquire called with None still makes a strong handle.
    if (m_Handle != kNoHandle)
        return ResolveTarget(m_Handle);
    return nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(int64_t handle)
{
    ScriptRuntime::GCHandleNumber number = ScriptingGCHandleCpp::ToRuntimeNumber(handle);
    return number == 0 ? nullptr : ScriptRuntime::GetHandleTarget(number);
}

void ScriptingGCHandleFree(int64_t handle)
{
    if (handle == ScriptingGCHandle::kNoHandle)
        return;
    ScriptRuntime::FreeHandle(ScriptingGCHandleCpp::ToRuntimeNumber(handle));
}
