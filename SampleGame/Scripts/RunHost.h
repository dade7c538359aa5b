#pragma once
// RunHost: what the run driver needs of the program that runs it, through natives of ours: the level
// file and the build script the command line names (-level, -buildscript), whether the run traces the
// arrival zone's marker frame by frame (-trace-pulse), and one finger on the screen
// in screen pixels (origin at the bottom left, the unit of Input.touches and the gesture kit), which the
// host puts into the touch table as it is. The shell registers the natives before the script runtime
// starts (Classes/PlayerRun.cpp); RunHostNatives is the contract of both sides: each native's name and
// type. Main thread.
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace SampleGame
{
using ScriptRuntime::Ref;

namespace RunHostNatives
{
using PathQuery = System::String*();                 // null when the option was not given
using FlagQuery = bool();                            // whether the option was given
using Touch = void(int32_t phase, float x, float y); // a TouchPhase; screen pixels

constexpr const char* kLevelPath = "SampleGame.RunHost::get_LevelPath()";
constexpr const char* kBuildScriptPath = "SampleGame.RunHost::get_BuildScriptPath()";
constexpr const char* kTracePulse = "SampleGame.RunHost::get_TracePulse()";
constexpr const char* kTouch = "SampleGame.RunHost::Touch(System.Int32,System.Single,System.Single)";
} // namespace RunHostNatives

class RunHost final : public System::Object
{
    SCRIPT_CLASS(RunHost, System::Object)

public:
    static Ref<System::String> get_LevelPath();
    static Ref<System::String> get_BuildScriptPath();
    static bool get_TracePulse();
    static void Touch(QuarnEngine::TouchPhase phase, QuarnEngine::Vector2 pixel);
};
} // namespace SampleGame
