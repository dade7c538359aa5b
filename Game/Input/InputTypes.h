#pragma once
// The numbered actions the input receivers raise, the phase they are raised in (the same numbers as
// the input-state layer's ButtonPhase: pressed 0, held 1, released 2), the kind of device input came
// from, and one mapping of a named keyboard button to an action.
#include "Game/Input/InputDevice.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class InputAction : int32_t
{
    Left = 0,
    Action1 = 1,
    Action2 = 2,
    Down = 3,
    Up = 4,
    Action5 = 5,
    Right = 6,
    Action7 = 7,
    Submit = 8,
    Secondary = 9,
    Hold = 10,
    Action11 = 11,
    Alternate = 12,
};

enum class InputPhase : int32_t
{
    Pressed = 0,
    Held = 1,
    Released = 2,
};

// Which named button (the input layer's button name) raises which action; entries that require a
// modifier are left to the pointer input controller, which raises them while its modifier is held.
class ButtonMapping : public System::Object
{
    SCRIPT_CLASS(ButtonMapping, System::Object)

public:
    ScriptRuntime::Ref<System::String> buttonName;
    InputAction action = InputAction::Left;
    bool requiresModifier = false;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::InputAction)
SCRIPT_ENUM(Brenvik::InputPhase)
