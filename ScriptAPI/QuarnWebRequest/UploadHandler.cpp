#include "ScriptAPI/QuarnWebRequest/UploadHandler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Logging/LogAssert.h"

#include <string>

namespace QuarnEngine::Networking
{
namespace UploadHandlerCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_UploadHandler__Release>
    s_Release("QuarnEngine.Networking.UploadHandler::Release()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_UploadHandlerRaw__Create>
    s_CreateRaw("QuarnEngine.Networking.UploadHandlerRaw::Create(QuarnEngine.Networking.UploadHandlerRaw,System.Byte[])");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_UploadHandlerRaw__InternalSetContentType>
    s_SetContentType("QuarnEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)");
} // namespace UploadHandlerCpp

// A finaliser may not throw: a failed release is logged instead of raised.
UploadHandler::~UploadHandler()
{
    try
    {
        ReleaseNative();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        const std::string message = "An upload handler could not be released: " + exception.Get()->ToString()->ToUtf8();
        ErrorString(message.c_str());
    }
}

void UploadHandler::Dispose()
{
    ReleaseNative();
}

void UploadHandler::ReleaseNative()
{
    if (nativeHandle == nullptr)
        return;
    UploadHandlerCpp::s_Release(this);
    nativeHandle = nullptr;
}

void UploadHandlerRaw::Ctor(ScriptRuntime::Ref<System::Array<uint8_t>> data)
{
    System::Object::Ctor();
    if (!data.IsNull() && data->Length() == 0)
        ScriptRuntime::ThrowArgument("Cannot create a data handler without payload data", "data");
    nativeHandle = UploadHandlerCpp::s_CreateRaw(this, data.IsNull() ? nullptr : data->Object());
}

void UploadHandlerRaw::SetContentType(ScriptRuntime::Ref<System::String> newContentType)
{
    UploadHandlerCpp::s_SetContentType(this, newContentType.Get());
}
} // namespace QuarnEngine::Networking
