/*
 * Keeps the command line's level path and build steps in namespace-level state and answers script
 * code from it. ReadRunOptions fills that state, and the step natives look a step up by its index
 * through StepAt and EndOf, giving -1, null or 0 when there is no such step. DeliverTouch works
 * the other way, turning a script's screen position into a touch for the shell's callback.
 * RegisterRunDriverNatives binds the functions to their names. Nothing here takes a lock, so
 * reading, clearing and the natives must stay on one thread.
 */
#include "Classes/RunDriverNatives.h"

#include "PlatformDependent/iPhonePlayer/Input/ScriptedInputDelivery.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Bootstrap/Argv.h"
#include "SampleGame/Scripts/RunOptions.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <cstdio>
#include <string>

namespace RunDriverNativesCpp
{
using namespace SampleGame::RunNatives;

std::string s_LevelPath;
std::string s_BuildScriptPath;
// Kept apart from the path, so an option given with an empty value still differs from one not
// given: LevelPath answers an empty string for the first and null for the second.
bool s_HasLevelPath = false;
bool s_HasBuildScript = false;
// StepAt and EndOf point into this vector, so their results hold only until the next load or
// clear.
std::vector<BuildStep> s_Steps;
// The driver's one finger: where it was at its last event.
float s_LastX = 0.0f;
// Both are in view points, after the conversion, so they can serve as the next touch's previous
// position unchanged.
float s_LastY = 0.0f;

System::String* NewString(const std::string& text)
{
    return ScriptRuntime::NewStringFromUtf8(text.c_str(), text.size());
}

const BuildStep* StepAt(int32_t step)
{
    // With five steps, 0 to 4 give a pointer while -1 and 5 give null.
    return step >= 0 && static_cast<size_t>(step) < s_Steps.size() ? &s_Steps[static_cast<size_t>(step)] : nullptr;
}

const BuildStepEnd* EndOf(int32_t step, int32_t end)
{
    const BuildStep* found = StepAt(step);
    if (found == nullptr || found->kind != BuildStepKind::Drag)
        return nullptr;
    return end == 0 ? &found->from : end == 1 ? &found->to : nullptr;
}

System::String* LevelPath()
{
    return s_HasLevelPath ? NewString(s_LevelPath) : nullptr;
}

System::String* BuildScriptPath()
{
    return s_HasBuildScript ? NewString(s_BuildScriptPath) : nullptr;
}

int32_t StepCountOfScript()
{
    return static_cast<int32_t>(s_Steps.size());
}

int32_t KindOf(int32_t step)
{
    const BuildStep* found = StepAt(step);
    return found != nullptr ? static_cast<int32_t>(found->kind) : -1;
}

int32_t LineOf(int32_t step)
{
    const BuildStep* found = StepAt(step);
    return found != nullptr ? found->line : -1;
}

int32_t NumberOf(int32_t step)
{
    const BuildStep* found = StepAt(step);
    return found != nullptr ? found->count : -1;
}

System::String* JointOf(int32_t step, int32_t end)
{
    const BuildStepEnd* found = EndOf(step, end);
    // Null also stands for an end given as a grid point, whose name is empty; PointOf has its
    // coordinates.
    return found != nullptr && !found->name.empty() ? NewString(found->name) : nullptr;
}

float PointOf(int32_t step, int32_t end, int32_t axis)
{
    const BuildStepEnd* found = EndOf(step, end);
    // 0 is a valid coordinate too, so the result alone does not tell that the end is missing.
    if (found == nullptr)
        return 0.0f;
    return axis == 0 ? found->x : found->y;
}

// Screen pixels (origin at the bottom left) become the view's points (origin at the top left), as the
// device's view reports a finger; the touch's time is its frame's.
void DeliverTouch(int32_t phase, float x, float y)
{
    // Checked before the cast, and before the last position is overwritten.
    if (phase < 0 || phase > static_cast<int32_t>(TouchPhase::Canceled))
        return;
    const DeviceProfile& device = GetDeviceProfile();
    PlatformTouch touch;
    // One fixed identity ties the events of a drag together as one finger.
    touch.identity = 1;
    touch.phase = static_cast<TouchPhase>(phase);
    touch.locationX = x / device.screenScale;
    // With a scale of 2 and a height of 667 points, pixel row 100 is 50 points up and so 617
    // points down.
    touch.locationY = static_cast<float>(device.screenHeightPoints) - y / device.screenScale;
    const bool began = touch.phase == TouchPhase::Began;
    // A new touch has not moved yet; taking the last position would make it jump from where the
    // previous drag ended.
    touch.previousX = began ? touch.locationX : s_LastX;
    touch.previousY = began ? touch.locationY : s_LastY;
    s_LastX = touch.locationX;
    s_LastY = touch.locationY;
    // Frame 120 at a step of 0.02 gives 2.4 seconds; touches delivered in the same frame share one
    // time.
    if (const TimeManager* time = GetTimeManagerIfExists())
        touch.timestamp = static_cast<double>(time->GetFrameCount()) * time->GetFixedDeltaTime();
    GetScriptedInputDeliveries().touches(&touch, 1, &touch, 1);
}

// Naming the signature type in each call lets the compiler check the function against it before
// the cast drops its type.
template <class Function> void Add(const char* name, Function* function)
{
    ScriptRuntime::RuntimeAddInternalCall(name, reinterpret_cast<const void*>(function));
}
} // namespace RunDriverNativesCpp

void RegisterRunDriverNatives()
{
    using namespace RunDriverNativesCpp;
    Add<StringQuery>(kLevelPath, &LevelPath);
    Add<StringQuery>(kBuildScriptPath, &BuildScriptPath);
    Add<StepCount>(kStepCount, &StepCountOfScript);
    Add<StepValue>(kStepKind, &KindOf);
    Add<StepValue>(kStepLine, &LineOf);
    Add<StepValue>(kStepNumber, &NumberOf);
    Add<StepJoint>(kStepJoint, &JointOf);
    Add<StepPoint>(kStepPoint, &PointOf);
    Add<SampleGame::RunNatives::Touch>(kTouch, &DeliverTouch);
}

bool ReadRunOptions()
{
    using namespace RunDriverNativesCpp;
    // Steps and paths of an earlier read must not survive into this one, even when the new script
    // is refused.
    ClearRunOptions();
    s_HasLevelPath = HasARGV("level");
    if (s_HasLevelPath)
        s_LevelPath = GetFirstValueForARGV("level").c_str();
    s_HasBuildScript = HasARGV("buildscript");
    if (!s_HasBuildScript)
        return true;
    s_BuildScriptPath = GetFirstValueForARGV("buildscript").c_str();
    if (!LoadBuildScript(s_BuildScriptPath.c_str(), s_Steps))
        return false;
    printf("Build script: %s, %zu steps\n", s_BuildScriptPath.c_str(), s_Steps.size());
    return true;
}

const std::vector<BuildStep>& GetRunBuildSteps()
{
    // A reference to the live vector: a later ReadRunOptions or ClearRunOptions changes what the
    // caller sees.
    return RunDriverNativesCpp::s_Steps;
}

void ClearRunOptions()
{
    using namespace RunDriverNativesCpp;
    s_LevelPath.clear();
    s_BuildScriptPath.clear();
    s_HasLevelPath = false;
    s_HasBuildScript = false;
    s_Steps.clear();
}
