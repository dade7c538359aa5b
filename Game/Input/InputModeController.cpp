/*
 * Funnels device reports, the start choice and a per-frame touch poll through SetMode, which
 * announces a mode only when it differs from the stored one.
 */
#include "Game/Input/InputModeController.h"

#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"

#include <string>

namespace Brenvik
{
namespace InputModeControllerDetail
{
std::string ModeName(InputDevice mode)
{
    switch (mode)
    {
    case InputDevice::Touch: return "Touch";
    case InputDevice::MouseKeyboard: return "MouseKeyboard";
    case InputDevice::Gamepad: return "Gamepad";
    default: return std::to_string(static_cast<int32_t>(mode));
    }
}
} // namespace InputModeControllerDetail

void InputModeController::SetMode(InputDevice mode)
{
    // Set before the early return, so even a report of the unchanged mode applies the cursor
    // again.
    QuarnEngine::Cursor::set_visible(mode == InputDevice::MouseKeyboard);
    if (mode == Mode)
        return;
    using InputModeControllerDetail::ModeName;
    QuarnEngine::Debug::Log(
        System::String::FromUtf8(("Input mode " + ModeName(Mode) + " -> " + ModeName(mode)).c_str()));
    // Stored after the log, which needs the old mode, and before the listeners run, so they read
    // the new one.
    Mode = mode;
    NotifyChanged();
    if (Ref<System::Action<>> changed = ModeChanged)
        changed->Invoke();
}

Ref<System::Object> InputModeController::OnInitialize()
{
    // Mode defaults to Touch, so a Touch start announces nothing.
    SetMode(OstrevanAudio::InputSettings::get_PlatformSupported() ? InputDevice::Gamepad : InputDevice::Touch);
    return Ostrevan::Singleton<InputModeController>::OnInitialize();
}

void InputModeController::Update()
{
    if (QuarnEngine::Input::get_touchCount() > 0)
        SetMode(InputDevice::Touch);
}
} // namespace Brenvik
