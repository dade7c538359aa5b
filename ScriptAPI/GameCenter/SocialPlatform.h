#pragma once
// The social platform as game code reaches it: the platform interface ISocialService, the access point
// SocialAccess whose Active platform SocialPlatformSelector makes on first use (the platform game
// service, GameCenterPlatform.h) and keeps. Main thread.
#include "ScriptAPI/GameCenter/SocialObjects.h"

namespace QuarnEngine::SocialPlatforms
{
using ScriptRuntime::Ref;

class ISocialService
{
    SCRIPT_INTERFACE(ISocialService)

public:
    using BoolCallback = System::Action<bool>;
    using AuthenticateCallback = System::Action<bool, Ref<System::String>>;
    using DescriptionsCallback = System::Action<Ref<System::Array<SocialAchievementDescription>>>;
    using AchievementsCallback = System::Action<Ref<System::Array<SocialAchievement>>>;
    using ScoresCallback = System::Action<Ref<System::Array<SocialScore>>>;
    using ProfilesCallback = System::Action<Ref<System::Array<SocialUserProfile>>>;

    // The local-user arguments are not used: a platform acts for its own local player.
    virtual void Authenticate(Ref<ISocialLocalUser> user, Ref<BoolCallback> callback) = 0;
    virtual void Authenticate(Ref<ISocialLocalUser> user, Ref<AuthenticateCallback> callback) = 0;
    virtual Ref<SocialLocalUser> get_localUser() = 0;
    virtual void LoadFriends(Ref<ISocialLocalUser> user, Ref<BoolCallback> callback) = 0;
    virtual void LoadAchievementDescriptions(Ref<DescriptionsCallback> callback) = 0;
    virtual void ReportProgress(Ref<System::String> id, double progress, Ref<BoolCallback> callback) = 0;
    virtual void LoadAchievements(Ref<AchievementsCallback> callback) = 0;
    virtual void ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback) = 0;
    virtual void LoadScores(Ref<System::String> category, Ref<ScoresCallback> callback) = 0;
    virtual void LoadScores(Ref<ISocialLeaderboard> board, Ref<BoolCallback> callback) = 0;
    virtual bool IsLoading(Ref<ISocialLeaderboard> board) = 0;
    // The platform's achievements screen.
    virtual void ShowAchievementsUI() = 0;
    // The platform's leaderboards screen.
    virtual void ShowLeaderboardUI() = 0;
    virtual void LoadUsers(Ref<System::Array<System::String>> userIDs, Ref<ProfilesCallback> callback) = 0;
    virtual Ref<ISocialLeaderboard> CreateLeaderboard() = 0;
    virtual Ref<SocialAchievement> CreateAchievement() = 0;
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
