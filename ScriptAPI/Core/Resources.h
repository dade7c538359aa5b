#pragma once
// QuarnEngine.Resources: the assets game code loads by resource path (the resource manager's table,
// whose paths compare with ASCII letters in either case and backslashes read as slashes), the
// engine's built-in resources by type and name, every live object of a type, and unloading assets.
// Main thread.
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ResourceRequest.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Resources final : public System::Object
{
    SCRIPT_CLASS(Resources, System::Object)

public:
    // Every live object of the type or a type derived from it: assets, inactive and hidden objects
    // included. Null (logged) for a type outside the engine objects.
    static ScriptRuntime::Ref<System::Array<QuarnEngine::Object>>
    FindObjectsOfTypeAll(ScriptRuntime::Ref<System::Type> type);
    template <class T> static ScriptRuntime::Ref<System::Array<T>> FindObjectsOfTypeAll()
    {
        return ScriptRuntime::Ref<System::Array<T>>::FromObject(
            reinterpret_cast<System::Object*>(FindObjectsOfTypeAll(ScriptRuntime::TypeOf<T>()).Get()));
    }

    // The first asset stored under the path that is of the type (a prefab's first component of it when
    // the type is a component type); null when there is none. A null type raises ArgumentNullException.
    static ScriptRuntime::Ref<QuarnEngine::Object> Load(ScriptRuntime::Ref<System::String> path,
                                                        ScriptRuntime::Ref<System::Type> systemTypeInstance);
    template <class T> static ScriptRuntime::Ref<T> Load(ScriptRuntime::Ref<System::String> path)
    {
        return ScriptRuntime::Cast<T>(Load(path, ScriptRuntime::TypeOf<T>()).Get());
    }

    // Queues the load of what Load would give; the request completes once the asset (and what it
    // depends on) is loaded, and its asset is then what Load gives. A null type raises
    // ArgumentNullException.
    static ScriptRuntime::Ref<ResourceRequest> LoadAsync(ScriptRuntime::Ref<System::String> path);
    static ScriptRuntime::Ref<ResourceRequest> LoadAsync(ScriptRuntime::Ref<System::String> path,
                                                         ScriptRuntime::Ref<System::Type> type);
    template <class T> static ScriptRuntime::Ref<ResourceRequest> LoadAsync(ScriptRuntime::Ref<System::String> path)
    {
        return LoadAsync(path, ScriptRuntime::TypeOf<T>());
    }

    // The engine's built-in resource of the type and name, or null (logged). A null type raises
    // ArgumentNullException, an empty name ArgumentException; the typed form raises InvalidCastException
    // for a resource of another type.
    static ScriptRuntime::Ref<QuarnEngine::Object> GetBuiltinResource(ScriptRuntime::Ref<System::Type> type,
                                                                      ScriptRuntime::Ref<System::String> path);
    template <class T> static ScriptRuntime::Ref<T> GetBuiltinResource(ScriptRuntime::Ref<System::String> path)
    {
        return ScriptRuntime::Cast<T>(GetBuiltinResource(ScriptRuntime::TypeOf<T>(), path).Get());
    }

    // Releases one loaded asset's data (it loads again on its next use); game objects, components and
    // objects that are not assets are refused with a logged error. Null does nothing.
    static void UnloadAsset(ScriptRuntime::Ref<QuarnEngine::Object> assetToUnload);
    // Queues the unloading of every asset nothing refers to; the operation completes once it is done.
    static ScriptRuntime::Ref<AsyncOperation> UnloadUnusedAssets();
};
} // namespace QuarnEngine
