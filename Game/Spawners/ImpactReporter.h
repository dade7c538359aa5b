#pragma once
// A signal a level object raises for its neighbours on the same object: it tells of an impact (its impulse and world
// point). Whoever detects the impact calls Report. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace Brenvik
{
using ImpactCallback = System::Action<float, float, float>; // (impulse, x, y)

class ImpactReporter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ImpactReporter, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_EVENT(Impact, ImpactCallback)
    void Report(float impulse, float x, float y)
    {
        if (Impact)
            Impact->Invoke(impulse, x, y);
    }
};
} // namespace Brenvik
