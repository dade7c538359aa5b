#pragma once
// Yield instructions that game code polls instead of the scheduler knowing them by class: they are
// enumerators, so the scheduler runs one as a nested coroutine and asks MoveNext once a frame; the
// yielding coroutine resumes in the frame the instruction first says it need not wait. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class PollingYieldInstruction : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(PollingYieldInstruction, System::Object)

public:
    // Nothing is yielded on the way: a polled wait only answers whether to go on waiting.
    ScriptRuntime::Ref<System::Object> GetCurrent() override { return nullptr; }
    bool MoveNext() override { return get_shouldWait(); }
    void Reset() override {}

    // True while the coroutine that yielded this must go on waiting.
    virtual bool get_shouldWait() = 0;
};

// Waits a duration of real time: unaffected by the time scale and by paused frames. The same instance
// may be yielded again; each yield waits the full duration from its first poll.
class WaitForRealtimeSeconds final : public PollingYieldInstruction
{
    SCRIPT_CLASS(WaitForRealtimeSeconds, PollingYieldInstruction)

public:
    void Ctor(float time);
    float get_duration() { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_shouldWait() override;

    float m_Duration = 0.0f;
    // Real time since start-up at which the wait ends; below 0 while no wait is under way.
    float m_WaitUntilTime = -1.0f;
};
} // namespace QuarnEngine
