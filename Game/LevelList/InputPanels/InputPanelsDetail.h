#pragma once
// What the input device panels share: the question whether the input mode is one mode. Main thread.
#include "Game/Input/InputModeController.h"

namespace Brenvik
{
namespace InputPanelsDetail
{
inline bool IsMode(const Ref<InputModeController>& tracker, InputDevice mode)
{
    return tracker->get_Mode() == mode;
}
} // namespace InputPanelsDetail
} // namespace Brenvik
