#include "ScriptAPI/GameCenter/SocialPlatform.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::SocialPlatforms
{
namespace SocialPlatformCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_SocialPlatforms_GameCenter_GameCenterPlatform__Internal_ShowAchievementsUI>
    s_Internal_ShowAchievementsUI(
        "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()");
constinit InternalCall<QuarnEngine_SocialPlatforms_GameCenter_GameCenterPlatform__Internal_ShowLeaderboardUI>
    s_Internal_ShowLeaderboardUI(
        "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()");

Ref<ISocialService>& Active()
{
    static Ref<ISocialService> s_Active;
    return s_Active;
}
} // namespace SocialPlatformCpp

Ref<ISocialService> SocialPlatformSelector::get_Active()
{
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

void GameCenter::GameCenterPlatform::ShowAchievementsUI()
{
    SocialPlatformCpp::s_Internal_ShowAchievementsUI();
}

void GameCenter::GameCenterPlatform::ShowLeaderboardUI()
{
    SocialPlatformCpp::s_Internal_ShowLeaderboardUI();
}
} // namespace QuarnEngine::SocialPlatforms
