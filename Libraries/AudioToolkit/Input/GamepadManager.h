#pragma once
// The game pad category of the input-state layer. A provider keeps a current and a previous
// GamepadState for players 1 to 4; the joystick provider fills them once a frame from the engine's pad
// axes (one fixed table: the touch script's pad controls, Classes/README.md), player by player in the order of the
// engine's joystick names. GamepadManager publishes each player's record through the game pad hub and
// raises what changed: connection, sticks and triggers away from rest (and their return), the d-pad
// as a vector and as directions, buttons Down, Held and Up; it sends each attached player's motor
// strengths to the rumble output every frame. All of it idles while the category is off.
// Main thread.
#include "Libraries/AudioToolkit/Input/GamepadRumble.h"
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
    // Every slot's current and previous record back to the default (frozen is kept), so what was
    // written before the provider initialised does not reach the manager as a pad.
    Ref<System::Object> OnInitialize() override;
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

// Inert providers of other pad back ends: never available, each frame only keeps the previous records.
class PlatformGamepadStateProviderA final : public GamepadStateProvider
{
    SCRIPT_CLASS(PlatformGamepadStateProviderA, GamepadStateProvider)
};

class PlatformGamepadStateProviderB final : public GamepadStateProvider
{
    SCRIPT_CLASS(PlatformGamepadStateProviderB, GamepadStateProvider)
};

class PlatformGamepadStateProviderC final : public GamepadStateProvider
{
    SCRIPT_CLASS(PlatformGamepadStateProviderC, GamepadStateProvider)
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
    // Player 1 to 4, category on: a strength of 0 or more replaces the kept one; negative or NaN keeps it.
    void SetVibration(int32_t player, float left, float right);
    float GetLeftMotor(int32_t player) const;
    float GetRightMotor(int32_t player) const;
    void StopAllVibration();
    // Raises every connected player's sticks, triggers and d-pad vector as they are now.
    void BroadcastState();
    // Every player's record at rest (connection kept), then one step at once.
    void ReleaseAll();
    // (-1, 0, 1) per axis; opposite directions cancel.
    static QuarnEngine::Vector2 DPadToVector(const GamepadState& state);

    int32_t providerKind = 0;
    // 1 and 2 choose a rumble output; any other value, none.
    int32_t rumbleKind = 0;
    // Development builds: player 1's pad drives player debugTargetPlayer + 1 (1 to 3, else player 1).
    bool debugRedirect = false;
    int32_t debugTargetPlayer = 0;
    Ref<PlayerHandler> Disconnected;
    Ref<PlayerHandler> Connected;
    Ref<GamepadStateProvider> provider;
    Ref<GamepadRumble> rumble;
    SCRIPT_HIDDEN float leftMotor[4] = {};
    SCRIPT_HIDDEN float rightMotor[4] = {};
    SCRIPT_HIDDEN bool connected[4] = {};

private:
    SCRIPT_HIDDEN static bool IsCategoryOn();
    SCRIPT_HIDDEN static void DispatchDPadDirections(int32_t player, QuarnEngine::Vector2 now, QuarnEngine::Vector2 before);
    // The last player this iteration handled (a redirect skips players up to its target).
    SCRIPT_HIDDEN int32_t UpdatePlayer(int32_t player);
    SCRIPT_HIDDEN void RaiseChanges(int32_t player, const GamepadState& cur, const GamepadState& prev);
    SCRIPT_HIDDEN int32_t RedirectTarget() const;
};
} // namespace OstrevanAudio
