#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/QuarnWebRequest/NativeHandles.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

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

// The parameter of a content type that names its character set, matched ignoring case.
constexpr const char* kCharsetParameter = "charset";

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view Trim(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// The text encodings the runtime offers by their names; null for any other name.
ScriptRuntime::Ref<System::Text::Encoding> EncodingNamed(const std::string& name)
{
    const std::string lower = Lower(name);
    if (lower == "utf-8" || lower == "utf8")
        return System::Text::Encoding::get_UTF8();
    if (lower == "utf-32" || lower == "utf-32le" || lower == "utf32")
        return ScriptRuntime::New<System::Text::UTF32Encoding>();
    return nullptr;
}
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
    return GetTextEncoder()->GetString(data);
}

ScriptRuntime::Ref<System::Text::Encoding> DownloadHandler::GetTextEncoder()
{
    ScriptRuntime::Ref<System::String> contentType = GetContentType();
    const std::string name = CharsetOf(contentType.IsNull() ? std::string() : contentType->ToUtf8());
    if (name.empty())
        return System::Text::Encoding::get_UTF8();
    ScriptRuntime::Ref<System::Text::Encoding> encoding = DownloadHandlerCpp::EncodingNamed(name);
    if (encoding.IsNull())
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "Unsupported encoding '" + name + "' in the response's content type: '" + name +
            "' is not a supported encoding name; the text is decoded as UTF-8"));
        return System::Text::Encoding::get_UTF8();
    }
    return encoding;
}

std::string DownloadHandler::CharsetOf(const std::string& contentType)
{
    const std::string lower = DownloadHandlerCpp::Lower(contentType);
    const size_t parameter = lower.find(DownloadHandlerCpp::kCharsetParameter);
    if (parameter == std::string::npos)
        return {};
    const size_t equals = lower.find('=', parameter + std::strlen(DownloadHandlerCpp::kCharsetParameter));
    if (equals == std::string::npos)
        return {};
    std::string_view value(contentType);
    value.remove_prefix(equals + 1);
    // Cut at the next parameter before trimming, so a quoted value followed by others loses both quotes.
    value = value.substr(0, value.find(';'));
    value = DownloadHandlerCpp::Trim(value, " \t\r\n");
    value = DownloadHandlerCpp::Trim(value, "'\"");
    return std::string(DownloadHandlerCpp::Trim(value, " \t\r\n"));
}

bool DownloadHandler::ReceiveData(ScriptRuntime::Ref<System::Array<uint8_t>> data, int32_t dataLength)
{
    return true;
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
