#pragma once
// Back ends for other game services, present in the layer but never chosen by the game on this
// platform. GamersNetworkPassiveImplementation hears its results through handler methods that a
// platform plug-in would call (none does here). GamersNetworkUnsupportedImplementation answers
// NotAvailable to every request. GamersNetworkMinimalImplementation connects and answers the base's
// defaults. Main thread.
#include "Libraries/Tracking/GamersNetworkBackends.h"

namespace OstrevanTracking
{
class GamersNetworkPassiveImplementation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkPassiveImplementation, GamersNetworkImplementation)

public:
    // Answers 0 and keeps neither the manager nor the callbacks, so the handlers only log.
    int32_t Connect(Ref<GamersNetwork>, Ref<GamersNetworkCallbacks>) override { return GamersNetworkResult::kSuccess; }
    bool IsSignedIn() override { return signedIn; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    int32_t ResetAchievements() override { return GamersNetworkResult::kSuccess; }
    int32_t ShowAchievementsUI() override { return GamersNetworkResult::kSuccess; }
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>) override { return GamersNetworkResult::kSuccess; }
    int32_t ReportProgress(Ref<GamersNetworkAchievement>, float) override { return GamersNetworkResult::kSuccess; }
    int32_t ReportScore(Ref<GamersNetworkLeaderboard>, int64_t) override { return GamersNetworkResult::kSuccess; }
    void Disconnect() override { callbacks = Ref<GamersNetworkCallbacks>(); }
    int32_t RefreshSignIn() override { return GamersNetworkResult::kSuccess; }
    void SignOut() { signedIn = false; }
    static Ref<System::String> NormalizeId(Ref<System::String> text);

    // The plug-in's handlers.
    void OnSignInResult(bool success);
    void OnScoreReported(Ref<System::String> platformId);
    void OnScoreReportFailed(Ref<System::String> platformId);
    void OnAchievementReportFailed(Ref<System::String> platformId, Ref<System::String> error);
    void OnStatusText(Ref<System::String> text);
    void OnWarningText(Ref<System::String> text);
    void OnErrorText(Ref<System::String> text);

    bool signedIn = false;
    // Not read on this platform.
    bool showSignInScreen = true;
    bool cacheReports = true;
};

class GamersNetworkUnsupportedImplementation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkUnsupportedImplementation, GamersNetworkImplementation)

public:
    int32_t Connect(Ref<GamersNetwork>, Ref<GamersNetworkCallbacks>) override { return GamersNetworkResult::kSuccess; }
    bool IsSignedIn() override { return false; }
    bool IsPlatformSupported() override { return true; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    Ref<GamersNetworkFeatures> GetFeatures() override;
    static Ref<System::String> NormalizeId(Ref<System::String> text);
};

class GamersNetworkMinimalImplementation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkMinimalImplementation, GamersNetworkImplementation)

public:
    int32_t Connect(Ref<GamersNetwork>, Ref<GamersNetworkCallbacks>) override { return GamersNetworkResult::kSuccess; }
    bool IsSignedIn() override { return true; }
    // One text for both.
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
};
} // namespace OstrevanTracking
