#include "Classes/PlayerRun.h"

#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Input/TimeManager.h"
#include "SampleGame/Scripts/RunHost.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace PlayerRunCpp
{
using namespace SampleGame::RunHostNatives;

PlayerRun s_Run;

// The option that has the run driver log the arrival zone's marker every frame (off: the run's output
// stays the README's).
constexpr const char* kTracePulseOption = "trace-pulse";

// The driver's one finger: the table keeps the id for the frame touch, as slot 0 would give it.
constexpr int32_t kDriverFinger = 0;

System::String* NewString(const std::string& text)
{
    return ScriptRuntime::NewStringFromUtf8(text.c_str(), text.size());
}

System::String* LevelPath()
{
    return s_Run.hasLevelPath ? NewString(s_Run.levelPath) : nullptr;
}

System::String* BuildScriptPath()
{
    return s_Run.hasBuildScript ? NewString(s_Run.buildScriptPath) : nullptr;
}

bool TracePulse()
{
    return s_Run.tracePulse;
}

// Screen pixels go into the touch table as they are; the touch's time is its frame's.
void RecordDriverTouch(int32_t phase, float x, float y)
{
    if (phase < 0 || phase > static_cast<int32_t>(TouchPhase::Canceled))
        return;
    double time = 0.0;
    if (const TimeManager* clock = GetTimeManagerIfExists())
        time = static_cast<double>(clock->GetFrameCount()) * clock->GetFixedDeltaTime();
    RecordTouch(kDriverFinger, static_cast<TouchPhase>(phase), TouchType::Direct, x, y, 1, time);
}

template <class Function> void Add(const char* name, Function* function)
{
    ScriptRuntime::RuntimeAddInternalCall(name, reinterpret_cast<const void*>(function));
}
} // namespace PlayerRunCpp

PlayerRun& GetPlayerRun()
{
    return PlayerRunCpp::s_Run;
}

void RegisterRunHostNatives()
{
    using namespace PlayerRunCpp;
    Add<PathQuery>(kLevelPath, &LevelPath);
    Add<PathQuery>(kBuildScriptPath, &BuildScriptPath);
    Add<FlagQuery>(kTracePulse, &TracePulse);
    Add<SampleGame::RunHostNatives::Touch>(kTouch, &RecordDriverTouch);
}

void ReadRunOptions()
{
    PlayerRun& run = GetPlayerRun();
    ClearRunOptions();
    run.hasLevelPath = HasARGV("level");
    if (run.hasLevelPath)
        run.levelPath = GetFirstValueForARGV("level").c_str();
    run.hasBuildScript = HasARGV("buildscript");
    if (run.hasBuildScript)
        run.buildScriptPath = GetFirstValueForARGV("buildscript").c_str();
    run.tracePulse = HasARGV(PlayerRunCpp::kTracePulseOption);
}

void ClearRunOptions()
{
    PlayerRun& run = GetPlayerRun();
    run.levelPath.clear();
    run.buildScriptPath.clear();
    run.hasLevelPath = false;
    run.hasBuildScript = false;
    run.tracePulse = false;
}
