#pragma once
// Signals level objects raise for their neighbours on the same object: ImpactReporter tells of an impact
// (its impulse and world point) and HitReceiver of a hit that reached the object. Whoever detects the
// impact or hit calls Report or Receive. Main thread.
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

class HitReceiver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HitReceiver, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_EVENT(Hit, System::Action<>)
    void Receive()
    {
        if (Hit)
            Hit->Invoke();
    }
};
} // namespace Brenvik
