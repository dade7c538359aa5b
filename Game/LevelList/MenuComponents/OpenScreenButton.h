#pragma once
// A button that opens screen kScreen of the screen kit. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class OpenScreenButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(OpenScreenButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr int32_t kScreen = 5;
    void OnClick() override;
};
} // namespace Brenvik
