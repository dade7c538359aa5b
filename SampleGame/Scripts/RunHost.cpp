#include "SampleGame/Scripts/RunHost.h"

namespace SampleGame
{
Ref<System::String> RunHost::get_LevelPath()
{
    static ScriptRuntime::InternalCall<RunHostNatives::PathQuery> s_Call(RunHostNatives::kLevelPath);
    return Ref<System::String>(s_Call());
}

Ref<System::String> RunHost::get_BuildScriptPath()
{
    static ScriptRuntime::InternalCall<RunHostNatives::PathQuery> s_Call(RunHostNatives::kBuildScriptPath);
    return Ref<System::String>(s_Call());
}

bool RunHost::get_TracePulse()
{
    static ScriptRuntime::InternalCall<RunHostNatives::FlagQuery> s_Call(RunHostNatives::kTracePulse);
    return s_Call();
}

void RunHost::Touch(QuarnEngine::TouchPhase phase, QuarnEngine::Vector2 pixel)
{
    static ScriptRuntime::InternalCall<RunHostNatives::Touch> s_Call(RunHostNatives::kTouch);
    s_Call(static_cast<int32_t>(phase), pixel.x, pixel.y);
}
} // namespace SampleGame
