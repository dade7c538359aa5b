/*
 * Turns one click into two ray casts, with Update building both rays on the frame the button is
 * released and LogHit casting each and logging its hit, with no state kept between frames.
 */
#include "Libraries/Plugins/Components/ClickRayLogger.h"

#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Physics/Physics.h"

#include <string>

namespace OstrevanPlugins
{
namespace ClickRayLoggerCpp
{
// The left mouse button's key code.
constexpr auto kLeftMouse = static_cast<QuarnEngine::KeyCode>(323);

// A miss logs nothing, so one click can give zero, one or two lines. The hit is read only after
// Raycast has returned true and filled it.
void LogHit(QuarnEngine::Ray ray, const char* prefix)
{
    QuarnEngine::RaycastHit hit{};
    if (!QuarnEngine::Physics::Raycast(ray, ScriptRuntime::Out(hit), ClickRayLogger::kRayLength,
                                       QuarnEngine::Physics::DefaultRaycastLayers))
        return;
    QuarnEngine::Debug::Log(ScriptRuntime::Ref<System::Object>(
        System::String::Concat(System::String::FromUtf8(prefix).Get(), hit.get_point().ToString().Get()).Get()));
}
} // namespace ClickRayLoggerCpp

using namespace ClickRayLoggerCpp;
using ScriptRuntime::Ref;

void ClickRayLogger::Update()
{
    if (!QuarnEngine::Input::GetKeyUp(ClickRayLoggerCpp::kLeftMouse))
        return;
    // Looked up at each release, so a change of main camera is followed.
    const Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    LogHit(camera->ScreenPointToRay(QuarnEngine::Input::get_mousePosition()), kCameraHitPrefix);
    LogHit(camera->GetComponent<CameraRenderScaler>()->ScreenPointToRay(), kScaledHitPrefix);
}
} // namespace OstrevanPlugins
