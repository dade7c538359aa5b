#pragma once
// The platform game service from scripts: GameCenterPlatform implements the social platform over the
// engine's game-service natives, GcLeaderboard pairs one social leaderboard with one native score
// loader, and the four records are what the native layer fills to hand results over. The natives start
// a platform request and return at once; results come back as the named static methods below (and the
// named GcLeaderboard members), which the native layer finds by name, so their names are fixed. A
// guarded operation answers through its fallback at once, without a native call, while the local player
// is not signed in. All state is class-level, shared by every instance. Main thread.
#include "ScriptAPI/GameCenter/SocialPlatform.h"

#include <cstdint>

namespace QuarnEngine::SocialPlatforms::GameCenter
{
using ScriptRuntime::Ref;

struct GcUserProfileData
{
    SCRIPT_STRUCT(GcUserProfileData)
    Ref<System::String> userName;
    Ref<System::String> userID;
    int32_t isFriend = 0;
    Ref<QuarnEngine::Texture2D> image;

    Ref<SocialUserProfile> ToUserProfile() const;
    // Logs one line and stores nothing at an index outside the array; a null array raises
    // NullReferenceException.
    void AddToArray(Ref<System::Array<SocialUserProfile>>& array, int32_t index) const;
};

struct GcAchievementDescriptionData
{
    SCRIPT_STRUCT(GcAchievementDescriptionData)
    Ref<System::String> m_Identifier;
    Ref<System::String> m_Title;
    Ref<QuarnEngine::Texture2D> m_Image;
    Ref<System::String> m_AchievedDescription;
    Ref<System::String> m_UnachievedDescription;
    int32_t m_Hidden = 0;
    int32_t m_Points = 0;

    Ref<SocialAchievementDescription> ToAchievementDescription() const;
};

struct GcAchievementData
{
    SCRIPT_STRUCT(GcAchievementData)
    Ref<System::String> m_Identifier;
    double m_PercentCompleted = 0.0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    // Seconds since 1970-01-01 00:00:00.
    int32_t m_LastReportedDate = 0;

    Ref<SocialAchievement> ToAchievement() const;
};

struct GcScoreData
{
    SCRIPT_STRUCT(GcScoreData)
    Ref<System::String> m_Category;
    int64_t m_Value = 0;
    // Seconds since 1970-01-01 00:00:00.
    int32_t m_Date = 0;
    Ref<System::String> m_FormattedValue;
    Ref<System::String> m_PlayerID;
    int32_t m_Rank = 0;

    Ref<SocialScore> ToScore() const;
};

class GcLeaderboard final : public System::Object
{
    SCRIPT_CLASS(GcLeaderboard, System::Object)

public:
    using BoolCallback = ISocialService::BoolCallback;

    void Ctor(Ref<SocialLeaderboard> board);
    // Releases the native loader.
    ~GcLeaderboard() override;

    bool Wraps(Ref<ISocialLeaderboard> board);
    void StartLoading(Ref<BoolCallback> callback);
    bool Loading();
    // Disposes of the native loader once; a 0 handle is ignored by the native side.
    void Release();

    // The native loader's results; each does nothing without a social leaderboard.
    void SetScores(Ref<System::Array<GcScoreData>> scores);
    void SetLocalScore(GcScoreData score);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Ref<System::String> title);

    intptr_t m_NativeLoader = 0;
    Ref<SocialLeaderboard> m_GenericLeaderboard;
};

class GameCenterPlatform final : public System::Object, public ISocialService
{
    SCRIPT_CLASS(GameCenterPlatform, System::Object)

public:
    void Authenticate(Ref<ISocialLocalUser> user, Ref<BoolCallback> callback) override;
    void Authenticate(Ref<ISocialLocalUser> user, Ref<AuthenticateCallback> callback) override;
    // Made on first read; filled from the natives while signed in and still carrying the placeholder ID.
    Ref<SocialLocalUser> get_localUser() override;
    void LoadFriends(Ref<ISocialLocalUser> user, Ref<BoolCallback> callback) override;
    void LoadAchievementDescriptions(Ref<DescriptionsCallback> callback) override;
    void ReportProgress(Ref<System::String> id, double progress, Ref<BoolCallback> callback) override;
    void LoadAchievements(Ref<AchievementsCallback> callback) override;
    void ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback) override;
    void LoadScores(Ref<System::String> category, Ref<ScoresCallback> callback) override;
    void LoadScores(Ref<ISocialLeaderboard> board, Ref<BoolCallback> callback) override;
    // The loading flag of the first loader made for that very leaderboard; false when there is none.
    bool IsLoading(Ref<ISocialLeaderboard> board) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void LoadUsers(Ref<System::Array<System::String>> userIDs, Ref<ProfilesCallback> callback) override;
    Ref<ISocialLeaderboard> CreateLeaderboard() override;
    Ref<SocialAchievement> CreateAchievement() override;

    // The latest callback replaces an earlier one still waiting.
    static void ResetAllAchievements(Ref<BoolCallback> callback);
    // Whether the platform shows its banner when an achievement completes.
    static void ShowAchievementBanner(bool value);
    static void ShowLeaderboardUI(Ref<System::String> leaderboardID, LeaderboardTimeScope timeScope);

    // Results, called by name from the native layer.
    static void AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Ref<QuarnEngine::Texture2D> texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(Ref<BoolCallback> callback, int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Ref<QuarnEngine::Texture2D> texture, int32_t index);
    static void TriggerUsersCallbackWrapper(Ref<ProfilesCallback> callback);
    static void ClearAchievementDescriptions(int32_t size);
    // An index outside the array raises IndexOutOfRangeException.
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Ref<QuarnEngine::Texture2D> texture, int32_t index);
    static void TriggerAchievementDescriptionCallback(Ref<DescriptionsCallback> callback);
    static void AchievementCallbackWrapper(Ref<AchievementsCallback> callback,
                                           Ref<System::Array<GcAchievementData>> result);
    static void ProgressCallbackWrapper(Ref<BoolCallback> callback, bool success);
    static void ScoreCallbackWrapper(Ref<BoolCallback> callback, bool success);
    static void ScoreLoaderCallbackWrapper(Ref<ScoresCallback> callback, Ref<System::Array<GcScoreData>> result);
    static void LeaderboardCallbackWrapper(Ref<BoolCallback> callback, bool success);
    static void TriggerResetAchievementCallback(bool result);

    // The shared arrays the results fill (handed to callers as they are).
    static Ref<System::Array<SocialUserProfile>> Friends();
    static Ref<System::Array<SocialUserProfile>> Users();
    static Ref<System::Array<SocialAchievementDescription>> AchievementDescriptions();
    static Ref<System::Collections::Generic::List<GcLeaderboard>> LoadingBoards();

    static inline Ref<AuthenticateCallback> s_AuthenticateCallback;
    static inline Ref<System::Array<SocialAchievementDescription>> s_AchievementDescriptions;
    static inline Ref<System::Array<SocialUserProfile>> s_Friends;
    static inline Ref<System::Array<SocialUserProfile>> s_Users;
    static inline Ref<BoolCallback> s_ResetCallback;
    static inline Ref<SocialLocalUser> s_LocalUser;
    static inline Ref<System::Collections::Generic::List<GcLeaderboard>> s_LoadingBoards;

private:
    // Makes the shared arrays and the leaderboard list on first use.
    static void EnsureShared();
    // Logs one line and gives false while the local player is not signed in.
    static bool RequireAuthentication();
    static void PopulateLocalUser();
    static void ResizeProfileArray(Ref<System::Array<SocialUserProfile>>& array, int32_t size);
    static void SafeSetUserImage(Ref<System::Array<SocialUserProfile>>& array, Ref<QuarnEngine::Texture2D> texture,
                                 int32_t index);
};
} // namespace QuarnEngine::SocialPlatforms::GameCenter
