// The natives of the script classes QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform and
// GcLeaderboard over the platform layer's game service: each starts one request of the layer and returns
// at once; results reach the script side's named result methods, some during the call, the rest queued
// and delivered one a frame. Callback objects are held by the layer until their result is delivered.
// Main thread.
#include "PlatformDependent/PlatformGameCenter/GameCenterAchievements.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterLocalUser.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/GameCenterPlugin/GameKitSurface.h"

#include <string>

namespace GameCenterPlatformBindingsCpp
{
// Copies the script string into native memory, so the requests below do not depend on the script
// object. The temporary core string lives until the end of the return expression, long enough for
// the copy. The copy goes through a C string and so ends at the first null character.
std::string TextOf(ScriptingStringPtr text)
{
    return std::string(ScriptingStringToCoreString(text).c_str());
}
} // namespace GameCenterPlatformBindingsCpp

namespace GameCenterPlatformBindings
{
using GameCenterPlatformBindingsCpp::TextOf;

void Authenticate()
{
    GameCenterLocalUser::Get().Authenticate();
}

bool GetAuthenticated()
{
    return GameCenterLocalUser::Get().IsAuthenticated();
}

ScriptingStringPtr Internal_UserName()
{
    // Builds a new script string on each call, so the script side cannot rely on getting the same
    // object twice.
    return ScriptingStringNew(GameCenterLocalUser::Get().GetUserName().c_str());
}

ScriptingStringPtr Internal_UserID()
{
    return ScriptingStringNew(GameCenterLocalUser::Get().GetUserID().c_str());
}

bool GetIsUnderage()
{
    return GameCenterLocalUser::Get().IsUnderage();
}

ScriptingObjectPtr GetUserImage()
{
    return GameCenterLocalUser::Get().GetUserImage();
}

void LoadFriends(ScriptingObjectPtr callback)
{
    // The returned user is not needed. The access is made for its own sake, ahead of the request,
    // and the other natives that call free functions of the layer mostly follow the same order.
    GameCenterLocalUser::Get();
    LoadGameCenterFriends(callback);
}

void Internal_LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback)
{
    // The script array is turned into platform strings first, and the request is started with the
    // converted list.
    LoadGameCenterUsers(MakePlatformStringArray(userIDs), callback);
}

void InternalLoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    GameCenterLocalUser::Get();
    LoadGameCenterAchievementDescriptions(callback);
}

void InternalLoadAchievements(ScriptingObjectPtr callback)
{
    GameCenterLocalUser::Get();
    LoadGameCenterAchievements(callback);
}

void InternalReportProgress(ScriptingStringPtr identifier, double progress, ScriptingObjectPtr callback)
{
    GameCenterLocalUser::Get();
    // The progress value is passed on as it comes, with no clamping or scaling here; its range is
    // a matter between the script and the layer.
    ReportGameCenterProgress(TextOf(identifier), progress, callback);
}

void InternalReportScore(int64_t score, ScriptingStringPtr leaderboard, ScriptingObjectPtr callback)
{
    GameCenterLocalUser::Get();
    ReportGameCenterScore(score, TextOf(leaderboard), callback);
}

void InternalLoadScores(ScriptingStringPtr leaderboard, ScriptingObjectPtr callback)
{
    GameCenterLocalUser::Get();
    // Asks the layer for the top score request, although the native's name speaks of scores in
    // general. Ranges and player scopes go through GcLeaderboard_LoadScores instead.
    LoadGameCenterTopScore(TextOf(leaderboard), callback);
}

void Internal_ShowAchievementsUI()
{
    GameCenterLocalUser::Get();
    ShowGameCenterAchievementsView();
}

void Internal_ShowLeaderboardUI()
{
    GameCenterLocalUser::Get();
    // Shares the layer's view function with ShowSpecificLeaderboardUI; this entry fixes the time
    // scope to all time.
    ShowGameCenterLeaderboardView(std::string(), GameKit::kTimeScopeAllTime);
}

void ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboard, int32_t timeScope)
{
    GameCenterLocalUser::Get();
    // The scope number is handed on unchanged, so the script's values have to be the ones the
    // layer uses.
    ShowGameCenterLeaderboardView(TextOf(leaderboard), timeScope);
}

void ResetAllAchievements()
{
    GameCenterLocalUser::Get();
    // Takes no callback, so the script gets no answer through this call about how the reset went.
    ResetGameCenterAchievements();
}

void ShowDefaultAchievementBanner(bool value)
{
    GameCenterLocalUser::Get();
    SetGameCenterAchievementBanner(value);
}
} // namespace GameCenterPlatformBindings

namespace GcLeaderboardBindings
{
// The returned number identifies the query. The script object has to keep it, because
// GcLeaderboard_Loading and GcLeaderboard_Dispose find the query by nothing else.
intptr_t GcLeaderboard_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr identifier, int32_t rangeStart,
                                  int32_t rangeLength, ScriptingArrayPtr userIDs, int32_t playerScope,
                                  int32_t timeScope, ScriptingObjectPtr callback)
{
    GameCenterLocalUser::Get();
    return StartGameCenterLeaderboardQuery(self, GameCenterPlatformBindingsCpp::TextOf(identifier), rangeStart,
                                           rangeLength, userIDs, playerScope, timeScope, callback);
}

bool GcLeaderboard_Loading(intptr_t query)
{
    GameCenterLocalUser::Get();
    // Lets the script poll for the end of a query, in addition to the callback given at its start.
    return IsGameCenterLeaderboardLoading(query);
}

void GcLeaderboard_Dispose(intptr_t query)
{
    GameCenterLocalUser::Get();
    // Ends the life of the query number: after this the script should not pass it to either native
    // again.
    DisposeGameCenterLeaderboardQuery(query);
}
} // namespace GcLeaderboardBindings
