#pragma once
// The platform-neutral objects of the social API that a platform (GameCenterPlatform.h) makes and fills
// through their setters and game code reads: the local user and other profiles, achievements and their
// descriptions, scores, leaderboards with the range and scopes they request. No native calls. Defaults
// that name nothing use five fixed placeholder texts, all different, so the platform can tell an
// unfilled local user by its ID. Main thread.
#include "ScriptAPI/Core/Texture2D.h"
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::SocialPlatforms
{
using ScriptRuntime::Ref;

// GameKit's player-scope values, passed to the platform unchanged.
enum class LeaderboardUserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};

// GameKit's leaderboard time-scope values, passed to the platform unchanged.
enum class LeaderboardTimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};

// The platform layer always assigns Online, the state a new profile starts with too.
enum class ProfileState : int32_t
{
    Offline = 0,
    Playing = 1,
    Away = 2,
    Online = 3,
};

// The placeholder texts of the defaults.
struct SocialPlaceholders
{
    static constexpr const char* kUserName = "Uninitialised user";
    static constexpr const char* kUserID = "0";
    static constexpr const char* kLeaderboard = "unnamed-leaderboard";
    static constexpr const char* kAchievementID = "unknown-achievement";
    static constexpr const char* kFormattedValue = "no value";
};

// First rank (1-based) and number of ranks.
struct ScoreRange
{
    SCRIPT_STRUCT(ScoreRange)
    int32_t from = 0;
    int32_t count = 0;

    void Ctor(int32_t fromRank, int32_t rankCount)
    {
        from = fromRank;
        count = rankCount;
    }
};

class ISocialLocalUser
{
    SCRIPT_INTERFACE(ISocialLocalUser)

public:
    virtual bool get_authenticated() = 0;
};

class ISocialLeaderboard
{
    SCRIPT_INTERFACE(ISocialLeaderboard)

public:
    virtual Ref<System::String> get_id() = 0;
    virtual LeaderboardUserScope get_userScope() = 0;
    virtual ScoreRange get_range() = 0;
    virtual LeaderboardTimeScope get_timeScope() = 0;
};

class SocialUserProfile : public System::Object
{
    SCRIPT_CLASS(SocialUserProfile, System::Object)

public:
    // The placeholder name and ID, not a friend, Online and a new 32 x 32 image.
    void Ctor();
    void Ctor(Ref<System::String> name, Ref<System::String> id, bool isFriend, ProfileState state,
              Ref<QuarnEngine::Texture2D> image);

    Ref<System::String> get_userName() { return m_UserName; }
    Ref<System::String> get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    ProfileState get_state() { return m_State; }
    Ref<QuarnEngine::Texture2D> get_image() { return m_Image; }

    void SetUserName(Ref<System::String> name) { m_UserName = name; }
    void SetUserID(Ref<System::String> id) { m_ID = id; }
    void SetImage(Ref<QuarnEngine::Texture2D> image) { m_Image = image; }

    // ID, name, friend flag and state.
    Ref<System::String> ToString() override;

    Ref<System::String> m_UserName;
    Ref<System::String> m_ID;
    bool m_IsFriend = false;
    ProfileState m_State = ProfileState::Online;
    Ref<QuarnEngine::Texture2D> m_Image;
};

class SocialLocalUser : public SocialUserProfile, public ISocialLocalUser
{
    SCRIPT_CLASS(SocialLocalUser, SocialUserProfile)

public:
    // A profile's defaults, no friends, signed out, not underage.
    void Ctor();

    bool get_authenticated() override { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    Ref<System::Array<SocialUserProfile>> get_friends() { return m_Friends; }

    void SetFriends(Ref<System::Array<SocialUserProfile>> friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }

    Ref<System::Array<SocialUserProfile>> m_Friends;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

class SocialAchievement : public System::Object
{
    SCRIPT_CLASS(SocialAchievement, System::Object)

public:
    // The placeholder ID at 0 percent.
    void Ctor();
    // Neither completed nor hidden, reported at the smallest date.
    void Ctor(Ref<System::String> id, double percent);
    void Ctor(Ref<System::String> id, double percent, bool completed, bool hidden, System::DateTime lastReported);

    Ref<System::String> get_id() { return m_Identifier; }
    void set_id(Ref<System::String> id) { m_Identifier = id; }
    double get_percentCompleted() { return m_PercentCompleted; }
    void set_percentCompleted(double percent) { m_PercentCompleted = percent; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    System::DateTime get_lastReportedDate() { return m_LastReportedDateTime; }

    // ID, percent, completed, hidden and last reported date.
    Ref<System::String> ToString() override;

    bool m_Completed = false;
    bool m_Hidden = false;
    System::DateTime m_LastReportedDateTime{};
    Ref<System::String> m_Identifier;
    double m_PercentCompleted = 0.0;
};

class SocialAchievementDescription : public System::Object
{
    SCRIPT_CLASS(SocialAchievementDescription, System::Object)

public:
    void Ctor(Ref<System::String> id, Ref<System::String> title, Ref<QuarnEngine::Texture2D> image,
              Ref<System::String> achievedDescription, Ref<System::String> unachievedDescription, bool hidden,
              int32_t points);

    void SetImage(Ref<QuarnEngine::Texture2D> image) { m_Image = image; }
    Ref<System::String> get_id() { return m_Identifier; }
    void set_id(Ref<System::String> id) { m_Identifier = id; }
    Ref<System::String> get_title() { return m_Title; }
    Ref<QuarnEngine::Texture2D> get_image() { return m_Image; }
    Ref<System::String> get_achievedDescription() { return m_AchievedDescription; }
    Ref<System::String> get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }

    // ID, title, achieved text, unachieved text, points and hidden.
    Ref<System::String> ToString() override;

    Ref<System::String> m_Title;
    Ref<QuarnEngine::Texture2D> m_Image;
    Ref<System::String> m_AchievedDescription;
    Ref<System::String> m_UnachievedDescription;
    bool m_Hidden = false;
    int32_t m_Points = 0;
    Ref<System::String> m_Identifier;
};

class SocialScore : public System::Object
{
    SCRIPT_CLASS(SocialScore, System::Object)

public:
    // The placeholder leaderboard text and 0.
    void Ctor();
    // The placeholder user ID and formatted value, made now (local time), rank -1.
    void Ctor(Ref<System::String> leaderboardID, int64_t value);
    void Ctor(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID, System::DateTime date,
              Ref<System::String> formattedValue, int32_t rank);

    Ref<System::String> get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(Ref<System::String> id) { m_LeaderboardID = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    System::DateTime get_date() { return m_Date; }
    Ref<System::String> get_formattedValue() { return m_FormattedValue; }
    Ref<System::String> get_userID() { return m_UserID; }
    int32_t get_rank() { return m_Rank; }

    // Labelled: rank, value, leaderboard ID, user ID and date.
    Ref<System::String> ToString() override;

    System::DateTime m_Date{};
    Ref<System::String> m_FormattedValue;
    Ref<System::String> m_UserID;
    int32_t m_Rank = -1;
    Ref<System::String> m_LeaderboardID;
    int64_t m_Value = 0;
};

class SocialLeaderboard : public System::Object, public ISocialLeaderboard
{
    SCRIPT_CLASS(SocialLeaderboard, System::Object)

public:
    // Ranks 1 to 10, global, all time, no user filter, titled and named by the placeholder text.
    void Ctor();

    bool get_loading() { return m_Loading; }
    Ref<SocialScore> get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    Ref<System::Array<SocialScore>> get_scores() { return m_Scores; }
    Ref<System::String> get_title() { return m_Title; }

    void SetLocalUserScore(Ref<SocialScore> score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(Ref<System::Array<SocialScore>> scores) { m_Scores = scores; }
    void SetTitle(Ref<System::String> title) { m_Title = title; }
    // Empty: no filter.
    Ref<System::Array<System::String>> GetUserFilter() { return m_UserIDs; }
    void SetUserFilter(Ref<System::Array<System::String>> userIDs) { m_UserIDs = userIDs; }

    Ref<System::String> get_id() override { return m_Identifier; }
    void set_id(Ref<System::String> id) { m_Identifier = id; }
    LeaderboardUserScope get_userScope() override { return m_UserScope; }
    void set_userScope(LeaderboardUserScope scope) { m_UserScope = scope; }
    ScoreRange get_range() override { return m_Range; }
    void set_range(ScoreRange range) { m_Range = range; }
    LeaderboardTimeScope get_timeScope() override { return m_TimeScope; }
    void set_timeScope(LeaderboardTimeScope scope) { m_TimeScope = scope; }

    // Labelled: ID, title, loading, range, maximum range, score count, scopes and filter size.
    Ref<System::String> ToString() override;

    bool m_Loading = false;
    Ref<SocialScore> m_LocalUserScore;
    uint32_t m_MaxRange = 0;
    Ref<System::Array<SocialScore>> m_Scores;
    Ref<System::String> m_Title;
    Ref<System::Array<System::String>> m_UserIDs;
    Ref<System::String> m_Identifier;
    LeaderboardUserScope m_UserScope = LeaderboardUserScope::Global;
    ScoreRange m_Range{};
    LeaderboardTimeScope m_TimeScope = LeaderboardTimeScope::AllTime;
};
} // namespace QuarnEngine::SocialPlatforms

SCRIPT_ENUM(QuarnEngine::SocialPlatforms::LeaderboardUserScope)
SCRIPT_ENUM(QuarnEngine::SocialPlatforms::LeaderboardTimeScope)
SCRIPT_ENUM(QuarnEngine::SocialPlatforms::ProfileState)
