#pragma once
// The contract between the game-service manager and its one back end, in slot order: connecting (the
// back end keeps the manager and the callbacks record and reports sign-in, loads and report results
// through the record), the signed-in query, the capability query (the manager does not read it), the
// service's key and name, its features, the player's identity, the achievement load and reset, the two
// screens, progress and score reports, disconnecting and a fresh sign-in check. Requests answer
// GamersNetworkResult codes. Main thread.
#include "Libraries/Tracking/GamersNetworkTypes.h"

namespace OstrevanTracking
{
class GamersNetwork;

class IGamersNetworkImplementation
{
    SCRIPT_INTERFACE(IGamersNetworkImplementation)

public:
    // 0: connected; the back end then reports through the callbacks.
    virtual int32_t Connect(Ref<GamersNetwork> manager, Ref<GamersNetworkCallbacks> callbacks) = 0;
    // Whether the platform has a signed-in player now; asked before queuing a report and before the
    // report loop starts.
    virtual bool IsSignedIn() = 0;
    virtual bool IsPlatformSupported() = 0;
    // Selects the identifier in each entry's platformIds.
    virtual Ref<System::String> get_PlatformKey() = 0;
    virtual Ref<System::String> get_DisplayName() = 0;
    // A new record each call.
    virtual Ref<GamersNetworkFeatures> GetFeatures() = 0;
    // Both texts empty when nobody is signed in.
    virtual Ref<GamersNetworkPlayerIdentity> GetPlayerIdentity() = 0;
    // Starts a load; the callbacks hear the loaded list or the failure.
    virtual void LoadAchievements() = 0;
    // 0: the manager clears its progress.
    virtual int32_t ResetAchievements() = 0;
    virtual int32_t ShowAchievementsUI() = 0;
    // A null leaderboard shows all of them.
    virtual int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard> leaderboard) = 0;
    // The callbacks hear the result with the entry's game id.
    virtual int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent) = 0;
    virtual int32_t ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score) = 0;
    // No reports after it; the back end may be dropped.
    virtual void Disconnect() = 0;
    // Checks the platform's sign-in again and reports a signed-in player; the manager ignores the answer.
    virtual int32_t RefreshSignIn() = 0;
};
} // namespace OstrevanTracking
