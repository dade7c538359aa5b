#pragma once
// A component that copies its sequence's current state name into a field every frame, so that it can be
// inspected; without a sequence the field reads "(no sequence)". Main thread.
#include "Libraries/StandardScripts/Sequences/StateSequence.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class StateSequenceView : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(StateSequenceView, QuarnEngine::MonoBehaviour)

public:
    void Update();

    ScriptRuntime::Ref<StateSequence> sequence;
    ScriptRuntime::Ref<System::String> currentStateName;
};
} // namespace Ostrevan
