#pragma once
// The game pad category of the input-state layer. A provider keeps a current and a previous
// GamepadState for players 1 to 4; the joystick provider fills them once a frame from the engine's pad
// axes (one fixed table: the touch script's pad controls, Classes/README.md), player by player in the order of the
// engine's joystick names. GamepadManager publishes each player's record through the game pad hub and
// raises what changed: connection, sticks and triggers away from rest (and their return), the d-pad
// as a vector and as directions, buttons Down, Held and Up. All of it idles while the category is off.
// Main thread.
#include "Libraries/AudioToolkit/Input/GamepadState.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace OstrevanAudio
{
using ScriptRuntime::Ref;
using PlayerHandler = System::Action<int32_t>;

class GamepadStateProvider : public Ostrevan::Singleton<GamepadStateProvider>
{
    SCRIPT_CLASS(GamepadStateProvider, Ostrevan::Singleton<GamepadStateProvider>)

public:
    // The number when it is 1 to 4, else 0.
    static int32_t ValidPlayer(int32_t player) { return player >= 1 && player <= 4 ? player : 0; }
    GamepadState GetState(int32_t player);
    GamepadState GetPreviousState(int32_t player);
    using Ostrevan::ExtendedBehaviour::SetState;
    void SetState(GamepadState state, int32_t player, bool freeze);
    void CopyCurrentToPrevious();
    virtual bool IsAvailable() { return false; }
    virtual void Update() { CopyCurrentToPrevious(); }

    SCRIPT_HIDDEN GamepadState current[4] = {};
    SCRIPT_HIDDEN GamepadState previous[4] = {};
    bool frozen = false;
};

class JoystickGamepadStateProvider final : public GamepadStateProvider
{
    SCRIPT_CLASS(JoystickGamepadStateProvider, GamepadStateProvider)

public:
    bool IsAvailable() override;
    void Update() override;

    int32_t maxPlayers = 1;
    Ref<System::Array<System::String>> joystickNames;

private:
    SCRIPT_HIDDEN static GamepadState ReadPad();
};

class GamepadManager final : public Ostrevan::Singleton<GamepadManager>
{
    SCRIPT_CLASS(GamepadManager, Ostrevan::Singleton<GamepadManager>)

public:
    Ref<System::Object> OnInitialize() override;
    void Update();

    bool AnyConnected() const;
    GamepadState GetState(int32_t player);
    GamepadState GetPreviousState(int32_t player);
    using Ostrevan::ExtendedBehaviour::SetState;
    void SetState(int32_t player, GamepadState state);
    // (-1, 0, 1) per axis; opposite directions cancel.
    static QuarnEngine::Vector2 DPadToVector(const GamepadState& state);

    int32_t providerKind = 0;
    Ref<PlayerHandler> Disconnected;
    Ref<PlayerHandler> Connected;
    Ref<GamepadStateProvider> provider;
    SCRIPT_HIDDEN bool connected[4] = {};

private:
    SCRIPT_HIDDEN static bool IsCategoryOn();
    SCRIPT_HIDDEN static void DispatchDPadDirections(int32_t player, QuarnEngine::Vector2 now, QuarnEngine::Vector2 before);
    SCRIPT_HIDDEN void UpdatePlayer(int32_t player);
};
} // namespace OstrevanAudio
