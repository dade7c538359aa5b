#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/QuarnWebRequest/NativeHandles.h"

namespace QuarnEngine::Networking
{
namespace DownloadHandlerCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_DownloadHandler__Release>
    s_Release("QuarnEngine.Networking.DownloadHandler::Release()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_DownloadHandler__GetContentType>
    s_GetContentType("QuarnEngine.Networking.DownloadHandler::GetContentType()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_DownloadHandler__InternalGetByteArray>
    s_InternalGetByteArray(
        "QuarnEngine.Networking.DownloadHandler::InternalGetByteArray(QuarnEngine.Networking.DownloadHandler)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_DownloadHandlerBuffer__Create>
    s_CreateBuffer(
        "QuarnEngine.Networking.DownloadHandlerBuffer::Create(QuarnEngine.Networking.DownloadHandlerBuffer)");
} // namespace DownloadHandlerCpp

DownloadHandler::~DownloadHandler()
{
    NativeHandles::ReleaseFromFinaliser("A download handler", [this] { ReleaseNative(); });
}

void DownloadHandler::Dispose()
{
    ReleaseNative();
}

void DownloadHandler::ReleaseNative()
{
    NativeHandles::ReleaseOnce(this, nativeHandle, DownloadHandlerCpp::s_Release);
}

ScriptRuntime::Ref<System::String> DownloadHandler::GetContentType()
{
    return DownloadHandlerCpp::s_GetContentType(this);
}

ScriptRuntime::Ref<System::String> DownloadHandler::GetText()
{
    ScriptRuntime::Ref<System::Array<uint8_t>> data = GetData();
    if (data.IsNull() || data->Length() == 0)
        return System::String::Empty();
    return System::Text::Encoding::get_UTF8()->GetString(data);
}

ScriptRuntime::Ref<System::Array<uint8_t>>
DownloadHandler::InternalGetByteArray(ScriptRuntime::Ref<DownloadHandler> handler)
{
    return ScriptRuntime::Ref<System::Array<uint8_t>>::FromObject(
        reinterpret_cast<System::Object*>(DownloadHandlerCpp::s_InternalGetByteArray(handler.Get())));
}

void DownloadHandlerBuffer::Ctor()
{
    System::Object::Ctor();
    nativeHandle = DownloadHandlerCpp::s_CreateBuffer(this);
}

ScriptRuntime::Ref<System::Array<uint8_t>> DownloadHandlerBuffer::GetData()
{
    return InternalGetByteArray(ScriptRuntime::Ref<DownloadHandler>(this));
}
} // namespace QuarnEngine::Networking
