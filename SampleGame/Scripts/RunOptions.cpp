/*
 * Forwards each static RunOptions method to a native registered by the shell, through an
 * InternalCall whose type and name come from RunNatives. The call objects are function-local
 * statics, so one per method is shared by all calls and lives as long as the program. Arguments
 * pass through unchecked and results are not cached.
 */
#include "SampleGame/Scripts/RunOptions.h"

namespace SampleGame
{
Ref<System::String> RunOptions::get_LevelPath()
{
    // A null answer becomes a null Ref, so the caller has to test it before reading the text.
    static ScriptRuntime::InternalCall<RunNatives::StringQuery> s_Call(RunNatives::kLevelPath);
    return Ref<System::String>(s_Call());
}

Ref<System::String> RunOptions::get_BuildScriptPath()
{
    static ScriptRuntime::InternalCall<RunNatives::StringQuery> s_Call(RunNatives::kBuildScriptPath);
    return Ref<System::String>(s_Call());
}

int32_t RunOptions::get_StepCount()
{
    static ScriptRuntime::InternalCall<RunNatives::StepCount> s_Call(RunNatives::kStepCount);
    return s_Call();
}

int32_t RunOptions::GetStepKind(int32_t step)
{
    static ScriptRuntime::InternalCall<RunNatives::StepValue> s_Call(RunNatives::kStepKind);
    return s_Call(step);
}

int32_t RunOptions::GetStepLine(int32_t step)
{
    static ScriptRuntime::InternalCall<RunNatives::StepValue> s_Call(RunNatives::kStepLine);
    return s_Call(step);
}

int32_t RunOptions::GetStepNumber(int32_t step)
{
    static ScriptRuntime::InternalCall<RunNatives::StepValue> s_Call(RunNatives::kStepNumber);
    return s_Call(step);
}

Ref<System::String> RunOptions::GetStepJoint(int32_t step, int32_t end)
{
    // A null answer means this end is a grid point, to be read with GetStepPoint.
    static ScriptRuntime::InternalCall<RunNatives::StepJoint> s_Call(RunNatives::kStepJoint);
    return Ref<System::String>(s_Call(step, end));
}

float RunOptions::GetStepPoint(int32_t step, int32_t end, int32_t axis)
{
    static ScriptRuntime::InternalCall<RunNatives::StepPoint> s_Call(RunNatives::kStepPoint);
    return s_Call(step, end, axis);
}

void RunOptions::Touch(int32_t phase, float x, float y)
{
    static ScriptRuntime::InternalCall<RunNatives::Touch> s_Call(RunNatives::kTouch);
    s_Call(phase, x, y);
}
} // namespace SampleGame
