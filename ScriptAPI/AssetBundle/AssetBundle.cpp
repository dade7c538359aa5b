/*
 * Forwards the script API's bundle calls to the engine's natives and casts the objects they return
 * to their script classes. The public overloads fill in defaults or check arguments, then go
 * through the _Internal methods, which make the native call. Opening and loading from memory are
 * static and pass no object, while LoadAssetAsync and Unload pass this as the bundle to work on.
 * No state is kept here beyond the four call slots.
 */
#include "ScriptAPI/AssetBundle/AssetBundle.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/AssetBundle/AssetBundleCreateRequest.h"
#include "ScriptAPI/AssetBundle/AssetBundleRequest.h"

namespace QuarnEngine
{
namespace AssetBundleCpp
{
// Each slot pairs a generated signature type with the native's full name and parameter list as
// text. The compiler checks only the type, so a changed parameter must be changed in the string
// too. With constinit the slots are ready before any dynamic initialiser runs.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AssetBundle__LoadFromFileAsync_Internal>
    s_LoadFromFileAsync("QuarnEngine.AssetBundle::LoadFromFileAsync_Internal(System.String,System.UInt32,System.UInt64)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AssetBundle__LoadAssetAsync_Internal>
    s_LoadAssetAsync("QuarnEngine.AssetBundle::LoadAssetAsync_Internal(System.String,System.Type)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AssetBundle__LoadFromMemory_Internal>
    s_LoadFromMemory("QuarnEngine.AssetBundle::LoadFromMemory_Internal(System.Byte[],System.UInt32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AssetBundle__Unload>
    s_Unload("QuarnEngine.AssetBundle::Unload(System.Boolean)");
} // namespace AssetBundleCpp

ScriptRuntime::Ref<AssetBundle> AssetBundle::LoadFromMemory(ScriptRuntime::Ref<System::Array<uint8_t>> binary)
{
    // A CRC of 0 means the bytes are not checked against one.
    return LoadFromMemory_Internal(binary, 0);
}

ScriptRuntime::Ref<AssetBundle> AssetBundle::LoadFromMemory(ScriptRuntime::Ref<System::Array<uint8_t>> binary, uint32_t crc)
{
    return LoadFromMemory_Internal(binary, crc);
}

ScriptRuntime::Ref<AssetBundle> AssetBundle::LoadFromMemory_Internal(ScriptRuntime::Ref<System::Array<uint8_t>> binary,
                                                                     uint32_t crc)
{
    return ScriptRuntime::Cast<AssetBundle>(
        AssetBundleCpp::s_LoadFromMemory(reinterpret_cast<ScriptingArrayPtr>(binary.GetObject()), crc));
}

ScriptRuntime::Ref<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(ScriptRuntime::Ref<System::String> path)
{
    // No CRC check, and the bundle starts at the file's first byte.
    return LoadFromFileAsync_Internal(path, 0, 0);
}

ScriptRuntime::Ref<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync_Internal(ScriptRuntime::Ref<System::String> path,
                                                                                     uint32_t crc, uint64_t offset)
{
    return ScriptRuntime::Cast<AssetBundleCreateRequest>(AssetBundleCpp::s_LoadFromFileAsync(path.Get(), crc, offset));
}

ScriptRuntime::Ref<AssetBundleRequest> AssetBundle::LoadAssetAsync(ScriptRuntime::Ref<System::String> name,
                                                                    ScriptRuntime::Ref<System::Type> type)
{
    // The order decides which exception a caller sees: an empty name with a null type raises
    // ArgumentException, not NullReferenceException. The null test must also come before
    // GetLength, which reads through the reference.
    if (name.IsNull())
        ScriptRuntime::ThrowNullReference("The asset name is null.");
    if (name->GetLength() == 0)
        ScriptRuntime::ThrowArgument("The asset name is empty.");
    if (type.IsNull())
        ScriptRuntime::ThrowNullReference("The asset type is null.");
    return LoadAssetAsync_Internal(name, type);
}

ScriptRuntime::Ref<AssetBundleRequest> AssetBundle::LoadAssetAsync_Internal(ScriptRuntime::Ref<System::String> name,
                                                                            ScriptRuntime::Ref<System::Type> type)
{
    return ScriptRuntime::Cast<AssetBundleRequest>(AssetBundleCpp::s_LoadAssetAsync(this, name.Get(), type.Get()));
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    AssetBundleCpp::s_Unload(this, unloadAllLoadedObjects);
}
} // namespace QuarnEngine
