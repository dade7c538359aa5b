#pragma once
// QuarnEngine.Networking.CertificateHandler: judges a server's certificate for a web request; the base
// accepts none. The engine asks through ValidateCertificateNative. Main thread, except the finaliser.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Networking
{
class CertificateHandler : public System::Object
{
    SCRIPT_CLASS(CertificateHandler, System::Object)

public:
    ~CertificateHandler() override;

    // Releases the native handler once; later calls do nothing.
    void Dispose();

    // The first field, where the natives read it: the class takes no interface, whose table would come first.
    void* nativeHandle = nullptr;

protected:
    virtual bool ValidateCertificate(ScriptRuntime::Ref<System::Array<uint8_t>> certificateData) { return false; }

private:
    // Called by the engine by name.
    bool ValidateCertificateNative(ScriptRuntime::Ref<System::Array<uint8_t>> certificateData)
    {
        return ValidateCertificate(certificateData);
    }
    void ReleaseNative();
};
} // namespace QuarnEngine::Networking
