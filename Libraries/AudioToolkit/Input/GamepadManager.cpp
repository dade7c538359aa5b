#include "Libraries/AudioToolkit/Input/GamepadManager.h"

#include "Libraries/AudioToolkit/Input/ButtonPhase.h"
#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"

#include <iterator>

namespace OstrevanAudio
{
using QuarnEngine::Input;
using QuarnEngine::Vector2;

// --- providers ---
Ref<System::Object> GamepadStateProvider::OnInitialize()
{
    for (int32_t i = 0; i < 4; ++i)
        current[i] = previous[i] = GamepadState{};
    return Ostrevan::Singleton<GamepadStateProvider>::OnInitialize();
}

GamepadState GamepadStateProvider::GetState(int32_t player)
{
    return ValidPlayer(player) != 0 ? current[player - 1] : GamepadState{};
}

GamepadState GamepadStateProvider::GetPreviousState(int32_t player)
{
    return ValidPlayer(player) != 0 ? previous[player - 1] : GamepadState{};
}

void GamepadStateProvider::SetState(GamepadState state, int32_t player, bool freeze)
{
    frozen = freeze;
    if (ValidPlayer(player) != 0)
        current[player - 1] = state;
}

void GamepadStateProvider::CopyCurrentToPrevious()
{
    if (frozen)
        return;
    for (int32_t i = 0; i < 4; ++i)
        previous[i] = current[i];
}

bool JoystickGamepadStateProvider::IsAvailable()
{
    return InputSettings::get_Instance()->get_GamepadInputEnabled() && GamepadManager::get_Instance()->providerKind == 0;
}

namespace GamepadManagerDetail
{
// The engine's pad axes, in the order the joystick provider reads them (the input manager's pad axes).
const char* const kAxisNames[] = {
    "Pad Left X",   "Pad Left Y",   "Pad Right X",  "Pad Right Y",      "Pad Left Trigger",
    "Pad Right Trigger", "Pad Button 0", "Pad Button 1", "Pad Button 2", "Pad Button 3",
    "Pad DPad X",   "Pad DPad Y",   "Pad Button 4", "Pad Button 5",     "Pad Button 8",
    "Pad Button 9", "Pad Button 6", "Pad Button 7"};
// The buttons that axes 7 to 10 and 13 to 18 fill.
constexpr int32_t kButtonOfAxis[] = {-1, -1, -1, -1, -1, -1, 0, 1, 2, 3, -1, -1, 4, 5, 8, 9, 6, 7};

float ReadAxis(int32_t index)
{
    static Ref<System::String> names[std::size(kAxisNames)];
    if (!names[index])
        names[index] = System::String::FromUtf8(kAxisNames[index]);
    return Input::GetAxisRaw(names[index]);
}
} // namespace GamepadManagerDetail

GamepadState JoystickGamepadStateProvider::ReadPad()
{
    using namespace GamepadManagerDetail;
    GamepadState state{};
    state.IsConnected = true;
    state.Sticks.Left = StickValue{ReadAxis(0), ReadAxis(1)};
    state.Sticks.Right = StickValue{ReadAxis(2), ReadAxis(3)};
    state.Triggers.Left = QuarnEngine::Mathf::Clamp(ReadAxis(4), 0.0f, 1.0f);
    state.Triggers.Right = QuarnEngine::Mathf::Clamp(-ReadAxis(5), 0.0f, 1.0f);
    for (int32_t axis = 0; axis < static_cast<int32_t>(std::size(kButtonOfAxis)); ++axis)
    {
        if (kButtonOfAxis[axis] >= 0)
            state.Buttons.Set(kButtonOfAxis[axis], ReadAxis(axis) > 0.0f);
    }
    state.DPad.Left = ReadAxis(10) < 0.0f;
    state.DPad.Right = ReadAxis(10) > 0.0f;
    state.DPad.Up = ReadAxis(11) > 0.0f;
    state.DPad.Down = ReadAxis(11) < 0.0f;
    return state;
}

void JoystickGamepadStateProvider::Update()
{
    CopyCurrentToPrevious();
    if (!IsAvailable())
        return;
    joystickNames = Input::GetJoystickNames();
    int32_t counter = 0;
    for (int32_t i = 0; i < joystickNames->Length(); ++i)
    {
        Ref<System::String> name = (*joystickNames)[i];
        if (System::String::IsNullOrEmpty(name.Get()))
            continue;
        const int32_t player = counter + 1;
        if (player > maxPlayers)
        {
            frozen = false;
            if (player <= 4)
                current[player - 1] = GamepadState{};
        }
        else
        {
            const GamepadState state = ReadPad();
            if (player <= 4)
                current[player - 1] = state;
            frozen = false;
        }
        counter = player;
    }
}

// --- manager ---
bool GamepadManager::IsCategoryOn()
{
    return InputSettings::get_Instance()->get_GamepadInputEnabled();
}

namespace GamepadManagerDetail
{
// The object's component of the class, added when it has none.
template <class Component> Ref<Component> Ensure(GamepadManager* owner)
{
    Ref<Component> found = owner->GetComponent<Component>();
    return found ? found : owner->get_gameObject()->AddComponent<Component>();
}
bool IsPlayer(int32_t player)
{
    return player >= 1 && player <= 4;
}
} // namespace GamepadManagerDetail

Ref<System::Object> GamepadManager::OnInitialize()
{
    using GamepadManagerDetail::Ensure;
    if (IsCategoryOn())
    {
        GamepadManager* object = this;
        switch (providerKind)
        {
        case 0: provider = Ensure<JoystickGamepadStateProvider>(object); break;
        case 1: provider = Ensure<PlatformGamepadStateProviderA>(object); break;
        case 2: provider = Ensure<PlatformGamepadStateProviderB>(object); break;
        case 3: provider = Ensure<PlatformGamepadStateProviderC>(object); break;
        default: break;
        }
        if (rumbleKind == 1)
            rumble = Ensure<PlatformGamepadRumbleA>(object);
        else if (rumbleKind == 2)
            rumble = Ensure<PlatformGamepadRumbleB>(object);
    }
    return Ostrevan::Singleton<GamepadManager>::OnInitialize();
}

bool GamepadManager::AnyConnected() const
{
    return connected[0] || connected[1] || connected[2] || connected[3];
}

GamepadState GamepadManager::GetState(int32_t player)
{
    if (player < 1 || player > 4)
        return GamepadState{};
    if (!provider)
        ScriptRuntime::ThrowNullReference();
    return provider->GetState(player);
}

GamepadState GamepadManager::GetPreviousState(int32_t player)
{
    if (player < 1 || player > 4)
        return GamepadState{};
    if (!provider)
        ScriptRuntime::ThrowNullReference();
    return provider->GetPreviousState(player);
}

void GamepadManager::SetState(int32_t player, GamepadState state)
{
    if (!IsCategoryOn())
        return;
    if (!provider)
        ScriptRuntime::ThrowNullReference();
    provider->SetState(state, GamepadStateProvider::ValidPlayer(player), true);
}

void GamepadManager::SetVibration(int32_t player, float left, float right)
{
    if (!IsCategoryOn() || !GamepadManagerDetail::IsPlayer(player))
        return;
    // Written as "0 or more" so that NaN, like a negative value, keeps the strength.
    if (left >= 0.0f)
        leftMotor[player - 1] = left;
    if (right >= 0.0f)
        rightMotor[player - 1] = right;
}

float GamepadManager::GetLeftMotor(int32_t player) const
{
    return GamepadManagerDetail::IsPlayer(player) ? leftMotor[player - 1] : 0.0f;
}

float GamepadManager::GetRightMotor(int32_t player) const
{
    return GamepadManagerDetail::IsPlayer(player) ? rightMotor[player - 1] : 0.0f;
}

void GamepadManager::StopAllVibration()
{
    for (int32_t player = 1; player <= 4; ++player)
        SetVibration(player, 0.0f, 0.0f);
}

void GamepadManager::BroadcastState()
{
    if (!IsCategoryOn())
        return;
    for (int32_t player = 1; player <= 4; ++player)
    {
        const GamepadState state = GetState(player);
        if (!state.IsConnected)
            continue;
        GamepadEventHub::RaiseLeftStick(player, state.Sticks.Left.ToVector2());
        GamepadEventHub::RaiseRightStick(player, state.Sticks.Right.ToVector2());
        GamepadEventHub::RaiseLeftTrigger(player, state.Triggers.Left);
        GamepadEventHub::RaiseRightTrigger(player, state.Triggers.Right);
        GamepadEventHub::RaiseDPad(player, DPadToVector(state));
    }
}

void GamepadManager::ReleaseAll()
{
    if (!IsCategoryOn())
        return;
    for (int32_t player = 1; player <= 4; ++player)
    {
        GamepadState rest{};
        rest.IsConnected = GetState(player).IsConnected;
        SetState(player, rest);
    }
    Update();
}

Vector2 GamepadManager::DPadToVector(const GamepadState& state)
{
    Vector2 v{0.0f, 0.0f};
    if (state.DPad.Left)
        v.x -= 1.0f;
    if (state.DPad.Right)
        v.x += 1.0f;
    if (state.DPad.Up)
        v.y += 1.0f;
    if (state.DPad.Down)
        v.y -= 1.0f;
    return v;
}

void GamepadManager::Update()
{
    if (!IsCategoryOn())
        return;
    for (int32_t player = 1; player <= 4; ++player)
        player = UpdatePlayer(player);
}

int32_t GamepadManager::RedirectTarget() const
{
    return debugTargetPlayer >= 1 && debugTargetPlayer <= 3 ? debugTargetPlayer + 1 : 1;
}

int32_t GamepadManager::UpdatePlayer(int32_t player)
{
    const GamepadState cur = GetState(player);
    GamepadState prev = GetPreviousState(player);
    GamepadEventHub::SetState(player, cur);
    connected[player - 1] = cur.IsConnected;
    if (!cur.IsConnected)
    {
        if (prev.IsConnected)
        {
            if (Ref<PlayerHandler> handler = Disconnected)
                handler->Invoke(player);
            SetVibration(player, 0.0f, 0.0f);
            NotifyChanged();
        }
        return player;
    }
    if (!prev.IsConnected)
    {
        if (Ref<PlayerHandler> handler = Connected)
            handler->Invoke(player);
        NotifyChanged();
    }
    if (player == 1 && debugRedirect && QuarnEngine::Debug::get_isDebugBuild())
    {
        connected[0] = false;
        player = RedirectTarget();
        prev = GetPreviousState(player);
        connected[player - 1] = true;
    }
    if (rumble)
        rumble->SetVibration(player, leftMotor[player - 1], rightMotor[player - 1]);
    RaiseChanges(player, cur, prev);
    return player;
}

void GamepadManager::RaiseChanges(int32_t player, const GamepadState& cur, const GamepadState& prev)
{
    const Vector2 rest{0.0f, 0.0f};
    if (prev.Sticks.Left != cur.Sticks.Left || cur.Sticks.Left != rest)
        GamepadEventHub::RaiseLeftStick(player, cur.Sticks.Left.ToVector2());
    if (prev.Sticks.Right != cur.Sticks.Right || cur.Sticks.Right != rest)
        GamepadEventHub::RaiseRightStick(player, cur.Sticks.Right.ToVector2());
    const Vector2 dc = DPadToVector(cur);
    const Vector2 dp = DPadToVector(prev);
    if (dc.x != dp.x || dc.y != dp.y || dc.x != 0.0f || dc.y != 0.0f)
    {
        GamepadEventHub::RaiseDPad(player, dc);
        DispatchDPadDirections(player, dc, dp);
    }
    if (cur.Triggers.Left != 0.0f || prev.Triggers.Left != cur.Triggers.Left)
        GamepadEventHub::RaiseLeftTrigger(player, cur.Triggers.Left);
    if (cur.Triggers.Right != 0.0f || prev.Triggers.Right != cur.Triggers.Right)
        GamepadEventHub::RaiseRightTrigger(player, cur.Triggers.Right);
    for (int32_t button : {4, 5, 0, 1, 2, 3, 6, 7, 8, 9})
    {
        const bool now = cur.Buttons.Get(button);
        const bool before = prev.Buttons.Get(button);
        if (now != before)
            GamepadEventHub::RaiseButton(button, player, now ? ButtonPhase::Down : ButtonPhase::Up);
        else if (now)
            GamepadEventHub::RaiseButton(button, player, ButtonPhase::Held);
    }
}

void GamepadManager::DispatchDPadDirections(int32_t player, Vector2 now, Vector2 before)
{
    struct Axis
    {
        float c;
        float q;
        void (*negative)(int32_t, ButtonPhase);
        void (*positive)(int32_t, ButtonPhase);
    };
    const Axis axes[] = {{now.x, before.x, &GamepadEventHub::RaiseDPadLeft, &GamepadEventHub::RaiseDPadRight},
                         {now.y, before.y, &GamepadEventHub::RaiseDPadDown, &GamepadEventHub::RaiseDPadUp}};
    for (const Axis& axis : axes)
    {
        if (axis.q != 0.0f && axis.q == axis.c)
        {
            (axis.c < 0.0f ? axis.negative : axis.positive)(player, ButtonPhase::Held);
            continue;
        }
        if (axis.q != 0.0f)
            (axis.q < 0.0f ? axis.negative : axis.positive)(player, ButtonPhase::Up);
        if (axis.c < 0.0f)
            axis.negative(player, ButtonPhase::Down);
        else if (axis.c > 0.0f)
            axis.positive(player, ButtonPhase::Down);
    }
}
} // namespace OstrevanAudio
