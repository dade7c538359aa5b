/*
 * Gives the object base a table of three functions with which it can hold script objects through
 * runtime handles, without knowing the runtime's types. Script objects cross this border as void
 * pointers and handles as 64-bit integers.
 */
#include "Runtime/Scripting/Backend/ScriptingObjectHooks.h"

#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

namespace ScriptingObjectHooksCpp
{
int64_t AcquireStrongHandle(void* scriptObject)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(static_cast<ScriptingObjectPtr>(scriptObject));
    // Returns the raw handle value, the form in which ReleaseHandle and GetHandleTarget take it
    // back.
    return handle.GetHandle();
}

void ReleaseHandle(int64_t handle)
{
    ScriptingGCHandleFree(handle);
}

void* GetHandleTarget(int64_t handle)
{
    return ScriptingGCHandle::ResolveTarget(handle);
}

const ObjectScriptingHooks kHooks{&AcquireStrongHandle, &ReleaseHandle, &GetHandleTarget};
} // namespace ScriptingObjectHooksCpp

void InstallScriptingObjectHooks()
{
    SetObjectScriptingHooks(&ScriptingObjectHooksCpp::kHooks);
}

void UninstallScriptingObjectHooks()
{
    // Removes the table only while it is the installed one, so hooks that someone else has set
    // since stay in place.
    if (GetObjectScriptingHooks() == &ScriptingObjectHooksCpp::kHooks)
        SetObjectScriptingHooks(nullptr);
}
