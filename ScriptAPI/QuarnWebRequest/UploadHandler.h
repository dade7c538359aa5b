#pragma once
// QuarnEngine.Networking.UploadHandler: what supplies a web request's body, and UploadHandlerRaw, a
// copy of a byte array taken when it is made. The native handler lives in nativeHandle (0 once
// disposed). Main thread, except the finaliser.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Networking
{
class UploadHandler : public System::Object
{
    SCRIPT_CLASS(UploadHandler, System::Object)

public:
    ~UploadHandler() override;

    // Releases the native handler once; later calls do nothing.
    void Dispose();
    // The body's media type as sent in "Content-Type".
    void set_contentType(ScriptRuntime::Ref<System::String> value) { SetContentType(value); }

    // The first field, where the natives read it: the class takes no interface, whose table would come first.
    void* nativeHandle = nullptr;

protected:
    // The base keeps no type.
    virtual void SetContentType(ScriptRuntime::Ref<System::String> newContentType) {}

private:
    void ReleaseNative();
};

class UploadHandlerRaw final : public UploadHandler
{
    SCRIPT_CLASS(UploadHandlerRaw, UploadHandler)

public:
    // An empty array raises ArgumentException; null gives a handler without a body.
    void Ctor(ScriptRuntime::Ref<System::Array<uint8_t>> data);

protected:
    void SetContentType(ScriptRuntime::Ref<System::String> newContentType) override;
};
} // namespace QuarnEngine::Networking
