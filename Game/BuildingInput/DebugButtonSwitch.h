#pragma once
// The button that switches a behaviour by the debug switch. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/Behaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class DebugSwitch;

// A click enables the behaviour while the debug switch is active, else disables it; without a switch a
// click does nothing.
class DebugButtonSwitch final : public ButtonClickHandler
{
    SCRIPT_CLASS(DebugButtonSwitch, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<QuarnEngine::Behaviour> behaviour;
    Ref<DebugSwitch> debugSwitch;
};
} // namespace Brenvik
