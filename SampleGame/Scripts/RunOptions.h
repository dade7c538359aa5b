#pragma once
// The run options the shell hands the run driver, and the shell's touch entry, through natives of ours:
// the level file and the build script given on the command line (-level, -buildscript), the script's
// steps as the shell read them before the first frame (Classes/BuildScript.h), and one touch at a time
// into the shell's touch callback, as the device's view delivers them. The shell registers the natives
// before the script runtime starts (Classes/RunDriverNatives.cpp); RunNatives is the contract of both
// sides: each native's name and type. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace SampleGame
{
using ScriptRuntime::Ref;

namespace RunNatives
{
using StringQuery = System::String*();              // null when the option was not given
using StepCount = int32_t();
using StepValue = int32_t(int32_t step);             // kind, line or count; -1 outside the steps
using StepJoint = System::String*(int32_t step, int32_t end); // the end's joint name; null for a point
using StepPoint = float(int32_t step, int32_t end, int32_t axis); // the end's grid point, x (0) or y (1)
using Touch = void(int32_t phase, float x, float y); // screen pixels, origin at the bottom left

constexpr const char* kLevelPath = "SampleGame.RunOptions::get_LevelPath()";
constexpr const char* kBuildScriptPath = "SampleGame.RunOptions::get_BuildScriptPath()";
constexpr const char* kStepCount = "SampleGame.RunOptions::get_StepCount()";
constexpr const char* kStepKind = "SampleGame.RunOptions::GetStepKind(System.Int32)";
constexpr const char* kStepLine = "SampleGame.RunOptions::GetStepLine(System.Int32)";
constexpr const char* kStepNumber = "SampleGame.RunOptions::GetStepNumber(System.Int32)";
constexpr const char* kStepJoint = "SampleGame.RunOptions::GetStepJoint(System.Int32,System.Int32)";
constexpr const char* kStepPoint = "SampleGame.RunOptions::GetStepPoint(System.Int32,System.Int32,System.Int32)";
constexpr const char* kTouch = "SampleGame.RunOptions::Touch(System.Int32,System.Single,System.Single)";
} // namespace RunNatives

class RunOptions final : public System::Object
{
    SCRIPT_CLASS(RunOptions, System::Object)

public:
    static constexpr int32_t kDrag = 0;
    static constexpr int32_t kWait = 1;
    static constexpr int32_t kStart = 2;
    static constexpr int32_t kFrom = 0;
    static constexpr int32_t kTo = 1;
    // Touch phases, the platform's numbers.
    static constexpr int32_t kBegan = 0;
    static constexpr int32_t kMoved = 1;
    static constexpr int32_t kEnded = 3;

    static Ref<System::String> get_LevelPath();
    static Ref<System::String> get_BuildScriptPath();
    static int32_t get_StepCount();
    static int32_t GetStepKind(int32_t step);
    static int32_t GetStepLine(int32_t step);
    // A wait's frames, a start's steps.
    static int32_t GetStepNumber(int32_t step);
    static Ref<System::String> GetStepJoint(int32_t step, int32_t end);
    static float GetStepPoint(int32_t step, int32_t end, int32_t axis);
    static void Touch(int32_t phase, float x, float y);
};
} // namespace SampleGame
