/*
 * Fills the social objects' starting values and renders each object as one line of text. Within a
 * class the shorter Ctor overloads pass defaults to the longest one, which alone runs the
 * System::Object constructor and stores the fields, so a field added to a class is set there. The
 * ToString methods assemble a UTF-8 std::string through the shared helpers and turn it into a
 * script string once, at the end.
 */
#include "ScriptAPI/GameCenter/SocialObjects.h"

#include "ScriptAPI/Core/GraphicsFormat.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace QuarnEngine::SocialPlatforms
{
namespace SocialObjectsCpp
{
constexpr const char* kSeparator = " - ";
constexpr int32_t kDefaultImageSize = 32;
constexpr int32_t kDefaultFirstRank = 1;
constexpr int32_t kDefaultRankCount = 10;

Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// Null gives empty text, so a ToString on an object with unset strings still works. Returning
// std::string also lets a chain start with this call: adding two plain const char pointers would
// not compile.
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

std::string FlagText(bool value)
{
    return value ? "True" : "False";
}

std::string DateText(System::DateTime date)
{
    return ScriptRuntime::FormatValueToUtf8(ScriptRuntime::Box(date).Get(), "");
}

// A value outside the four named states gives empty text, unlike the two scope helpers below,
// which fall back to the number: state 7 prints nothing, scope 7 prints "7".
const char* StateName(ProfileState state)
{
    switch (state)
    {
    case ProfileState::Offline:
        return "Offline";
    case ProfileState::Playing:
        return "Playing";
    case ProfileState::Away:
        return "Away";
    case ProfileState::Online:
        return "Online";
    }
    return "";
}

std::string UserScopeName(LeaderboardUserScope scope)
{
    switch (scope)
    {
    case LeaderboardUserScope::Global:
        return "Global";
    case LeaderboardUserScope::FriendsOnly:
        return "FriendsOnly";
    }
    // Scripts can cast any integer to the enum, so an unnamed value stays visible as its number.
    return std::to_string(static_cast<int32_t>(scope));
}

std::string TimeScopeName(LeaderboardTimeScope scope)
{
    switch (scope)
    {
    case LeaderboardTimeScope::Today:
        return "Today";
    case LeaderboardTimeScope::Week:
        return "Week";
    case LeaderboardTimeScope::AllTime:
        return "AllTime";
    }
    return std::to_string(static_cast<int32_t>(scope));
}

// The setters accept null arrays, so null counts as 0 here instead of being dereferenced.
template <class T> int32_t LengthOf(const Ref<System::Array<T>>& array)
{
    return array ? array->Length() : 0;
}
} // namespace SocialObjectsCpp

using namespace SocialObjectsCpp;

void SocialUserProfile::Ctor()
{
    // Made anew on each call, so two default profiles never share an image and changing one leaves
    // the other alone.
    Ref<QuarnEngine::Texture2D> image = ScriptRuntime::New<QuarnEngine::Texture2D>(
        kDefaultImageSize, kDefaultImageSize, QuarnEngine::TextureFormat::RGBA32, true);
    Ctor(Text(SocialPlaceholders::kUserName), Text(SocialPlaceholders::kUserID), false, ProfileState::Online, image);
}

void SocialUserProfile::Ctor(Ref<System::String> name, Ref<System::String> id, bool isFriend, ProfileState state,
                             Ref<QuarnEngine::Texture2D> image)
{
    System::Object::Ctor();
    m_UserName = name;
    m_ID = id;
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = image;
}

Ref<System::String> SocialUserProfile::ToString()
{
    // A default profile reads "0 - Uninitialised user - False - Online". Separators inside a name
    // are not escaped, so the text cannot be split back reliably.
    return System::String::FromUtf8(Utf8(m_ID) + kSeparator + Utf8(m_UserName) + kSeparator + FlagText(m_IsFriend) +
                                    kSeparator + StateName(m_State));
}

void SocialLocalUser::Ctor()
{
    // Must run first: it constructs the Object base and the profile fields through the
    // five-argument overload.
    SocialUserProfile::Ctor();
    // Empty rather than null, so callers can read the length before any friends are loaded.
    m_Friends = System::Array<SocialUserProfile>::New(0);
    m_Authenticated = false;
    m_Underage = false;
}

void SocialAchievement::Ctor()
{
    Ctor(Text(SocialPlaceholders::kAchievementID), 0.0);
}

void SocialAchievement::Ctor(Ref<System::String> id, double percent)
{
    Ctor(id, percent, false, false, System::DateTime{});
}

void SocialAchievement::Ctor(Ref<System::String> id, double percent, bool completed, bool hidden,
                             System::DateTime lastReported)
{
    System::Object::Ctor();
    m_Identifier = id;
    m_PercentCompleted = percent;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDateTime = lastReported;
}

Ref<System::String> SocialAchievement::ToString()
{
    return System::String::FromUtf8(Utf8(m_Identifier) + kSeparator + ScriptRuntime::FormatDoubleToUtf8(m_PercentCompleted, "") +
                                    kSeparator + FlagText(m_Completed) + kSeparator + FlagText(m_Hidden) + kSeparator +
                                    DateText(m_LastReportedDateTime));
}

void SocialAchievementDescription::Ctor(Ref<System::String> id, Ref<System::String> title,
                                        Ref<QuarnEngine::Texture2D> image, Ref<System::String> achievedDescription,
                                        Ref<System::String> unachievedDescription, bool hidden, int32_t points)
{
    System::Object::Ctor();
    m_Identifier = id;
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

Ref<System::String> SocialAchievementDescription::ToString()
{
    // Points come before the hidden flag here, the reverse of the Ctor's parameter order. The
    // image is left out.
    return System::String::FromUtf8(Utf8(m_Identifier) + kSeparator + Utf8(m_Title) + kSeparator +
                                    Utf8(m_AchievedDescription) + kSeparator + Utf8(m_UnachievedDescription) +
                                    kSeparator + std::to_string(m_Points) + kSeparator + FlagText(m_Hidden));
}

void SocialScore::Ctor()
{
    Ctor(Text(SocialPlaceholders::kLeaderboard), 0);
}

void SocialScore::Ctor(Ref<System::String> leaderboardID, int64_t value)
{
    // The date is read when the score is constructed, not when it is reported. Ranks start at 1,
    // so -1 cannot be mistaken for a real one.
    Ctor(leaderboardID, value, Text(SocialPlaceholders::kUserID), System::DateTime::get_Now(),
         Text(SocialPlaceholders::kFormattedValue), -1);
}

void SocialScore::Ctor(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID,
                       System::DateTime date, Ref<System::String> formattedValue, int32_t rank)
{
    System::Object::Ctor();
    m_LeaderboardID = leaderboardID;
    m_Value = value;
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

Ref<System::String> SocialScore::ToString()
{
    // Prints the raw value; the formatted value does not appear. A score made with the defaults
    // starts "Rank: '-1' Value: '0' Category: 'unnamed-leaderboard' PlayerID: '0'".
    return System::String::FromUtf8("Rank: '" + std::to_string(m_Rank) + "' Value: '" + std::to_string(m_Value) +
                                    "' Category: '" + Utf8(m_LeaderboardID) + "' PlayerID: '" + Utf8(m_UserID) +
                                    "' Date: '" + DateText(m_Date) + "'");
}

void SocialLeaderboard::Ctor()
{
    System::Object::Ctor();
    m_Identifier = Text(SocialPlaceholders::kLeaderboard);
    m_Title = Text(SocialPlaceholders::kLeaderboard);
    m_Range = ScoreRange{};
    // The second number is a count, not a last rank: 1 and 10 cover ranks 1 to 10, while 11 and 10
    // would cover 11 to 20.
    m_Range.Ctor(kDefaultFirstRank, kDefaultRankCount);
    m_UserScope = LeaderboardUserScope::Global;
    m_TimeScope = LeaderboardTimeScope::AllTime;
    m_Loading = false;
    m_MaxRange = 0;
    // A placeholder score, so the getter gives an object before any load. It holds its own
    // leaderboard ID: a later set_id on the board does not change it.
    m_LocalUserScore = ScriptRuntime::New<SocialScore>(Text(SocialPlaceholders::kLeaderboard), int64_t{0});
    m_Scores = System::Array<SocialScore>::New(0);
    m_UserIDs = System::Array<System::String>::New(0);
}

Ref<System::String> SocialLeaderboard::ToString()
{
    // The range prints as first rank and count, so ranks 11 to 20 show as "[11,10]". Scores and
    // the user filter appear only as their lengths, 0 and 0 on a new board.
    return System::String::FromUtf8(
        "ID: '" + Utf8(m_Identifier) + "' Title: '" + Utf8(m_Title) + "' Loading: '" + FlagText(m_Loading) +
        "' Range: [" + std::to_string(m_Range.from) + "," + std::to_string(m_Range.count) + "] MaxRange: '" +
        std::to_string(m_MaxRange) + "' Scores: '" + std::to_string(LengthOf(m_Scores)) + "' UserScope: '" +
        UserScopeName(m_UserScope) + "' TimeScope: '" + TimeScopeName(m_TimeScope) + "' UserFilter: '" +
        std::to_string(LengthOf(m_UserIDs)) + "'");
}
} // namespace QuarnEngine::SocialPlatforms
