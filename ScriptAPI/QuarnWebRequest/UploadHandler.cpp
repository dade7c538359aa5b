/*
 * Binds the upload handler classes to their native calls and ties the native handler's lifetime to
 * nativeHandle. UploadHandlerRaw::Ctor fills that field, and both Dispose and the destructor go
 * through ReleaseNative to give it up.
 */
#include "ScriptAPI/QuarnWebRequest/UploadHandler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/QuarnWebRequest/NativeHandles.h"

namespace QuarnEngine::Networking
{
namespace UploadHandlerCpp
{
// constinit guarantees constant initialisation, so these entries are set up before any dynamic
// initialiser could use them.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_UploadHandler__Release>
    s_Release("QuarnEngine.Networking.UploadHandler::Release()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_UploadHandlerRaw__Create> s_CreateRaw(
    "QuarnEngine.Networking.UploadHandlerRaw::Create(QuarnEngine.Networking.UploadHandlerRaw,System.Byte[])");
constinit ScriptRuntime::InternalCall<
    ScriptBindingTypes::QuarnEngine_Networking_UploadHandlerRaw__InternalSetContentType>
    s_SetContentType("QuarnEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)");
} // namespace UploadHandlerCpp

UploadHandler::~UploadHandler()
{
    // The derived part is already destroyed here; ReleaseNative still works because it is
    // non-virtual and needs only the base's nativeHandle.
    NativeHandles::ReleaseFromFinaliser("An upload handler", [this] { ReleaseNative(); });
}

void UploadHandler::Dispose()
{
    ReleaseNative();
}

void UploadHandler::ReleaseNative()
{
    NativeHandles::ReleaseOnce(this, nativeHandle, UploadHandlerCpp::s_Release);
}

void UploadHandlerRaw::Ctor(ScriptRuntime::Ref<System::Array<uint8_t>> data)
{
    System::Object::Ctor();
    // Checked before the native create, so a throw leaves nativeHandle null. Null data skips the
    // check and is passed on as nullptr.
    if (!data.IsNull() && data->Length() == 0)
        ScriptRuntime::ThrowArgument("Cannot create a data handler without payload data", "data");
    nativeHandle = UploadHandlerCpp::s_CreateRaw(this, data.IsNull() ? nullptr : data->Object());
}

void UploadHandlerRaw::SetContentType(ScriptRuntime::Ref<System::String> newContentType)
{
    UploadHandlerCpp::s_SetContentType(this, newContentType.Get());
}
} // namespace QuarnEngine::Networking
