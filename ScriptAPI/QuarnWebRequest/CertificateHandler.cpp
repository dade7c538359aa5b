#include "ScriptAPI/QuarnWebRequest/CertificateHandler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Logging/LogAssert.h"

#include <string>

namespace QuarnEngine::Networking
{
namespace CertificateHandlerCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_CertificateHandler__Release>
    s_Release("QuarnEngine.Networking.CertificateHandler::Release()");
} // namespace CertificateHandlerCpp

// A finaliser may not throw: a failed release is logged instead of raised.
CertificateHandler::~CertificateHandler()
{
    try
    {
        ReleaseNative();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        const std::string message =
            "A certificate handler could not be released: " + exception.Get()->ToString()->ToUtf8();
        ErrorString(message.c_str());
    }
}

void CertificateHandler::Dispose()
{
    ReleaseNative();
}

void CertificateHandler::ReleaseNative()
{
    if (nativeHandle == nullptr)
        return;
    CertificateHandlerCpp::s_Release(this);
    nativeHandle = nullptr;
}
} // namespace QuarnEngine::Networking
