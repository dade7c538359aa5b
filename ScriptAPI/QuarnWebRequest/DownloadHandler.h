#pragma once
// QuarnEngine.Networking.DownloadHandler: what receives a web request's response body, and
// DownloadHandlerBuffer, the handler that keeps the whole body in memory. The native handler lives in
// nativeHandle (0 once disposed) and may outlive its script object while a request holds it. text
// decodes the data as UTF-8. Main thread, except the finaliser.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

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

    // The first field, where the natives read it: the class takes no interface, whose table would come first.
    void* nativeHandle = nullptr;

protected:
    // The bytes the handler holds; the base holds none.
    virtual ScriptRuntime::Ref<System::Array<uint8_t>> GetData() { return nullptr; }
    // The data as UTF-8; empty without data.
    virtual ScriptRuntime::Ref<System::String> GetText();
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
