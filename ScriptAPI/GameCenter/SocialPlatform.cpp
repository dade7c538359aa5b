/*
 * Keeps one platform object for the whole process and routes the static entry points to it;
 * whichever call comes first creates it.
 */
#include "ScriptAPI/GameCenter/SocialPlatform.h"

#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

namespace QuarnEngine::SocialPlatforms
{
namespace SocialPlatformCpp
{
Ref<ISocialService>& Active()
{
    static Ref<ISocialService> s_Active;
    return s_Active;
}
} // namespace SocialPlatformCpp

Ref<ISocialService> SocialPlatformSelector::get_Active()
{
    // Bound by reference so that the assignment below reaches the static; with a copy, each call
    // would make another platform.
    Ref<ISocialService>& active = SocialPlatformCpp::Active();
    if (!active)
        active = ScriptRuntime::New<GameCenter::GameCenterPlatform>();
    return active;
}

Ref<ISocialService> SocialAccess::get_Active()
{
    return SocialPlatformSelector::get_Active();
}

void SocialAccess::ShowAchievementsUI()
{
    get_Active()->ShowAchievementsUI();
}

void SocialAccess::ShowLeaderboardUI()
{
    get_Active()->ShowLeaderboardUI();
}
} // namespace QuarnEngine::SocialPlatforms
