#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/ScriptingBackend/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/ScriptingObject.h"

ScriptingObjectPtr GetLiveScriptingWrapper(const ScriptingGCHandle& link)
{
    return link.Resolve();
}

ScriptingObjectPtr AttachScriptingWrapper(ScriptingObjectPtr wrapper, Object* nativeObject)
{
    LockObjectRegistry();
    ScriptingObjectPtr existing = GetLiveScriptingWrapper(nativeObject->GetScriptHandle());
    if (existing != nullptr)
    {
        UnlockObjectRegistry();
        return existing;
    }
    ScriptingObjectWithIntPtrField<Object>(wrapper).SetPtr(nativeObject);
    nativeObject->SetCachedScriptingObject(wrapper);
    UnlockObjectRegistry();
    return wrapper;
}

int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    Object* nativeObject = ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr();
    return nativeObject != nullptr ? nativeObject->GetInstanceID() : 0;
}
