#pragma once
// The game-service back ends, components on the manager's object. GamersNetworkImplementation is their
// base: it keeps the manager Connect gave and answers NotAvailable to every request a back end does not
// offer. GamersNetworkSimulation signs the player in at once and confirms every report at once, with no
// achievement progress loaded. GameCenterImplementation is the platform's back end; no platform service
// exists on this host, so it stands for one: it records every request (requests), signs in when
// playerAuthenticated is set, and keeps the highest progress reported per achievement, which later loads
// deliver. Main thread.
#include "Libraries/Tracking/IGamersNetworkImplementation.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <map>
#include <string>
#include <vector>

namespace OstrevanTracking
{
class GamersNetworkImplementation : public QuarnEngine::MonoBehaviour, public IGamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkImplementation, QuarnEngine::MonoBehaviour)

public:
    // Connect, IsSignedIn and the two texts are each back end's own.
    Ref<GamersNetworkFeatures> GetFeatures() override;
    void LoadAchievements() override {}
    int32_t ShowAchievementsUI() override { return GamersNetworkResult::kNotAvailable; }
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>) override { return GamersNetworkResult::kNotAvailable; }
    int32_t ReportProgress(Ref<GamersNetworkAchievement>, float) override { return GamersNetworkResult::kNotAvailable; }
    void Disconnect() override {}
    int32_t RefreshSignIn() override { return GamersNetworkResult::kNotAvailable; }

    Ref<GamersNetwork> manager;
};

class GamersNetworkSimulation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkSimulation, GamersNetworkImplementation)

public:
    SCRIPT_HIDDEN static constexpr const char* kConnectText = "Game service simulation: connected, the player is signed in";

    // Signs in, then loads an empty progress list; answers 0.
    int32_t Connect(Ref<GamersNetwork> value) override;
    bool IsSignedIn() override { return true; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    int32_t ShowAchievementsUI() override { return GamersNetworkResult::kSuccess; }
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>) override { return GamersNetworkResult::kSuccess; }
    int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent) override;
    // Signs the player out.
    void Disconnect() override;
    int32_t RefreshSignIn() override { return GamersNetworkResult::kSuccess; }
};

class GameCenterImplementation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GameCenterImplementation, GamersNetworkImplementation)

public:
    int32_t Connect(Ref<GamersNetwork> value) override;
    bool IsSignedIn() override { return connected && playerAuthenticated; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    Ref<GamersNetworkFeatures> GetFeatures() override;
    void LoadAchievements() override;
    int32_t ShowAchievementsUI() override;
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard> leaderboard) override;
    int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent) override;
    void Disconnect() override;
    int32_t RefreshSignIn() override;

    // Whether the platform's player accepts the sign-in.
    bool playerAuthenticated = true;
    bool connected = false;
    // What was asked, in order: "authenticate", "load achievements", "show achievements",
    // "show leaderboards" or "show leaderboard <id>", "report <id> <percent>", "refresh sign-in",
    // "disconnect".
    SCRIPT_HIDDEN std::vector<std::string> requests;
    SCRIPT_HIDDEN std::map<std::string, float> storedProgress;
};
} // namespace OstrevanTracking
