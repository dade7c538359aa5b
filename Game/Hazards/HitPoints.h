#pragma once
// HitPoints: the damage an object can take. Add changes the points; the change that brings them to 0 or
// below raises Exhausted once, for the owner to destroy the object. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
class HitPoints final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HitPoints, QuarnEngine::MonoBehaviour)

public:
    // Whether this change exhausted the points.
    bool Add(int32_t delta)
    {
        const bool wasAlive = points > 0;
        points += delta;
        if (!wasAlive || points > 0)
            return false;
        if (Exhausted)
            Exhausted->Invoke();
        return true;
    }

    SCRIPT_EVENT(Exhausted, System::Action<>)
    int32_t points = 10;
};
} // namespace Brenvik
