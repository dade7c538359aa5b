#pragma once
// A button that only looks like one: the base still hooks the canvas button, and a click does nothing. Main thread.
#include "Game/Input/InputTypes.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class InertButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(InertButton, ButtonClickHandler)

public:
    void OnClick() override {}
};
} // namespace Brenvik
