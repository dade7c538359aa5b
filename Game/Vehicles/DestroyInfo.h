#pragma once
// DestroyInfo: why and how a vehicle is destroyed: the reason, the world point of the cause, a velocity
// change to give the vehicle (zero for none) and the seconds of its fade-out.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
struct DestroyInfo
{
    SCRIPT_STRUCT(DestroyInfo)
    // The reason of an arrival: the one reason that is not counted as a loss.
    static constexpr int32_t kArrived = 8;
    // Consumed by an impact switch.
    static constexpr int32_t kConsumed = 9;
    // A vehicle passing a portal touched a portal of another pair.
    static constexpr int32_t kWrongPortal = 11;

    int32_t kind = 0;
    QuarnEngine::Vector2 point{};
    QuarnEngine::Vector2 impulse{};
    float duration = 0.0f;

    // The reason, with point and impulse (0, 0) and no duration.
    void Ctor(int32_t reason)
    {
        kind = reason;
        point = QuarnEngine::Vector2{};
        impulse = QuarnEngine::Vector2{};
        duration = 0.0f;
    }
    static DestroyInfo Of(int32_t reason)
    {
        DestroyInfo info;
        info.Ctor(reason);
        return info;
    }
};
} // namespace Brenvik
