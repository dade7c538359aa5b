#pragma once
// One player's game pad in one frame, a plain value copied whole: connected flag, two sticks, two
// triggers, the d-pad's four directions and ten buttons known by position. The default record (all
// zero) is a player without a pad. Stick values compare exactly (no tolerance; NaN is never equal),
// so any movement at all counts as a change.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
struct StickValue
{
    SCRIPT_STRUCT(StickValue)

    float X;
    float Y;

    QuarnEngine::Vector2 ToVector2() const { return QuarnEngine::Vector2{X, Y}; }
    bool operator==(const StickValue& other) const { return X == other.X && Y == other.Y; }
    bool operator!=(const StickValue& other) const { return !(*this == other); }
    bool operator==(const QuarnEngine::Vector2& other) const { return X == other.x && Y == other.y; }
    bool operator!=(const QuarnEngine::Vector2& other) const { return !(*this == other); }
    // X times Y, truncated toward zero (saturating; NaN gives 0).
    int32_t GetHashCode() const;
};

struct GamepadSticks
{
    SCRIPT_STRUCT(GamepadSticks)

    StickValue Left;
    StickValue Right;
};

struct GamepadTriggers
{
    SCRIPT_STRUCT(GamepadTriggers)

    float Left;
    float Right;
};

struct GamepadDPad
{
    SCRIPT_STRUCT(GamepadDPad)

    bool Left;
    bool Right;
    bool Up;
    bool Down;
};

struct GamepadButtons
{
    SCRIPT_STRUCT(GamepadButtons)

    bool Button0;
    bool Button1;
    bool Button2;
    bool Button3;
    bool Button4;
    bool Button5;
    bool Button6;
    bool Button7;
    bool Button8;
    bool Button9;

    // Button n (0 to 9) by number.
    bool Get(int32_t n) const { return (&Button0)[n]; }
    void Set(int32_t n, bool held) { (&Button0)[n] = held; }
};

struct GamepadState
{
    SCRIPT_STRUCT(GamepadState)

    bool IsConnected;
    GamepadSticks Sticks;
    GamepadTriggers Triggers;
    GamepadDPad DPad;
    GamepadButtons Buttons;
};
} // namespace OstrevanAudio
