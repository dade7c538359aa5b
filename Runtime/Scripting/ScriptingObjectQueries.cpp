/*
 * Collects the live objects of a script class into a script array. The class is turned into its
 * native type, the native objects of that type are gathered, and KeptByMode and then the wrapper's
 * class decide which remain. Hooks set from outside let components that host scriptable objects
 * pass the active-object test.
 */
#include "Runtime/Scripting/ScriptingObjectQueries.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace ScriptingObjectQueriesCpp
{
const ScriptObjectQueryHooks* s_Hooks = nullptr;

// Below this many results the wrappers are gathered on the stack (249 references in under 2000 bytes).
constexpr size_t kStackResultCount = 249;

bool KeptByMode(Object& object, int32_t mode)
{
    // Hide flags 5 contain bit 4, so the object is dropped in other modes; hide flags 3 do not.
    if (mode != kFindAssetsAndHiddenObjects && (object.GetHideFlags() & 4u) != 0)
        return false;
    if (mode != kFindActiveSceneObjects)
        return true;
    if (object.IsPersistent())
        return false;
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
        return gameObject->IsActive();
    if (Component* component = DynamicObjectCast<Component>(&object))
    {
        // Asked before the owner is looked at, because such a host counts without an active game
        // object. With no hook set, it is judged like other components.
        if (s_Hooks != nullptr && s_Hooks->isScriptableObjectHost != nullptr &&
            s_Hooks->isScriptableObjectHost(object))
            return true;
        GameObject* owner = component->GetGameObjectPtr();
        return owner != nullptr && owner->IsActive();
    }
    return true;
}
} // namespace ScriptingObjectQueriesCpp

void SetScriptObjectQueryHooks(const ScriptObjectQueryHooks* hooks)
{
    // The pointer is stored, not the struct's contents, so the struct must stay alive while it is
    // set; null removes the hooks.
    ScriptingObjectQueriesCpp::s_Hooks = hooks;
}

const ScriptObjectQueryHooks* GetScriptObjectQueryHooks()
{
    return ScriptingObjectQueriesCpp::s_Hooks;
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingSystemTypePtr type, int32_t mode)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    QUARN_FAIL_RETURN_IF(klass == nullptr, nullptr, "FindAllObjectsOfType: Invalid Type");
    return FindAllObjectsOfClass(klass, mode);
}

ScriptingArrayPtr FindAllObjectsOfClass(ScriptingClassPtr klass, int32_t mode)
{
    using namespace ScriptingObjectQueriesCpp;
    QUARN_FAIL_RETURN_IF(klass == nullptr, nullptr, "FindAllObjectsOfType: Invalid Type");
    const TypeRecord* nativeType = FindNativeTypeForScriptClass(klass);
    QUARN_FAIL_RETURN_IF(nativeType == nullptr, nullptr,
                         Format("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is %s.",
                                ScriptingClassGetName(klass))
                             .c_str());
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(nativeType, objects, true);
    ScriptingObjectPtr onStack[kStackResultCount];
    dynamic_array<ScriptingObjectPtr> onHeap(kMemTempAlloc);
    ScriptingObjectPtr* wrappers = onStack;
    // 249 objects still fit on the stack, 250 go to the heap. The size comes from the unfiltered
    // list, so the filtered wrappers cannot overrun it.
    if (objects.size() > kStackResultCount)
    {
        onHeap.resize_uninitialized(objects.size());
        wrappers = onHeap.data();
    }
    int32_t count = 0;
    for (Object* object : objects)
    {
        // The mode is tested first, so that no wrapper is created for an object that is dropped
        // anyway.
        if (!KeptByMode(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        // The native type is the coarser filter: objects of one native type can have wrappers of
        // different script classes.
        if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            continue;
        wrappers[count++] = wrapper;
    }
    // Only the first count entries were written; the rest of the buffer is not to be read.
    return MakeObjectArrayOfClass(wrappers, count, klass);
}
