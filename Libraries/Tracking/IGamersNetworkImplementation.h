#pragma once
// The contract between the game-service manager and its one back end: connecting (the back end keeps the
// manager and reports sign-in, loads and report results back to it), the signed-in query, the service's
// key and name, its features, the achievement load, the two screens, progress reports, disconnecting and
// a fresh sign-in check. Requests answer GamersNetworkResult codes. Main thread.
#include "Libraries/Tracking/GamersNetworkTypes.h"

namespace OstrevanTracking
{
class GamersNetwork;

class IGamersNetworkImplementation
{
    SCRIPT_INTERFACE(IGamersNetworkImplementation)

public:
    // 0: connected; the back end then reports to the manager.
    virtual int32_t Connect(Ref<GamersNetwork> manager) = 0;
    // Whether the platform has a signed-in player now.
    virtual bool IsSignedIn() = 0;
    virtual Ref<System::String> get_PlatformKey() = 0;
    virtual Ref<System::String> get_DisplayName() = 0;
    // A new record each call.
    virtual Ref<GamersNetworkFeatures> GetFeatures() = 0;
    // Starts a load; the manager hears the loaded list or the failure.
    virtual void LoadAchievements() = 0;
    virtual int32_t ShowAchievementsUI() = 0;
    // A null leaderboard shows all of them.
    virtual int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard> leaderboard) = 0;
    // The manager hears the result with the entry's identifier.
    virtual int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent) = 0;
    // No reports after it.
    virtual void Disconnect() = 0;
    // Checks the platform's sign-in again and reports a signed-in player.
    virtual int32_t RefreshSignIn() = 0;
};
} // namespace OstrevanTracking
