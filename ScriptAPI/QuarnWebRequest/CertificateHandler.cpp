#include "ScriptAPI/QuarnWebRequest/CertificateHandler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/QuarnWebRequest/NativeHandles.h"

namespace QuarnEngine::Networking
{
namespace CertificateHandlerCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_CertificateHandler__Release>
    s_Release("QuarnEngine.Networking.CertificateHandler::Release()");
} // namespace CertificateHandlerCpp

CertificateHandler::~CertificateHandler()
{
    NativeHandles::ReleaseFromFinaliser("A certificate handler", [this] { ReleaseNative(); });
}

void CertificateHandler::Dispose()
{
    ReleaseNative();
}

void CertificateHandler::ReleaseNative()
{
    NativeHandles::ReleaseOnce(this, nativeHandle, CertificateHandlerCpp::s_Release);
}
} // namespace QuarnEngine::Networking
