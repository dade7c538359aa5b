#pragma once
// The listener an input receiver registers with the input-state layer: it implements the layer's game
// pad, keyboard and mouse listener interfaces and forwards each call to the receiver's handler (pad
// players 1 to 4 become controller indices 0 to 3, the layer's buttons 0 to 9 the pad buttons 1 to
// 10, its button phases the same-numbered input phases). A separate object because the receiver's
// own stick hooks share their names with the layer's stick operations. Main thread.
#include "Game/Input/InputReceiver.h"
#include "Libraries/AudioToolkit/Input/InputListeners.h"

namespace Brenvik
{
class InputReceiverLink : public System::Object,
                          public OstrevanAudio::IGamepadListener,
                          public OstrevanAudio::IKeyboardListener,
                          public OstrevanAudio::IMouseListener
{
    SCRIPT_CLASS(InputReceiverLink, System::Object)

public:
    using ButtonPhase = OstrevanAudio::ButtonPhase;

    void OnLeftStick(int32_t player, Vector2 value) override { receiver->HandleLeftStick(player - 1, value); }
    void OnRightStick(int32_t player, Vector2 value) override { receiver->HandleRightStick(player - 1, value); }
    void OnDPad(int32_t player, Vector2 value) override { receiver->HandleDirectionalPad(player - 1, value); }
    void OnDPadDirection(int32_t player, OstrevanAudio::DPadDirection direction, ButtonPhase phase) override
    {
        receiver->HandleDirectionButton(player - 1, static_cast<int32_t>(direction), Phase(phase));
    }
    void OnLeftTrigger(int32_t player, float value) override { receiver->HandleFirstTrigger(player - 1, value); }
    void OnRightTrigger(int32_t player, float value) override { receiver->HandleSecondTrigger(player - 1, value); }
    void OnButton0(int32_t player, ButtonPhase phase) override { Pad(1, player, phase); }
    void OnButton1(int32_t player, ButtonPhase phase) override { Pad(2, player, phase); }
    void OnButton2(int32_t player, ButtonPhase phase) override { Pad(3, player, phase); }
    void OnButton3(int32_t player, ButtonPhase phase) override { Pad(4, player, phase); }
    void OnButton4(int32_t player, ButtonPhase phase) override { Pad(5, player, phase); }
    void OnButton5(int32_t player, ButtonPhase phase) override { Pad(6, player, phase); }
    void OnButton6(int32_t player, ButtonPhase phase) override { Pad(7, player, phase); }
    void OnButton7(int32_t player, ButtonPhase phase) override { Pad(8, player, phase); }
    void OnButton8(int32_t player, ButtonPhase phase) override { Pad(9, player, phase); }
    void OnButton9(int32_t player, ButtonPhase phase) override { Pad(10, player, phase); }
    void OnKeyboardAxis(Ref<System::String> axis, float value) override { receiver->HandleAxis(axis, value); }
    void OnKeyboardButton(Ref<System::String> button, ButtonPhase phase) override
    {
        receiver->HandleButton(button, Phase(phase));
    }
    void OnMouseMove(Vector2 position) override { receiver->HandlePointerMoved(position); }
    void OnMouseLeftButton(ButtonPhase phase) override { receiver->HandlePrimaryMouseButton(Phase(phase)); }
    void OnMouseRightButton(ButtonPhase phase) override { receiver->HandleSecondaryMouseButton(Phase(phase)); }
    void OnMouseMiddleButton(ButtonPhase phase) override { receiver->HandleMiddleMouseButton(Phase(phase)); }
    void OnMouseScroll(float value) override { receiver->HandleScroll(value); }

    Ref<InputReceiver> receiver;

private:
    SCRIPT_HIDDEN static InputPhase Phase(ButtonPhase phase) { return static_cast<InputPhase>(phase); }
    SCRIPT_HIDDEN void Pad(int32_t button, int32_t player, ButtonPhase phase)
    {
        receiver->HandlePadButton(button, player - 1, Phase(phase));
    }
};
} // namespace Brenvik
