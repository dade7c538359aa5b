#pragma once
// QuarnEngine.Networking.DownloadHandler: what receives a web request's response body, and
// DownloadHandlerBuffer, the handler that keeps the whole body in memory. The native handler lives in
// nativeHandle (0 once disposed) and may outlive its script object while a request holds it. text
// decodes the data in the character set the content type names, UTF-8 when it names none or one the
// runtime does not offer (that logged as a warning). The engine calls ReceiveData, GetProgress,
// CompleteContent and ReceiveContentLengthHeader by name for handlers written in script code; the
// base answers that it takes the data, has no progress and needs nothing more. Main thread, except the
// finaliser.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace QuarnEngine::Networking
{
class DownloadHandler : public System::Object
{
    SCRIPT_CLASS(DownloadHandler, System::Object)

public:
    ~DownloadHandler() override;

    // Releases the native handler once; later calls do nothing.
    void Dispose();
    ScriptRuntime::Ref<System::Array<uint8_t>> get_data() { return GetData(); }
    ScriptRuntime::Ref<System::String> get_text() { return GetText(); }
    // The response's "Content-Type", empty before the headers arrived.
    ScriptRuntime::Ref<System::String> GetContentType();
    // The character set a content type names ("text/plain; charset='utf-32'; x" gives "utf-32"), its
    // quotes and white space trimmed; empty when it names none.
    SCRIPT_HIDDEN static std::string CharsetOf(const std::string& contentType);

    // The first field, where the natives read it: the class takes no interface, whose table would come first.
    void* nativeHandle = nullptr;

protected:
    // The bytes the handler holds; the base holds none.
    virtual ScriptRuntime::Ref<System::Array<uint8_t>> GetData() { return nullptr; }
    // The data decoded; empty without data.
    virtual ScriptRuntime::Ref<System::String> GetText();
    // The encoding of the content type's character set.
    ScriptRuntime::Ref<System::Text::Encoding> GetTextEncoder();
    virtual bool ReceiveData(ScriptRuntime::Ref<System::Array<uint8_t>> data, int32_t dataLength);
    virtual void CompleteContent() {}
    virtual float GetProgress() { return 0.0f; }
    virtual void ReceiveContentLengthHeader(uint64_t contentLength) {}
    // A new array of the bytes the handler received; a disposed handler raises NullReferenceException.
    static ScriptRuntime::Ref<System::Array<uint8_t>> InternalGetByteArray(ScriptRuntime::Ref<DownloadHandler> handler);

private:
    void ReleaseNative();
};

class DownloadHandlerBuffer final : public DownloadHandler
{
    SCRIPT_CLASS(DownloadHandlerBuffer, DownloadHandler)

public:
    void Ctor();

protected:
    ScriptRuntime::Ref<System::Array<uint8_t>> GetData() override;
};
} // namespace QuarnEngine::Networking
