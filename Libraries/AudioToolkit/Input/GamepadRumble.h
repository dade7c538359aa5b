#pragma once
// The game pad manager's rumble outputs (rumble kinds 1 and 2). No pad motor is reachable on this
// host, so each output keeps the last strengths it was given per player for whoever inspects it.
// Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace OstrevanAudio
{
class GamepadRumble : public Ostrevan::Singleton<GamepadRumble>
{
    SCRIPT_CLASS(GamepadRumble, Ostrevan::Singleton<GamepadRumble>)

public:
    // Player 1 to 4; the strengths as the manager holds them.
    virtual void SetVibration(int32_t player, float left, float right) = 0;
};

// Shared by both outputs: the strengths last sent, per player, and how many commands arrived.
class RecordingGamepadRumble : public GamepadRumble
{
    SCRIPT_CLASS(RecordingGamepadRumble, GamepadRumble)

public:
    void SetVibration(int32_t player, float left, float right) override;
    float GetLeft(int32_t player) const;
    float GetRight(int32_t player) const;

    int32_t commands = 0;
    SCRIPT_HIDDEN float left[4] = {};
    SCRIPT_HIDDEN float right[4] = {};
};

class PlatformGamepadRumbleA final : public RecordingGamepadRumble
{
    SCRIPT_CLASS(PlatformGamepadRumbleA, RecordingGamepadRumble)
};

class PlatformGamepadRumbleB final : public RecordingGamepadRumble
{
    SCRIPT_CLASS(PlatformGamepadRumbleB, RecordingGamepadRumble)
};
} // namespace OstrevanAudio
