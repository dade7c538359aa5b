#pragma once
// A signal a level object raises for its neighbours on the same object: it tells of a hit that reached the object.
// Whoever detects the hit calls Receive. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace Brenvik
{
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
