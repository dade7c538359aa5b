#include "Runtime/Mono/ScriptObjectOperations.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <cstring>

namespace ScriptObjectOperationsCpp
{
// Only the plain script-object kind: an editor-only script object is no scene object either, but is
// never made here.
bool IsScriptableObjectHost(const Object& object)
{
    const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(const_cast<Object*>(&object));
    return behaviour != nullptr && behaviour->GetManagedRef().GetScriptKind() == kScriptKindScriptableObject;
}

const ScriptObjectQueryHooks s_QueryHooks = [] {
    ScriptObjectQueryHooks hooks;
    hooks.isScriptableObjectHost = &IsScriptableObjectHost;
    return hooks;
}();

bool DerivesOrEquals(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// The class's own name, or its namespace and name joined by ".".
bool ClassHasName(ScriptingClassPtr klass, const char* name)
{
    const char* className = ScriptingClassGetName(klass);
    if (className == nullptr)
        return false;
    if (std::strcmp(className, name) == 0)
        return true;
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const size_t length = nameSpace != nullptr ? std::strlen(nameSpace) : 0;
    return length > 0 && std::strncmp(name, nameSpace, length) == 0 && name[length] == '.' &&
           std::strcmp(name + length + 1, className) == 0;
}

// A script component whose class, or a script base class of it below the engine's object class, has
// the name: classes the script manager does not list (another module's, or code registered at run
// time) are known only through the components that use them.
ScriptingObjectPtr FindComponentOfClassNamed(GameObject& gameObject, const char* name)
{
    ScriptingClassPtr engineObject = GetMonoScriptingClasses().engineObject;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr)
            continue;
        for (ScriptingClassPtr klass = ScriptingObjectGetClass(instance); klass != nullptr && klass != engineObject;
             klass = ScriptingClassGetParent(klass))
            if (ClassHasName(klass, name))
                return instance;
    }
    return nullptr;
}

// A new host registered under a new instance ID, bound to the class (with the given instance, or a new one).
MonoBehaviour* MakeHost(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    MonoBehaviour* host = Object::Produce<MonoBehaviour>(0, kMemBaseObject);
    if (host == nullptr)
        return nullptr;
    host->GetManagedRef().SetScriptClass(*host, klass, existing);
    return host;
}
} // namespace ScriptObjectOperationsCpp

void InstallScriptObjectQueryHooks()
{
    SetScriptObjectQueryHooks(&ScriptObjectOperationsCpp::s_QueryHooks);
}

void UninstallScriptObjectQueryHooks()
{
    if (GetScriptObjectQueryHooks() == &ScriptObjectOperationsCpp::s_QueryHooks)
        SetScriptObjectQueryHooks(nullptr);
}

ScriptingObjectPtr GetComponentByTypeName(GameObject& gameObject, const char* name)
{
    using namespace ScriptObjectOperationsCpp;
    if (name == nullptr)
        return nullptr;
    const TypeRecord* nativeType = GetTypeManager().FindTypeByName(name);
    if (nativeType != nullptr && nativeType->IsDerivedFrom(Component::GetTypeStatic()))
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentByType(nativeType));
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindRuntimeScriptByClassName(name) : nullptr;
    ScriptingClassPtr klass = script != nullptr ? script->GetScriptClass() : nullptr;
    if (klass == nullptr)
        return name[0] != '\0' ? FindComponentOfClassNamed(gameObject, name) : nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && DerivesOrEquals(ScriptingObjectGetClass(instance), klass))
            return instance;
    }
    return nullptr;
}

ScriptingObjectPtr Scripting::CreateScriptableObjectWithType(ScriptingSystemTypePtr type, bool applyDefaults)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* host = ScriptObjectOperationsCpp::MakeHost(klass, nullptr);
    if (host == nullptr)
        return nullptr;
    if (host->GetInstance() == nullptr)
    {
        // Nothing could be made of the class (the binding said why): no empty host stays behind.
        DestroySingleObject(host);
        return nullptr;
    }
    if (applyDefaults)
        host->ResetAndAwakeCreated(true);
    return host->GetInstance();
}

void AdoptScriptableObjectCreatedWithNew(ScriptingObjectPtr object)
{
    if (object == nullptr || GetInstanceIDFromScriptingWrapper(object) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const bool hasNamespace = nameSpace != nullptr && nameSpace[0] != '\0';
    WarningString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                         hasNamespace ? nameSpace : "", hasNamespace ? "." : "", name, name)
                      .c_str());
    if (MonoBehaviour* host = ScriptObjectOperationsCpp::MakeHost(klass, object))
        host->ResetAndAwakeCreated(true);
}

void Scripting::UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    QUARN_FAIL_RETURN_VOID_IF(!object->IsPersistent(), "UnloadAsset can only be used on assets;",
                              object->GetInstanceID());
    MonoBehaviour* host = DynamicObjectCast<MonoBehaviour>(object);
    const bool scriptObject = host != nullptr && host->HostsScriptObject();
    const bool refused = !scriptObject && (DynamicObjectCast<GameObject>(object) != nullptr ||
                                           DynamicObjectCast<Component>(object) != nullptr ||
                                           DynamicObjectCast<GlobalGameManager>(object) != nullptr);
    QUARN_FAIL_RETURN_VOID_IF(refused,
                              "UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                              "Components / AssetBundles or GameManagers",
                              object->GetInstanceID());
    // A script object's way out: OnDisable (and its internal twin), then OnDestroy.
    if (host != nullptr)
        host->WillDestroyComponent();
    // Unloading keeps the file association, so the asset loads again on its next access.
    DestroyObjectLocked(object);
}
