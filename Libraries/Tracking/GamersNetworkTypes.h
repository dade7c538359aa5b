#pragma once
// The records the game-service manager and its back ends exchange: the result codes of every request,
// the game's achievement and leaderboard entries with their progress in flight and their identifiers on
// each service, the progress a back end loads, the features a back end offers, the signed-in player's
// identity, and the callbacks record through which a back end reports to the manager. Main thread.
#include "Libraries/StandardScripts/Collections/ListMap.h"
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

using TextListMap = Ostrevan::ListMap<System::String, System::String>;

// An entry's identifier on each service, keyed by the back end's PlatformKey.
class SCRIPT_ATTR(Serializable) PlatformIdMap final : public TextListMap
{
    SCRIPT_CLASS(PlatformIdMap, TextListMap)

public:
    // The identifier under the key; null when the key is missing (nothing is added).
    Ref<System::String> Find(Ref<System::String> key);
};

// One achievement of the game. Each progress value is a percentage, -1 when there is none.
class SCRIPT_ATTR(Serializable) GamersNetworkAchievement final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkAchievement, System::Object)

public:
    void Ctor();
    // The progress shown and compared with: pending, else in flight, else confirmed (the first of them
    // that is not negative; confirmed as it is when none is).
    float get_Progress() const;
    // In flight, else confirmed: what a queued value is compared with.
    float get_SentProgress() const;
    void set_Confirmed(float value) { confirmed = value; }
    Ref<System::Object> get_Extra() { return extra; }
    void set_Extra(Ref<System::Object> value) { extra = value; }
    void Reset();

    Ref<System::String> id;
    Ref<PlatformIdMap> platformIds;
    float pending = -1.0f;
    float inFlight = -1.0f;
    float confirmed = -1.0f;
    Ref<System::Object> extra;
};

class SCRIPT_ATTR(Serializable) GamersNetworkLeaderboard final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkLeaderboard, System::Object)

public:
    void Ctor();

    Ref<System::String> id;
    Ref<PlatformIdMap> platformIds;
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
    Ref<System::Object> extra;
    float percent = 0.0f;
};

class GamersNetworkFeatures final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkFeatures, System::Object)

public:
    bool firstFlag = false;
    bool playerIdentity = false;
};

// The signed-in player as the service names them; both texts empty when nobody is signed in.
class GamersNetworkPlayerIdentity final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkPlayerIdentity, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> id, Ref<System::String> alias);

    Ref<System::String> playerId;
    Ref<System::String> playerAlias;
};

using GamersNetworkIdCallback = System::Action<System::String*>;
using AchievementsLoadedCallback = System::Action<System::Collections::Generic::List<AchievementProgress>*>;

// What a back end calls to report to the manager, each delegate bound to the manager that connected it;
// made anew on every connect, so an earlier back end's record reaches the manager it had.
class GamersNetworkCallbacks final : public System::Object
{
    SCRIPT_CLASS(GamersNetworkCallbacks, System::Object)

public:
    Ref<System::Action<>> signedIn;
    Ref<System::Action<>> signedOut;
    // The leaderboard's game id.
    Ref<GamersNetworkIdCallback> scoreReported;
    Ref<GamersNetworkIdCallback> scoreReportFailed;
    // The achievement's game id.
    Ref<GamersNetworkIdCallback> achievementReported;
    Ref<GamersNetworkIdCallback> achievementReportFailed;
    Ref<AchievementsLoadedCallback> achievementsLoaded;
    Ref<System::Action<>> achievementsLoadFailed;
};
} // namespace OstrevanTracking
