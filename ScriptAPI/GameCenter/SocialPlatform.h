#pragma once
// The social platform as game code reaches it: the platform interface (ISocialService, here with the
// platform's two screens), the access point SocialAccess whose Active platform SocialPlatformSelector
// makes on first use (the platform game service, GameCenterPlatform) and keeps, and that platform. Its
// screens are natives of the platform game service; on this host they only record the request with the
// game-service plug-in stand-in. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::SocialPlatforms
{
using ScriptRuntime::Ref;

class ISocialService
{
    SCRIPT_INTERFACE(ISocialService)

public:
    // The platform's achievements screen.
    virtual void ShowAchievementsUI() = 0;
    // The platform's leaderboards screen.
    virtual void ShowLeaderboardUI() = 0;
};

class SocialPlatformSelector : public System::Object
{
    SCRIPT_CLASS(SocialPlatformSelector, System::Object)

public:
    // The same platform on every call.
    static Ref<ISocialService> get_Active();
};

class SocialAccess : public System::Object
{
    SCRIPT_CLASS(SocialAccess, System::Object)

public:
    static Ref<ISocialService> get_Active();
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};
} // namespace QuarnEngine::SocialPlatforms

namespace QuarnEngine::SocialPlatforms::GameCenter
{
class GameCenterPlatform final : public System::Object, public ISocialService
{
    SCRIPT_CLASS(GameCenterPlatform, System::Object)

public:
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
};
} // namespace QuarnEngine::SocialPlatforms::GameCenter
