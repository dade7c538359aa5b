// The natives of the script class QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform that answer
// at once from the game-service plug-in stand-in: the local player's state and the platform's screens.
// There is no screen to show on this host: each request is recorded with the stand-in. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"

namespace GameCenterPlatformBindings
{
bool GetAuthenticated()
{
    return GameCenterPluginIsPlayerAuthenticated();
}

// The stand-in's players are never flagged underage.
bool GetIsUnderage()
{
    return false;
}

ScriptingStringPtr Internal_UserID()
{
    return ScriptingStringNew(GameCenterPluginPlayerId().c_str());
}

ScriptingStringPtr Internal_UserName()
{
    return ScriptingStringNew(GameCenterPluginPlayerAlias().c_str());
}

// The stand-in keeps no photos.
ScriptingObjectPtr GetUserImage()
{
    return nullptr;
}

void Internal_ShowAchievementsUI()
{
    GameCenterPluginShowAchievements();
}

void Internal_ShowLeaderboardUI()
{
    GameCenterPluginShowLeaderboards();
}

// The stand-in has one leaderboards screen, whatever board and period it opens at.
void ShowSpecificLeaderboardUI(ScriptingStringPtr, int32_t)
{
    GameCenterPluginShowLeaderboards();
}
} // namespace GameCenterPlatformBindings
