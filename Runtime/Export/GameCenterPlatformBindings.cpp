// The natives of the script class QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform that this
// build has: the platform's two screens. There is no screen to show on this host: each request is
// recorded with the game-service plug-in stand-in. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"

namespace GameCenterPlatformBindings
{
void Internal_ShowAchievementsUI()
{
    GameCenterPluginShowAchievements();
}

void Internal_ShowLeaderboardUI()
{
    GameCenterPluginShowLeaderboards();
}
} // namespace GameCenterPlatformBindings
