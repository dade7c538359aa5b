#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"

#include "Libraries/AudioToolkit/Input/GamepadManager.h"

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
// No rumble asked for by one listener set outlives it; never creates a manager.
void StopAllRumble()
{
    if (Ostrevan::Singleton<GamepadManager>::DoesInstanceExist())
        GamepadManager::get_Instance()->StopAllVibration();
}
// The 19 handler slots in the listener interface's order.
template <class Visit> void ForEachSlot(Visit visit)
{
    using Hub = GamepadEventHub;
    visit(Hub::leftStick);
    visit(Hub::rightStick);
    visit(Hub::dPad);
    for (Ref<GamepadDirectionHandler>* slot : {&Hub::dPadLeft, &Hub::dPadUp, &Hub::dPadRight, &Hub::dPadDown})
        visit(*slot);
    visit(Hub::leftTrigger);
    visit(Hub::rightTrigger);
    for (int32_t button : {4, 5, 0, 1, 2, 3, 6, 7, 8, 9})
        visit(Hub::buttons[button]);
}
} // namespace GamepadEventHubDetail

void GamepadEventHub::AddListener(Ref<IGamepadListener> listener)
{
    GamepadEventHubDetail::StopAllRumble();
    if (AppendListener(ScriptRuntime::ObjectOf(listener.Get())))
        BindAll(listener.Get(), true);
}

void GamepadEventHub::RemoveListener(Ref<IGamepadListener> listener)
{
    RemoveFromListeners(ScriptRuntime::ObjectOf(listener.Get()));
    GamepadEventHubDetail::StopAllRumble();
    BindAll(listener.Get(), false);
}

void GamepadEventHub::SaveListeners(Ref<System::Object> key, bool overwrite)
{
    GamepadEventHubDetail::StopAllRumble();
    SaveSets(key, overwrite, [](auto visit) { GamepadEventHubDetail::ForEachSlot(visit); });
}

void GamepadEventHub::RestoreListeners(Ref<System::Object> key)
{
    GamepadEventHubDetail::StopAllRumble();
    RestoreSets(key, [](auto visit) { GamepadEventHubDetail::ForEachSlot(visit); });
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
    GamepadEventHubDetail::StopAllRumble();
    GamepadEventHubDetail::ForEachSlot([](auto& slot) { slot = nullptr; });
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
