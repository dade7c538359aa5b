#pragma once
// The records the game-service manager and its back ends exchange: the result codes of every request,
// the game's achievement and leaderboard entries with their progress in flight, the progress a back end
// loads, and the features a back end offers. An entry's identifier is also its identifier on the
// service. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanTracking
{
using ScriptRuntime::Ref;

// The codes requests answer; a back end may answer others, which are passed on unchanged.
namespace GamersNetworkResult
{
constexpr int32_t kSuccess = 0;
constexpr int32_t kFailed = 1;
constexpr int32_t kNotAvailable = 3;
} // namespace GamersNetworkResult

// The achievement load of the manager.
namespace AchievementLoadStates
{
constexpr int32_t kNotRequested = 0;
constexpr int32_t kLoading = 1;
constexpr int32_t kLoaded = 2;
constexpr int32_t kFailed = 3;
} // namespace AchievementLoadStates

// One achievement of the game. Each progress value is a percentage, -1 when there is none.
class SCRIPT_ATTR(Serializable) GamersNetworkAchievement final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkAchievement, System::Object)

public:
    // The progress shown and compared with: pending, else in flight, else confirmed (the first of them
    // that is not negative; confirmed as it is when none is).
    float get_Progress() const;
    // In flight, else confirmed: what a queued value is compared with.
    float get_SentProgress() const;
    void Reset();

    Ref<System::String> id;
    float pending = -1.0f;
    float inFlight = -1.0f;
    float confirmed = -1.0f;
};

class SCRIPT_ATTR(Serializable) GamersNetworkLeaderboard final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkLeaderboard, System::Object)

public:
    Ref<System::String> id;
    int64_t pending = -1;
    int64_t inFlight = -1;
    int64_t confirmed = -1;
};

// One achievement's progress as a back end loaded it.
class AchievementProgress final : public System::Object
{
    SCRIPT_CLASS(AchievementProgress, System::Object)

public:
    Ref<System::String> platformId;
    float percent = 0.0f;
};

class GamersNetworkFeatures final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkFeatures, System::Object)

public:
    bool firstFlag = false;
    bool playerIdentity = false;
};
} // namespace OstrevanTracking
