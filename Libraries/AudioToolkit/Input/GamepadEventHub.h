#pragma once
// The input-state layer's hub of category 0: the published GamepadState of players 1 to 4 and the
// events of their sticks, d-pad, triggers and buttons, delivered to IGamepadListener objects in
// registration order. GetState and SetState act only while the hub singleton is live (player 0 reads
// and writes player 1); the raisers always deliver. Main thread.
#include "Libraries/AudioToolkit/Input/GamepadState.h"
#include "Libraries/AudioToolkit/Input/TypedInputEventHub.h"
#include "Libraries/AudioToolkit/Input/InputListeners.h"

namespace OstrevanAudio
{
using GamepadVectorHandler = System::Action<int32_t, QuarnEngine::Vector2>;
using GamepadAxisHandler = System::Action<int32_t, float>;
using GamepadButtonHandler = System::Action<int32_t, ButtonPhase>;
using GamepadDirectionHandler = System::Action<int32_t, DPadDirection, ButtonPhase>;

class GamepadEventHub final : public TypedInputEventHub<IGamepadListener>
{
    SCRIPT_CLASS(GamepadEventHub, TypedInputEventHub<IGamepadListener>)

public:
    int32_t get_Category() override { return 0; }
    void AddListener(Ref<IGamepadListener> listener) override;
    void RemoveListener(Ref<IGamepadListener> listener) override;
    void ClearListeners() override;
    Ref<System::String> get_DebugName() override { return JoinDebugName("Gamepad hub: "); }
    void SaveListeners(Ref<System::Object> key, bool overwrite) override;
    void RestoreListeners(Ref<System::Object> key) override;

    static GamepadState GetState(int32_t player);
    static void SetState(int32_t player, GamepadState state);

    static void RaiseLeftStick(int32_t player, QuarnEngine::Vector2 value) { Raise(leftStick, player, value); }
    static void RaiseRightStick(int32_t player, QuarnEngine::Vector2 value) { Raise(rightStick, player, value); }
    static void RaiseDPad(int32_t player, QuarnEngine::Vector2 value) { Raise(dPad, player, value); }
    static void RaiseLeftTrigger(int32_t player, float value) { Raise(leftTrigger, player, value); }
    static void RaiseRightTrigger(int32_t player, float value) { Raise(rightTrigger, player, value); }
    static void RaiseDPadLeft(int32_t player, ButtonPhase phase) { Raise(dPadLeft, player, DPadDirection::Left, phase); }
    static void RaiseDPadUp(int32_t player, ButtonPhase phase) { Raise(dPadUp, player, DPadDirection::Up, phase); }
    static void RaiseDPadRight(int32_t player, ButtonPhase phase) { Raise(dPadRight, player, DPadDirection::Right, phase); }
    static void RaiseDPadDown(int32_t player, ButtonPhase phase) { Raise(dPadDown, player, DPadDirection::Down, phase); }
    // Button n (0 to 9) of the state record, delivered on the listeners' OnButtonN.
    static void RaiseButton(int32_t button, int32_t player, ButtonPhase phase);
    static void RaiseButton4(int32_t player, ButtonPhase phase) { RaiseButton(4, player, phase); }
    static void RaiseButton5(int32_t player, ButtonPhase phase) { RaiseButton(5, player, phase); }
    static void RaiseButton0(int32_t player, ButtonPhase phase) { RaiseButton(0, player, phase); }
    static void RaiseButton1(int32_t player, ButtonPhase phase) { RaiseButton(1, player, phase); }
    static void RaiseButton2(int32_t player, ButtonPhase phase) { RaiseButton(2, player, phase); }
    static void RaiseButton3(int32_t player, ButtonPhase phase) { RaiseButton(3, player, phase); }
    static void RaiseButton6(int32_t player, ButtonPhase phase) { RaiseButton(6, player, phase); }
    static void RaiseButton7(int32_t player, ButtonPhase phase) { RaiseButton(7, player, phase); }
    static void RaiseButton8(int32_t player, ButtonPhase phase) { RaiseButton(8, player, phase); }
    static void RaiseButton9(int32_t player, ButtonPhase phase) { RaiseButton(9, player, phase); }

    // Class-wide handler slots, empty until a listener is added.
    static inline Ref<GamepadVectorHandler> leftStick;
    static inline Ref<GamepadVectorHandler> rightStick;
    static inline Ref<GamepadVectorHandler> dPad;
    static inline Ref<GamepadDirectionHandler> dPadLeft;
    static inline Ref<GamepadDirectionHandler> dPadUp;
    static inline Ref<GamepadDirectionHandler> dPadRight;
    static inline Ref<GamepadDirectionHandler> dPadDown;
    static inline Ref<GamepadAxisHandler> leftTrigger;
    static inline Ref<GamepadAxisHandler> rightTrigger;
    SCRIPT_HIDDEN static inline Ref<GamepadButtonHandler> buttons[10];
    SCRIPT_HIDDEN static inline GamepadState States[4] = {};

private:
    SCRIPT_HIDDEN void BindAll(IGamepadListener* listener, bool add);
    template <class Handler, class... A> SCRIPT_HIDDEN static void Raise(const Ref<Handler>& slot, A... args)
    {
        InputEventHubDetail::Raise(slot, args...);
    }
};
} // namespace OstrevanAudio
