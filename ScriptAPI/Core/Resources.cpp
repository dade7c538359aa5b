/*
 * Forwards resource loading, lookup and unloading to the engine's native methods, passing raw
 * object pointers and wrapping what comes back in Refs. The native calls sit in function-local
 * statics, each built the first time its method runs. LoadAsync also stores the path and type on
 * the request, which ResourceRequest::get_asset later hands to Load.
 */
#include "ScriptAPI/Core/Resources.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
ScriptRuntime::Ref<System::Array<QuarnEngine::Object>>
Resources::FindObjectsOfTypeAll(ScriptRuntime::Ref<System::Type> type)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Resources__FindObjectsOfTypeAll> s_Call(
        "QuarnEngine.Resources::FindObjectsOfTypeAll(System.Type)");
    ScriptingArrayPtr found = s_Call(type.Get());
    // The native call returns its own array pointer type, so it is reinterpreted as a
    // System::Object before the typed Ref is made.
    return ScriptRuntime::Ref<System::Array<QuarnEngine::Object>>::FromObject(reinterpret_cast<System::Object*>(found));
}

ScriptRuntime::Ref<QuarnEngine::Object> Resources::Load(ScriptRuntime::Ref<System::String> path,
                                                        ScriptRuntime::Ref<System::Type> systemTypeInstance)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Resources__Load> s_Call(
        "QuarnEngine.Resources::Load(System.String,System.Type)");
    return ScriptRuntime::Ref<QuarnEngine::Object>::FromObject(s_Call(path.Get(), systemTypeInstance.Get()));
}

ScriptRuntime::Ref<ResourceRequest> Resources::LoadAsync(ScriptRuntime::Ref<System::String> path)
{
    // The base Object type ends up stored on the request too, so get_asset later asks Load for
    // that type.
    return LoadAsync(path, ScriptRuntime::TypeOf<QuarnEngine::Object>());
}

ScriptRuntime::Ref<ResourceRequest> Resources::LoadAsync(ScriptRuntime::Ref<System::String> path,
                                                         ScriptRuntime::Ref<System::Type> type)
{
    // The bound native name is LoadAsyncInternal, unlike the public method; the string and the
    // signature type must name the same call.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Resources__LoadAsyncInternal> s_Call(
        "QuarnEngine.Resources::LoadAsyncInternal(System.String,System.Type)");
    ScriptRuntime::Ref<ResourceRequest> request =
        ScriptRuntime::Ref<ResourceRequest>::FromObject(s_Call(path.Get(), type.Get()));
    if (!request.IsNull())
    {
        // get_asset reads both fields, so they are set before the request reaches the caller, with
        // the same values the native call got.
        request->m_Path = path;
        request->m_Type = type;
    }
    return request;
}

ScriptRuntime::Ref<QuarnEngine::Object> Resources::GetBuiltinResource(ScriptRuntime::Ref<System::Type> type,
                                                                      ScriptRuntime::Ref<System::String> path)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Resources__GetBuiltinResource> s_Call(
        "QuarnEngine.Resources::GetBuiltinResource(System.Type,System.String)");
    // The type goes first and the path second, the reverse of Load.
    return ScriptRuntime::Ref<QuarnEngine::Object>::FromObject(s_Call(type.Get(), path.Get()));
}

void Resources::UnloadAsset(ScriptRuntime::Ref<QuarnEngine::Object> assetToUnload)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Resources__UnloadAsset> s_Call(
        "QuarnEngine.Resources::UnloadAsset(QuarnEngine.Object)");
    s_Call(assetToUnload.Get());
}

ScriptRuntime::Ref<AsyncOperation> Resources::UnloadUnusedAssets()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Resources__UnloadUnusedAssets> s_Call(
        "QuarnEngine.Resources::UnloadUnusedAssets()");
    return ScriptRuntime::Ref<AsyncOperation>::FromObject(s_Call());
}
} // namespace QuarnEngine
