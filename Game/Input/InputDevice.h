#pragma once
// InputDevice: the kind of input the player uses now (touch, mouse and keyboard, gamepad), as the input
// mode controller stores and announces it and the input receivers report it; the stored numbers 0 to 2.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class InputDevice : int32_t
{
    Touch = 0,
    MouseKeyboard = 1,
    Gamepad = 2,
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::InputDevice)
