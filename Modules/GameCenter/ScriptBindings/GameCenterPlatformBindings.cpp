// The natives of the script class QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform that answer
// at once from the game-service plug-in stand-in: the local player's state, the sign-in and the
// platform's screens. The sign-in answers through the platform's named result method during the call.
// There is no screen to show on this host: each request is recorded with the stand-in. Main thread.
#include "Modules/GameCenter/Generated/GameCenterScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"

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

// Signed in already or by the stand-in: (1, null); refused with the settings' error: (0, the error); a
// player who declines without one gets no answer, as on the platform.
void Authenticate()
{
    using Scripting::QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy;
    if (!GameCenterPluginIsPlayerAuthenticated())
        GameCenterPluginAuthenticateLocalPlayer();
    if (GameCenterPluginIsPlayerAuthenticated())
    {
        GameCenterPlatformProxy::AuthenticateCallbackWrapper(1, nullptr);
        return;
    }
    const std::string& error = GetGameCenterPluginSettings().authenticationError;
    if (!error.empty())
        GameCenterPlatformProxy::AuthenticateCallbackWrapper(0, error.c_str());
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
