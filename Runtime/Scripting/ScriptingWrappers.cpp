#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <cstring>

namespace ScriptingWrappersCpp
{
bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}
} // namespace ScriptingWrappersCpp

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
    // The wrapper names the object only once the object holds the link: a link it refused (no
    // scripting layer runs) would leave the wrapper pointing at the object after its destruction.
    nativeObject->SetCachedScriptingObject(wrapper);
    if (GetLiveScriptingWrapper(nativeObject->GetScriptHandle()) == wrapper)
        ScriptingObjectWithIntPtrField<Object>(wrapper).SetPtr(nativeObject);
    UnlockObjectRegistry();
    return wrapper;
}

int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    Object* nativeObject = ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr();
    return nativeObject != nullptr ? nativeObject->GetInstanceID() : 0;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr live = GetLiveScriptingWrapper(object->GetScriptHandle()))
        return live;
    // Its script object is the instance of its own script class, never a generic wrapper.
    if (object->CreatesOwnScriptObject())
        return nullptr;
    ScriptingClassPtr klass = FindScriptClassForNativeType(object->GetTypeRecord());
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (wrapper == nullptr)
        return nullptr;
    // Another thread may have linked one meanwhile: that one wins and the new object is dropped.
    return AttachScriptingWrapper(wrapper, object);
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(InstanceIDToObject(instanceID));
}

ScriptingClassPtr GetScriptClassOfNativeType(const TypeRecord* type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr && type != nullptr ? manager->GetScriptingClassForType(type) : nullptr;
}

ScriptingClassPtr FindScriptClassForNativeType(const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    const TypeRecord* objectType = Object::GetTypeStatic();
    ScriptingClassPtr klass = GetScriptClassOfNativeType(type);
    while (klass == nullptr)
    {
        type = type->baseType;
        if (type == nullptr || type == objectType)
            return nullptr;
        klass = GetScriptClassOfNativeType(type);
    }
    return klass;
}

const TypeRecord* FindNativeTypeForScriptClass(ScriptingClassPtr klass)
{
    using ScriptingWrappersCpp::DerivesFrom;
    const CoreScriptingClasses& classes = *GetCoreScriptingClasses();
    const TypeManager& types = GetTypeManager();
    const TypeRecord* nativeBehaviour = types.FindTypeByName("MonoBehaviour");
    for (; DerivesFrom(klass, classes.object); klass = ScriptingClassGetParent(klass))
    {
        const char* name = ScriptingClassGetName(klass);
        // Script-defined assets live in the same native host type as script components.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(ScriptingClassGetNamespace(klass), "QuarnEngine") == 0)
            name = "MonoBehaviour";
        const TypeRecord* native = types.FindTypeByName(name);
        if (native == nullptr)
            continue;
        const bool isScriptComponentClass =
            DerivesFrom(klass, classes.monoBehaviour) || DerivesFrom(klass, classes.scriptableObject);
        const bool isNativeBehaviour = nativeBehaviour != nullptr && native->IsDerivedFrom(nativeBehaviour);
        // A user class named like an engine class is never taken for it, nor the reverse.
        if (isNativeBehaviour == isScriptComponentClass)
            return native;
    }
    return nullptr;
}

ScriptingObjectPtr GetOrCreateWrapperForHandleOwner(ScriptingGCHandle* handleRecord, ScriptingClassPtr klass)
{
    if (handleRecord == nullptr)
        return nullptr;
    if (handleRecord->HasTarget())
    {
        if (ScriptingObjectPtr target = handleRecord->Resolve())
            return target;
        handleRecord->Release(); // collected: make a new one
    }
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (wrapper == nullptr)
        return nullptr;
    handleRecord->AcquireStrong(wrapper);
    // The record itself (its handle is its first member) is what the wrapper's native field names.
    ScriptingObjectWithIntPtrField<ScriptingGCHandle>(wrapper).SetPtr(handleRecord);
    return wrapper;
}

ScriptingArrayPtr MakeObjectArrayOfClass(const ScriptingObjectPtr* objects, int32_t count, ScriptingClassPtr klass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), count);
    if (array == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, objects[i]);
    return array;
}

bool IsGenericDictionaryClass(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "Dictionary`2") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlib();
}
