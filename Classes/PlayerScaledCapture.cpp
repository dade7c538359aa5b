#include "Classes/PlayerScaledCapture.h"

#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace PlayerScaledCaptureCpp
{
// The folder part of the path with its slash ("./" for a bare file name), and the name before its
// extension, which the capture's file name starts with.
std::string FolderWithSlash(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string Stem(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find_last_of('.'));
}
} // namespace PlayerScaledCaptureCpp

void PlayerScaledCapture::SetRequest(const std::optional<ScaledCaptureRequest>& request)
{
    m_Request = request;
    m_Attached = false;
    m_Failed = false;
}

void PlayerScaledCapture::BeforeFrame(int64_t frame)
{
    using namespace PlayerScaledCaptureCpp;
    if (!m_Request.has_value() || frame > m_Request->frame || m_Failed)
        return;
    try
    {
        const ScriptRuntime::Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
        if (!m_Attached && camera)
        {
            camera->get_gameObject()->AddComponent<OstrevanPlugins::CameraRenderScaler>()->SetQualityMode(0);
            m_Attached = true;
        }
        if (frame != m_Request->frame)
            return;
        m_Failed = !camera;
        QUARN_FAIL_RETURN_VOID_IF(m_Failed, Format("-capture: frame %lld has no main camera to capture, \"%s\" was "
                                                   "not written",
                                                   static_cast<long long>(frame), m_Request->path.c_str())
                                                .c_str());
        // The main camera of a later scene gets its own scaler.
        ScriptRuntime::Ref<OstrevanPlugins::CameraRenderScaler> scaler =
            camera->GetComponent<OstrevanPlugins::CameraRenderScaler>();
        if (!scaler)
            scaler = camera->get_gameObject()->AddComponent<OstrevanPlugins::CameraRenderScaler>();
        scaler->capture->prefix = System::String::FromUtf8(Stem(m_Request->path));
        scaler->RequestCapture(System::String::FromUtf8(FolderWithSlash(m_Request->path)), m_Request->factor,
                               m_Request->width, m_Request->height);
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        m_Failed = true;
        QUARN_FAIL_RETURN_VOID_IF(true,
                                  Format("-capture: the render scaler could not be set up before frame %lld: %s",
                                         static_cast<long long>(frame), error.Get()->GetMessage()->ToUtf8().c_str())
                                      .c_str());
    }
}
