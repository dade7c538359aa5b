#pragma once
// The records of FarseerWorld's ray casts: one hit (fixture or null, world point, surface normal, and
// the distance along the ray; the fraction of the segment while the cast runs), and the working state of
// a cast (its category mask and the closest hit it accepted).
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
struct FarseerRaycastHit
{
    SCRIPT_STRUCT(FarseerRaycastHit)
    ScriptRuntime::Ref<GamePhysics::Fixture> fixture;
    QuarnEngine::Vector2 point;
    QuarnEngine::Vector2 normal;
    float distance;
};

struct FarseerRaycaster
{
    SCRIPT_STRUCT(FarseerRaycaster)
    // 2147483647 (every bit but the sign bit) accepts every fixture, categories 0 included.
    int32_t layerMask;
    FarseerRaycastHit farseerRaycastHit;
};
} // namespace Brenvik
