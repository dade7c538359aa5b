#pragma once
// Script classes of the player's own test scenes (image "PlayerTests.dll"): a component that owns a
// playable graph the director manager made, with one counting script playable behind a script output,
// played in game time from the component's Awake and destroyed with it. The module is generated from
// this header (Tests/Generated/PlayerTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"
#include "ScriptAPI/Core/Playables/PlayableGraph.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace PlayerTestScripts
{
class FrameCountingBehaviour : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(FrameCountingBehaviour, QuarnEngine::Playables::PlayableBehaviour)

public:
    void PrepareFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData) override
    {
        ++m_Prepared;
    }
    void ProcessFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData,
                      ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Processed;
    }
    int32_t m_Prepared = 0;
    int32_t m_Processed = 0;
};

class GraphOwningComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GraphOwningComponent, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN const ScriptRuntime::Ref<FrameCountingBehaviour>& Counter() const { return m_Counter; }
    // The playable's local time.
    SCRIPT_HIDDEN double LocalTime() const { return m_Playable.GetTime(); }

private:
    void Awake();
    void OnDestroy();

    QuarnEngine::Playables::PlayableGraph m_Graph;
    QuarnEngine::Playables::PlayableHandle m_Playable;
    ScriptRuntime::Ref<FrameCountingBehaviour> m_Counter;
};

void RegisterPlayerTestScripts();
} // namespace PlayerTestScripts
