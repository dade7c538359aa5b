#pragma once
// The yield instructions a coroutine hands back to the engine's scheduler: the engine recognises them
// by class and reads WaitForSeconds' delay from its first field (offset 16). Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class YieldInstruction : public System::Object
{
    SCRIPT_CLASS(YieldInstruction, System::Object)
};

// Resumes the coroutine after the delay, in seconds of the frame clock, not before the next frame.
class WaitForSeconds final : public YieldInstruction
{
    SCRIPT_CLASS(WaitForSeconds, YieldInstruction)

public:
    void Ctor(float seconds)
    {
        YieldInstruction::Ctor();
        m_Seconds = seconds;
    }
    float m_Seconds = 0.0f;
};

// Resumes the coroutine in the next fixed step.
class WaitForFixedUpdate final : public YieldInstruction
{
    SCRIPT_CLASS(WaitForFixedUpdate, YieldInstruction)
};

// Resumes the coroutine at the end of the frame, after the frame's late updates.
class WaitForEndOfFrame final : public YieldInstruction
{
    SCRIPT_CLASS(WaitForEndOfFrame, YieldInstruction)
};
} // namespace QuarnEngine
