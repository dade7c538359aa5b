#pragma once
// InputModeController: the scene singleton recording which kind of input the player uses now, as its
// InputDevice (the gamepad is the start mode while the input-state layer's platform switch is on; the
// input receivers report their devices to it), and owning the system cursor, shown for the mouse and
// keyboard only. A touch on the screen returns it to touch in the next frame. Main thread.
#include "Game/Input/InputDevice.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class InputModeController final : public Ostrevan::Singleton<InputModeController>
{
    SCRIPT_CLASS(InputModeController, Ostrevan::Singleton<InputModeController>)

public:
    InputDevice get_Mode() const { return Mode; }
    // Applies the cursor every call; a new mode is logged, stored and announced (change listeners,
    // then ModeChanged).
    void SetMode(InputDevice mode);

    Ref<System::Object> OnInitialize() override;
    void Update();

    InputDevice Mode = InputDevice::Touch;
    SCRIPT_EVENT(ModeChanged, System::Action<>)
};
} // namespace Brenvik
