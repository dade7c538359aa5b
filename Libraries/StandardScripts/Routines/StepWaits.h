#pragma once
// What a stepped routine (StepRoutine) may yield to wait: a number of steps, an amount of stepped time, or
// one event. While the current value is a wait that is not done, a step only updates the wait. They are
// yield instructions carrying no engine data; only StepRoutine updates them. Waits are single-use. Main
// thread.
#include "ScriptAPI/Core/YieldInstruction.h"

#include <cstdint>

namespace Ostrevan
{
class IStepWait
{
    SCRIPT_INTERFACE(IStepWait)

public:
    // Advances the wait by one step of delta seconds.
    virtual void Update(float delta) = 0;
    virtual bool get_IsDone() = 0;
};

// Done once fewer than two steps remain: the routine goes on at the frames-th step after the one that
// yielded it (at the next one for 1 or less); the delta is ignored.
class WaitFrames final : public QuarnEngine::YieldInstruction, public IStepWait
{
    SCRIPT_CLASS(WaitFrames, QuarnEngine::YieldInstruction)

public:
    void Ctor(int32_t frames);
    void Update(float delta) override { --remaining; }
    bool get_IsDone() override { return remaining < 2; }

    int32_t remaining = 0;
};

// Counts the deltas down; done at 0 or below, so the routine goes on at the step after the one that used
// the time up.
class WaitSeconds final : public QuarnEngine::YieldInstruction, public IStepWait
{
    SCRIPT_CLASS(WaitSeconds, QuarnEngine::YieldInstruction)

public:
    void Ctor(float seconds);
    void Update(float delta) override { remaining -= delta; }
    bool get_IsDone() override { return remaining <= 0.0f; }

    float remaining = 0.0f;
};

// Done once the callback field it joined was raised. It joins with a plain read-combine-write of the
// field, never leaves it, and stays done.
class WaitEvent final : public QuarnEngine::YieldInstruction, public IStepWait
{
    SCRIPT_CLASS(WaitEvent, QuarnEngine::YieldInstruction)

public:
    void Ctor(ScriptRuntime::Ref<System::Action<>>& callbackField);
    void Update(float delta) override {}
    bool get_IsDone() override { return fired; }

    bool fired = false;

private:
    void OnFired() { fired = true; }
};
} // namespace Ostrevan
