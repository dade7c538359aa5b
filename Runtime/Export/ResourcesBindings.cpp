// The natives of the script class QuarnEngine.Resources: loading assets by resource path through the
// resource manager, the built-in resources, finding every live object of a type, and unloading one
// asset or every unused one; asynchronous loads through the loading machinery. Main thread.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Export/ScriptAsyncOperationObjects.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/ComponentSearch.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace ResourcesBindingsCpp
{
// The resource path as the resource manager keys it: backslashes read as slashes (the manager lowers
// the ASCII letters itself).
core::string ResourcePathOf(ScriptingStringPtr path)
{
    core::string text = path != nullptr ? ScriptingStringToCoreString(path) : core::string(kMemTempAlloc);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// The first entry under the path whose script object is of the class, or, for a game object, its
// first component of the type; entries whose object cannot be loaded are passed over. A failure of the
// component search is stored in *exception and ends the search.
ScriptingObjectPtr FindResource(ResourceManager& manager, const core::string& path, ScriptingSystemTypePtr type,
                                ScriptingExceptionPtr* exception)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    const ResourceManager::Range range = manager.FindContainerEntries(path.c_str());
    for (auto it = range.first; it != range.second; ++it)
    {
        const int32_t id = it->second.GetInstanceID();
        if (id == 0)
            continue;
        manager.PreloadDependencies(id);
        Object* object = InstanceIDToObject(id);
        if (object == nullptr)
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            return wrapper;
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
        {
            GetComponentsRequest request;
            request.gameObject = gameObject;
            request.type = type;
            request.singleResult = true;
            request.includeInactive = true;
            ScriptingObjectPtr component = GetComponentsImplementation(request, exception);
            if (*exception != nullptr)
                return nullptr;
            if (component != nullptr)
                return component;
        }
    }
    return nullptr;
}
} // namespace ResourcesBindingsCpp

namespace ResourcesBindings
{
ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingSystemTypePtr systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("systemTypeInstance"));
    ResourceManager* manager = GetResourceManagerFromContext();
    if (manager == nullptr)
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr found = ResourcesBindingsCpp::FindResource(*manager, ResourcesBindingsCpp::ResourcePathOf(path),
                                                                  systemTypeInstance, &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return found;
}

// Assets, hidden and inactive objects included.
ScriptingArrayPtr FindObjectsOfTypeAll(ScriptingSystemTypePtr type)
{
    return FindAllObjectsOfType(type, kFindAssetsAndHiddenObjects);
}

ScriptingObjectPtr GetBuiltinResource(ScriptingSystemTypePtr type, ScriptingStringPtr path)
{
    if (type == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("type"));
    const AsyncOperationHooks* hooks = GetAsyncOperationHooks();
    QUARN_FAIL_RETURN_IF(hooks == nullptr || hooks->getBuiltinResource == nullptr, nullptr,
                         "Built-in resources are not available before the engine has started.");
    const core::string name = path != nullptr ? ScriptingStringToCoreString(path) : core::string(kMemTempAlloc);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr found = hooks->getBuiltinResource(ScriptingClassFromSystemType(type), name.c_str(), &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return found;
}

// A null or destroyed object does nothing; the refusals are logged.
void UnloadAsset(ScriptingObjectPtr assetToUnload)
{
    Scripting::UnloadAssetFromScripting(ScriptingObjectWithIntPtrField<Object>(assetToUnload).GetPtr());
}

// A ResourceRequest bound to a queued load of the path; its asset is taken by path and type once the
// load is done. A null type raises ArgumentNullException.
ScriptingObjectPtr LoadAsyncInternal(ScriptingStringPtr path, ScriptingSystemTypePtr type)
{
    if (type == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("systemTypeInstance"));
    const AsyncOperationHooks* hooks = GetAsyncOperationHooks();
    QUARN_FAIL_RETURN_IF(hooks == nullptr || hooks->loadResourceAsync == nullptr, nullptr,
                         "Asynchronous operations are not available before the engine has started.");
    const core::string resourcePath = ResourcesBindingsCpp::ResourcePathOf(path);
    ScriptingClassPtr klass =
        GetCoreScriptingClasses() != nullptr ? GetCoreScriptingClasses()->resourceRequest : nullptr;
    return NewScriptAsyncOperation(hooks->loadResourceAsync(resourcePath.c_str(), ScriptingClassFromSystemType(type)),
                                   klass);
}

ScriptingObjectPtr UnloadUnusedAssets()
{
    const AsyncOperationHooks* hooks = GetAsyncOperationHooks();
    QUARN_FAIL_RETURN_IF(hooks == nullptr, nullptr,
                         "Asynchronous operations are not available before the engine has started.");
    ScriptingClassPtr klass =
        GetCoreScriptingClasses() != nullptr ? GetCoreScriptingClasses()->asyncOperation : nullptr;
    return NewScriptAsyncOperation(hooks->unloadUnusedAssets(), klass);
}
} // namespace ResourcesBindings
