#pragma once
// InputModeController: the scene singleton recording which kind of input the player uses now, as a
// small mode (0 touch, 1 mouse, 2 the start mode while the input-state layer's platform switch is on;
// the input receivers report their devices as these numbers), and owning the system cursor, shown in
// mode 1 only. A touch on the screen returns it to 0 in the next frame. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The input modes, as the controller stores and announces them.
namespace InputModes
{
constexpr int32_t kTouch = 0;
constexpr int32_t kMouseKeyboard = 1;
constexpr int32_t kGamepad = 2;
} // namespace InputModes

class InputModeController final : public Ostrevan::Singleton<InputModeController>
{
    SCRIPT_CLASS(InputModeController, Ostrevan::Singleton<InputModeController>)

public:
    int32_t get_Mode() const { return Mode; }
    // Applies the cursor every call; a new mode is logged, stored and announced (change listeners,
    // then ModeChanged).
    void SetMode(int32_t mode);

    Ref<System::Object> OnInitialize() override;
    void Update();

    int32_t Mode = 0;
    SCRIPT_EVENT(ModeChanged, System::Action<>)
};
} // namespace Brenvik
