/*
 * Every mode change here goes through SetMode: OnInitialize picks the start mode, and Update asks
 * for mode 0 in each frame with a touch.
 */
#include "Game/Session/InputModeController.h"

#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"

#include <string>

namespace Brenvik
{
namespace InputModeControllerDetail
{
std::string ModeName(int32_t mode)
{
    switch (mode)
    {
    case InputModes::kTouch: return "Touch";
    case InputModes::kMouseKeyboard: return "MouseKeyboard";
    case InputModes::kGamepad: return "Gamepad";
    default: return std::to_string(mode);
    }
}
} // namespace InputModeControllerDetail

void InputModeController::SetMode(int32_t mode)
{
    // Runs before the equality check, so a repeated mode still sets the cursor. Starting in mode 0
    // matches the field's default: the cursor is hidden, but nothing is logged or announced.
    QuarnEngine::Cursor::set_visible(mode == InputModes::kMouseKeyboard);
    if (mode == Mode)
        return;
    using InputModeControllerDetail::ModeName;
    QuarnEngine::Debug::Log(
        System::String::FromUtf8(("Input mode " + ModeName(Mode) + " -> " + ModeName(mode)).c_str()));
    // Stored before the announcements, so that a listener reading the mode gets the new one.
    Mode = mode;
    NotifyChanged();
    if (Ref<System::Action<>> changed = ModeChanged)
        changed->Invoke();
}

Ref<System::Object> InputModeController::OnInitialize()
{
    SetMode(OstrevanAudio::InputSettings::get_PlatformSupported() ? 2 : 0);
    return Ostrevan::Singleton<InputModeController>::OnInitialize();
}

void InputModeController::Update()
{
    if (QuarnEngine::Input::get_touchCount() > 0)
        SetMode(0);
}
} // namespace Brenvik
