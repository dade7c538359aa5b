#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"

namespace OstrevanAudio
{
namespace GamepadEventHubDetail
{
// The record a player number selects: player 0 and 1 both mean player 1; null outside 0 to 4.
GamepadState* Entry(int32_t player)
{
    if (player < 0 || player > 4)
        return nullptr;
    return &GamepadEventHub::States[player == 0 ? 0 : player - 1];
}
} // namespace GamepadEventHubDetail

void GamepadEventHub::AddListener(Ref<IGamepadListener> listener)
{
    if (AppendListener(ScriptRuntime::ObjectOf(listener.Get())))
        BindAll(listener.Get(), true);
}

void GamepadEventHub::RemoveListener(Ref<IGamepadListener> listener)
{
    RemoveFromListeners(ScriptRuntime::ObjectOf(listener.Get()));
    BindAll(listener.Get(), false);
}

// In the listener interface's order, the d-pad directions in the order left, up, right, down.
void GamepadEventHub::BindAll(IGamepadListener* listener, bool add)
{
    using L = IGamepadListener;
    using OstrevanAudio::InputEventHubDetail::Bind;
    Bind<&L::OnLeftStick>(leftStick, listener, add);
    Bind<&L::OnRightStick>(rightStick, listener, add);
    Bind<&L::OnDPad>(dPad, listener, add);
    for (Ref<GamepadDirectionHandler>* slot : {&dPadLeft, &dPadUp, &dPadRight, &dPadDown})
        Bind<&L::OnDPadDirection>(*slot, listener, add);
    Bind<&L::OnLeftTrigger>(leftTrigger, listener, add);
    Bind<&L::OnRightTrigger>(rightTrigger, listener, add);
    Bind<&L::OnButton4>(buttons[4], listener, add);
    Bind<&L::OnButton5>(buttons[5], listener, add);
    Bind<&L::OnButton0>(buttons[0], listener, add);
    Bind<&L::OnButton1>(buttons[1], listener, add);
    Bind<&L::OnButton2>(buttons[2], listener, add);
    Bind<&L::OnButton3>(buttons[3], listener, add);
    Bind<&L::OnButton6>(buttons[6], listener, add);
    Bind<&L::OnButton7>(buttons[7], listener, add);
    Bind<&L::OnButton8>(buttons[8], listener, add);
    Bind<&L::OnButton9>(buttons[9], listener, add);
}

void GamepadEventHub::ClearListeners()
{
    for (Ref<GamepadVectorHandler>* slot : {&leftStick, &rightStick, &dPad})
        *slot = nullptr;
    for (Ref<GamepadDirectionHandler>* slot : {&dPadLeft, &dPadUp, &dPadRight, &dPadDown})
        *slot = nullptr;
    leftTrigger = nullptr;
    rightTrigger = nullptr;
    for (Ref<GamepadButtonHandler>& slot : buttons)
        slot = nullptr;
    ResetListeners();
}

GamepadState GamepadEventHub::GetState(int32_t player)
{
    const GamepadState* entry = GamepadEventHubDetail::Entry(player);
    return entry != nullptr && IsHubLive() ? *entry : GamepadState{};
}

void GamepadEventHub::SetState(int32_t player, GamepadState state)
{
    GamepadState* entry = GamepadEventHubDetail::Entry(player);
    if (entry != nullptr && IsHubLive())
        *entry = state;
}

void GamepadEventHub::RaiseButton(int32_t button, int32_t player, ButtonPhase phase)
{
    if (button >= 0 && button < 10)
        Raise(buttons[button], player, phase);
}
} // namespace OstrevanAudio
