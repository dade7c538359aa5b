#pragma once
// VehicleEvent: what happened to a driving vehicle, handed to it to react to: a kind, two 2D vectors
// (a point and a direction where the kind has them) and a value. Plain value, any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
struct VehicleEvent
{
    SCRIPT_STRUCT(VehicleEvent)
    // The kinds the braking arrival zone sends.
    static constexpr int32_t kArrived = 3;
    static constexpr int32_t kArrivedMoving = 4;
    static constexpr int32_t kArrivedWaiting = 7;
    static constexpr int32_t kArrivedOther = 9;

    int32_t kind = 0;
    QuarnEngine::Vector2 first{};
    QuarnEngine::Vector2 second{};
    float value = 0.0f;

    // The kind, zero vectors, value 0.
    static VehicleEvent Of(int32_t kind_)
    {
        VehicleEvent made{};
        made.kind = kind_;
        return made;
    }
};
} // namespace Brenvik
