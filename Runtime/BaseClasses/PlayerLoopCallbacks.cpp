/*
 * Holds the player loop's process-wide state, the slot table and the playing flag, and translates
 * between step indices, names and phases. The translations read constant arrays indexed by step or
 * phase, so they need no set-up call. Lookups by index check the range first and report a miss
 * with a sentinel value, while searches by phase or name scan the steps in order.
 */
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"

#include <cstring>

namespace PlayerLoopCallbacksCpp
{
PlayerLoopStepTable s_Table{};
bool s_WasPlayingAtFrameStart = false;

const char* const kPhaseNames[kPlayerLoopPhaseCount] = {
    "Initialization", "EarlyUpdate", "FixedUpdate", "PreUpdate", "Update", "PreLateUpdate", "PostLateUpdate"};

struct StepRecord
{
    PlayerLoopPhase phase;
    const char* name;
    const char* qualifiedName;
};

// Expands the same step list as the PlayerLoopStep enum, so an enum value indexes its own record.
// An entry (Update, Foo) becomes {kPlayerLoopUpdate, "Foo", "Update/Foo"}.
const StepRecord kSteps[kPlayerLoopStepCount] = {
#define QUARN_PLAYER_LOOP_STEP(phase, step) {kPlayerLoop##phase, #step, #phase "/" #step},
#include "Runtime/BaseClasses/PlayerLoopSteps.inl"
};

bool IsStep(int32_t step)
{
    return step >= 0 && step < kPlayerLoopStepCount;
}
} // namespace PlayerLoopCallbacksCpp

PlayerLoopStepTable& GetPlayerLoopStepTable()
{
    return PlayerLoopCallbacksCpp::s_Table;
}

bool WasPlayingAtFrameStart()
{
    return PlayerLoopCallbacksCpp::s_WasPlayingAtFrameStart;
}

void SetWasPlayingAtFrameStart(bool playing)
{
    PlayerLoopCallbacksCpp::s_WasPlayingAtFrameStart = playing;
}

PlayerLoopPhase GetPlayerLoopStepPhase(int32_t step)
{
    using namespace PlayerLoopCallbacksCpp;
    // An out-of-range step yields kPlayerLoopPhaseCount, which is no real phase.
    return IsStep(step) ? kSteps[step].phase : kPlayerLoopPhaseCount;
}

int32_t GetPlayerLoopPhaseFirstStep(PlayerLoopPhase phase)
{
    using namespace PlayerLoopCallbacksCpp;
    // This index and GetPlayerLoopPhaseStepCount describe a phase as a range only while the step
    // list keeps the steps of a phase together.
    for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
        if (kSteps[i].phase == phase)
            return i;
    return -1;
}

int32_t GetPlayerLoopPhaseStepCount(PlayerLoopPhase phase)
{
    using namespace PlayerLoopCallbacksCpp;
    int32_t count = 0;
    for (const StepRecord& step : kSteps)
        count += step.phase == phase ? 1 : 0;
    return count;
}

const char* GetPlayerLoopPhaseName(int32_t phase)
{
    using namespace PlayerLoopCallbacksCpp;
    return phase >= 0 && phase < kPlayerLoopPhaseCount ? kPhaseNames[phase] : nullptr;
}

const char* GetPlayerLoopStepName(int32_t step)
{
    using namespace PlayerLoopCallbacksCpp;
    return IsStep(step) ? kSteps[step].name : nullptr;
}

const char* GetPlayerLoopStepQualifiedName(int32_t step)
{
    using namespace PlayerLoopCallbacksCpp;
    return IsStep(step) ? kSteps[step].qualifiedName : nullptr;
}

int32_t FindPlayerLoopStep(const char* qualifiedName)
{
    using namespace PlayerLoopCallbacksCpp;
    if (qualifiedName == nullptr)
        return -1;
    // The match is exact and case-sensitive and needs the phase part, because a bare step name can
    // occur in two phases.
    for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
        if (strcmp(kSteps[i].qualifiedName, qualifiedName) == 0)
            return i;
    return -1;
}

void FillPlayerLoopStepTypes()
{
    // The core script class table has no player-loop step classes: every type reads null, which
    // the loop treats as "no type" (nothing dispatches on the types).
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (ScriptingTypePtr& type : table.stepTypes)
        type = nullptr;
    for (ScriptingTypePtr& type : table.phaseTypes)
        type = nullptr;
}
