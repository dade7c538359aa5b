// The social platform's access point and the platform's screens: one platform made on first use, and
// each screen request of a signed-in player recorded with the game-service plug-in stand-in.
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"

#include <gtest/gtest.h>

namespace SocialPlatformTests
{
class Environment : public testing::Environment
{
public:
    // A fatal failure here makes googletest skip the tests, so none runs without the registered
    // script classes.
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterGameCenterModuleScripts})); }
};
// Initialised before main, so the environment is in place when the tests start; googletest owns
// the object and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

using QuarnEngine::SocialPlatforms::SocialAccess;

TEST(SocialAccess, GivesOnePlatformWhoseScreensAreRecordedWithThePlugIn)
{
    ResetGameCenterPluginSettings();
    GameCenterPluginSettings settings;
    settings.playerId = "G:1";
    settings.storeFile = testing::TempDir() + "SocialPlatformTestsStore.json";
    SetGameCenterPluginSettings(settings);
    GameCenterPluginAuthenticateLocalPlayer();
    // Clearing comes after sign-in because the list at the end is compared whole: an earlier
    // request would make it fail.
    ClearGameCenterPluginRequests();
    ScriptRuntime::Ref<QuarnEngine::SocialPlatforms::ISocialService> active = SocialAccess::get_Active();
    ASSERT_TRUE(active);
    EXPECT_EQ(SocialAccess::get_Active().Get(), active.Get()) << "the same platform on every call";
    EXPECT_NE(dynamic_cast<QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform*>(active.Get()), nullptr);

    // Two requests go through the static access point and the third through the interface, and
    // they must land in one list in call order. The repeated achievements entry shows that a
    // second request is recorded again.
    SocialAccess::ShowAchievementsUI();
    SocialAccess::ShowLeaderboardUI();
    active->ShowAchievementsUI();
    EXPECT_EQ(GetGameCenterPluginRequests(),
              (std::vector<std::string>{"show achievements", "show leaderboards", "show achievements"}));
    ResetGameCenterPluginSettings();
}
} // namespace SocialPlatformTests
