// The social objects' defaults and text forms, and the game-center platform: its guards and fallbacks
// while nobody is signed in, the local user filled from the natives over the game-service plug-in
// stand-in, and the results the native layer hands back by name (profiles, descriptions, achievements,
// scores, leaderboards, authentication and reset answers).
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "Generated/GameCenterScriptingClassRows.h"
#include "Modules/GameCenter/GameCenterModule.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterCallbackQueue.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterHost.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterLocalUser.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GameCenterPlatformTests
{
using namespace QuarnEngine::SocialPlatforms;
using namespace QuarnEngine::SocialPlatforms::GameCenter;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

Ref<System::String> Str(const char* text)
{
    return System::String::FromUtf8(text);
}

// A null string gives a marker text rather than an empty one, so a comparison can tell a null
// error or name from one that is merely empty.
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string("<null>");
}

// GameCenterPlatform keeps its user, arrays and callbacks in statics, which outlive a test. Both
// SetUp and TearDown null them, so a test starts clean even after one that stopped halfway, and
// leaves nothing for tests of other fixtures.
class GameCenterPlatformTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameCenterLayer();
        ResetGameCenterPluginSettings();
        m_Settings.storeFile = testing::TempDir() + "GameCenterPlatformTestsStore.json";
        // Progress or scores left in the store by an earlier run would change the answers, so the
        // file goes before the settings that name it are applied. A missing file is the normal
        // case, and the result of the removal is ignored.
        std::remove(m_Settings.storeFile.c_str());
        SetGameCenterPluginSettings(m_Settings);
        GameCenterPlatform::s_AuthenticateCallback = nullptr;
        GameCenterPlatform::s_AchievementDescriptions = nullptr;
        GameCenterPlatform::s_Friends = nullptr;
        GameCenterPlatform::s_Users = nullptr;
        GameCenterPlatform::s_ResetCallback = nullptr;
        GameCenterPlatform::s_LocalUser = nullptr;
        GameCenterPlatform::s_LoadingBoards = nullptr;
        m_Platform = New<GameCenterPlatform>();
    }

    void TearDown() override
    {
        m_Platform = nullptr;
        // Callbacks set by the tests capture locals of the test body by reference. One left in a
        // static after the test would write to variables that are gone.
        GameCenterPlatform::s_AuthenticateCallback = nullptr;
        GameCenterPlatform::s_AchievementDescriptions = nullptr;
        GameCenterPlatform::s_Friends = nullptr;
        GameCenterPlatform::s_Users = nullptr;
        GameCenterPlatform::s_ResetCallback = nullptr;
        GameCenterPlatform::s_LocalUser = nullptr;
        GameCenterPlatform::s_LoadingBoards = nullptr;
        std::remove(m_Settings.storeFile.c_str());
        ResetGameCenterPluginSettings();
        ResetGameCenterLayer();
    }

    // Signs the player in at the plug-in itself, not through GameCenterPlatform::Authenticate, so
    // no script callback takes part and the script's user learns of it at its next read or
    // refresh. The ASSERT leaves this helper alone: a failed sign-in is reported, but the calling
    // test runs on.
    void SignIn(const char* id, const char* alias)
    {
        m_Settings.playerId = id;
        m_Settings.playerAlias = alias;
        // The plug-in takes the player from the settings, so they have to be handed over after the
        // change and before the authenticate call.
        SetGameCenterPluginSettings(m_Settings);
        GameCenterPluginAuthenticateLocalPlayer();
        ASSERT_TRUE(GameCenterPluginIsPlayerAuthenticated());
    }

    size_t LogLines() const { return m_Log.GetEntries().size(); }

    GameCenterPluginSettings m_Settings;
    Ref<GameCenterPlatform> m_Platform;
    // Constructed with the fixture, so it already listens during SetUp. A test that counts lines
    // has to clear it first.
    LogCapture m_Log;
};

// The record carries the friend flag as an integer, as the native side fills it; the tests pass 1
// or 0 and read back a bool from the converted profile. Members not set here keep the record's own
// defaults.
GcUserProfileData Profile(const char* name, const char* id, int32_t isFriend)
{
    GcUserProfileData data;
    data.userName = Str(name);
    data.userID = Str(id);
    data.isFriend = isFriend;
    return data;
}

// The value is 64 bits wide, so a test can pass one that a 32-bit field would cut. The formatted
// text is the same for all scores, since no test here compares it.
GcScoreData Score(const char* board, int64_t value, int32_t date, const char* player, int32_t rank)
{
    GcScoreData data;
    data.m_Category = Str(board);
    data.m_Value = value;
    data.m_Date = date;
    data.m_FormattedValue = Str("formatted");
    data.m_PlayerID = Str(player);
    data.m_Rank = rank;
    return data;
}

TEST_F(GameCenterPlatformTest, NewSocialObjectsCarryTheirDefaults)
{
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    // Ranks count from 1, so the default range asks for the ten best, not for an offset of zero.
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), LeaderboardUserScope::Global);
    EXPECT_EQ(board->get_timeScope(), LeaderboardTimeScope::AllTime);
    // The filter and the scores start as empty arrays, not null, so a caller can ask for their
    // length before anything was loaded.
    EXPECT_EQ(board->GetUserFilter()->Length(), 0);
    EXPECT_EQ(board->get_scores()->Length(), 0);
    // Real ranks start at 1, so -1 cannot be mistaken for one. A new board already owns a score
    // object for the local user, and its rank can be read without a null check.
    EXPECT_EQ(board->get_localUserScore()->get_rank(), -1);
    EXPECT_EQ(Utf8(board->get_localUserScore()->get_leaderboardID()), SocialPlaceholders::kLeaderboard);
    EXPECT_EQ(Utf8(board->get_id()), SocialPlaceholders::kLeaderboard);
    EXPECT_FALSE(board->get_loading());

    // This constructor takes just an ID and a percentage; the completed and hidden flags and the
    // date have to come from defaults.
    Ref<SocialAchievement> achievement = New<SocialAchievement>(Str("bridge"), 40.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_EQ(achievement->get_lastReportedDate().get_Ticks(), 0) << "the smallest date";
    EXPECT_EQ(Utf8(m_Platform->CreateAchievement()->get_id()), SocialPlaceholders::kAchievementID);

    Ref<SocialUserProfile> profile = New<SocialUserProfile>();
    EXPECT_EQ(profile->get_state(), ProfileState::Online);
    // The number is checked besides the name: reordering the enumerators would still pass the line
    // above, but would change the value seen by code that exchanges states as integers.
    EXPECT_EQ(static_cast<int32_t>(profile->get_state()), 3);
    ASSERT_FALSE(profile->get_image().IsNull());
    // Both profiles are alive while their image addresses are compared, so equal addresses could
    // only mean one shared image, not memory that was used again.
    EXPECT_NE(profile->get_image().Get(), New<SocialUserProfile>()->get_image().Get()) << "a new image each";

    Ref<SocialLocalUser> user = New<SocialLocalUser>();
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_EQ(user->get_friends()->Length(), 0);

    Ref<SocialScore> score = New<SocialScore>(Str("distance"), int64_t{5});
    EXPECT_EQ(score->get_rank(), -1);
    EXPECT_EQ(Utf8(score->get_userID()), SocialPlaceholders::kUserID);
    EXPECT_EQ(Utf8(score->get_formattedValue()), SocialPlaceholders::kFormattedValue);

    // The texts are held as std::string, so they are compared by content. Five texts give 4 + 3 +
    // 2 + 1 = 10 pairs. The user ID matters most: the platform refills the local user while its ID
    // equals that text, so it must stay recognizable.
    const std::vector<std::string> placeholders = {SocialPlaceholders::kUserName, SocialPlaceholders::kUserID,
                                                   SocialPlaceholders::kLeaderboard, SocialPlaceholders::kAchievementID,
                                                   SocialPlaceholders::kFormattedValue};
    for (size_t i = 0; i < placeholders.size(); ++i)
        for (size_t j = i + 1; j < placeholders.size(); ++j)
            EXPECT_NE(placeholders[i], placeholders[j]) << "the placeholder texts are all different";
}

TEST_F(GameCenterPlatformTest, TextFormsJoinTheirPartsInOrder)
{
    // The constructor takes the name before the ID, while the text form puts the ID first, so
    // mixing the two up shows here.
    Ref<SocialUserProfile> profile = New<SocialUserProfile>(Str("Ada"), Str("G:1"), true, ProfileState::Online, nullptr);
    EXPECT_EQ(Utf8(profile->ToString()), "G:1 - Ada - True - Online");
    // Hidden and points also change places: the constructor takes false and then 10, the text ends
    // with the points and then the flag.
    Ref<SocialAchievementDescription> description = New<SocialAchievementDescription>(
        Str("bridge"), Str("Bridge"), nullptr, Str("Built"), Str("Build one"), false, 10);
    EXPECT_EQ(Utf8(description->ToString()), "bridge - Bridge - Built - Build one - 10 - False");
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    board->set_id(Str("distance"));
    board->set_userScope(LeaderboardUserScope::FriendsOnly);
    const std::string text = Utf8(board->ToString());
    // These searches look for single parts of the board's text, so the parts between them can
    // change without failing the test.
    EXPECT_NE(text.find("ID: 'distance'"), std::string::npos) << text;
    EXPECT_NE(text.find("Range: [1,10]"), std::string::npos) << text;
    EXPECT_NE(text.find("UserScope: 'FriendsOnly' TimeScope: 'AllTime'"), std::string::npos) << text;
    Ref<SocialScore> score = Score("distance", 900, 0, "G:1", 2).ToScore();
    // Searching backwards from position 0 can match only at the start, so 0 means that the text
    // begins with this prefix. What follows the player ID is left unchecked.
    EXPECT_EQ(Utf8(score->ToString()).rfind("Rank: '2' Value: '900' Category: 'distance' PlayerID: 'G:1'", 0), 0u);
}

TEST_F(GameCenterPlatformTest, SocialAccessGivesOnePlatformObject)
{
    Ref<ISocialService> active = SocialAccess::get_Active();
    ASSERT_TRUE(active);
    // The first reference is held across the second call, so the address cannot belong to a new
    // object that took the old one's place.
    EXPECT_EQ(SocialAccess::get_Active().Get(), active.Get());
    EXPECT_NE(dynamic_cast<GameCenterPlatform*>(active.Get()), nullptr);
}

// Each guarded operation while nobody is signed in: its fallback answer, given at once.
TEST_F(GameCenterPlatformTest, GuardedOperationsAnswerThroughTheirFallbacksWhileNotSignedIn)
{
    struct Case
    {
        const char* operation;
        // Runs the operation with a callback (or, null, without one); gives the answer text ("" none).
        std::function<std::string(bool withCallback)> run;
    };
    // The callback writes into a local of the running case through a reference. That works because
    // the fallbacks answer during the call; an operation that kept its callback for later would
    // write to a variable that no longer exists.
    auto boolCallback = [](std::string& answer) {
        return ISocialService::BoolCallback::FromLambda([&answer](bool value) { answer = value ? "true" : "false"; });
    };
    // Asking the array for its length also shows that the fallback passes an empty array and not
    // null.
    auto lengthText = [](int32_t length) { return "array of " + std::to_string(length); };
    const std::vector<Case> cases = {
        {"LoadFriends",
         [&](bool with) {
             std::string answer;
             m_Platform->LoadFriends(nullptr, with ? boolCallback(answer) : nullptr);
             return answer;
         }},
        {"ReportProgress",
         [&](bool with) {
             std::string answer;
             m_Platform->ReportProgress(Str("bridge"), 50.0, with ? boolCallback(answer) : nullptr);
             return answer;
         }},
        {"ReportScore",
         [&](bool with) {
             std::string answer;
             m_Platform->ReportScore(900, Str("distance"), with ? boolCallback(answer) : nullptr);
             return answer;
         }},
        {"LoadScores(board)",
         [&](bool with) {
             std::string answer;
             m_Platform->LoadScores(m_Platform->CreateLeaderboard(), with ? boolCallback(answer) : nullptr);
             return answer;
         }},
        {"LoadAchievementDescriptions",
         [&](bool with) {
             std::string answer;
             m_Platform->LoadAchievementDescriptions(
                 with ? ISocialService::DescriptionsCallback::FromLambda(
                            [&](Ref<System::Array<SocialAchievementDescription>> a) { answer = lengthText(a->Length()); })
                      : nullptr);
             return answer;
         }},
        {"LoadAchievements",
         [&](bool with) {
             std::string answer;
             m_Platform->LoadAchievements(with ? ISocialService::AchievementsCallback::FromLambda(
                                                     [&](Ref<System::Array<SocialAchievement>> a) { answer = lengthText(a->Length()); })
                                               : nullptr);
             return answer;
         }},
        {"LoadScores(id)",
         [&](bool with) {
             std::string answer;
             m_Platform->LoadScores(Str("distance"), with ? ISocialService::ScoresCallback::FromLambda(
                                                                [&](Ref<System::Array<SocialScore>> a) { answer = lengthText(a->Length()); })
                                                          : nullptr);
             return answer;
         }},
        {"LoadUsers",
         [&](bool with) {
             std::string answer;
             m_Platform->LoadUsers(System::Array<System::String>::New(0),
                                   with ? ISocialService::ProfilesCallback::FromLambda(
                                              [&](Ref<System::Array<SocialUserProfile>> a) { answer = lengthText(a->Length()); })
                                        : nullptr);
             return answer;
         }},
        {"IsLoading",
         [&](bool) { return m_Platform->IsLoading(m_Platform->CreateLeaderboard()) ? "true" : "false"; }},
        {"ShowAchievementsUI",
         [&](bool) {
             m_Platform->ShowAchievementsUI();
             return std::string();
         }},
        {"ShowLeaderboardUI",
         [&](bool) {
             m_Platform->ShowLeaderboardUI();
             return std::string();
         }},
    };
    // Matched to the cases by position: four operations with a bool callback, four with an array
    // callback, IsLoading, which returns its answer, and two views, which have none. A case added
    // or moved above needs the same change here.
    const std::vector<std::string> expected = {"false",      "false",      "false",      "false", "array of 0", "array of 0",
                                               "array of 0", "array of 0", "false", "",           ""};
    ClearGameCenterPluginRequests();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Every operation runs twice, because a null callback is allowed: the guard still has to
        // log its line and return without invoking anything. Eleven cases make 22 calls.
        for (bool withCallback : {true, false})
        {
            m_Log.Clear();
            const std::string answer = cases[i].run(withCallback);
            // Index 8 is IsLoading, whose answer is its return value and therefore arrives without
            // a callback too. The number has to follow that case if the table changes.
            EXPECT_EQ(answer, withCallback || i == 8 ? expected[i] : std::string()) << cases[i].operation;
            EXPECT_EQ(LogLines(), 1u) << cases[i].operation << ": one line";
        }
    }
    EXPECT_TRUE(GetGameCenterPluginRequests().empty()) << "no request reaches the platform";
    // The board overload of LoadScores ran twice in the loop, so a loader made before the guard
    // was checked would show up here.
    EXPECT_EQ(GameCenterPlatform::LoadingBoards()->Count(), 0) << "no loader made";
}

TEST_F(GameCenterPlatformTest, LocalUserIsFilledFromTheNativesWhileItCarriesThePlaceholderID)
{
    // With nobody signed in the natives are not consulted for a name or ID, and the user keeps the
    // placeholder it was made with.
    Ref<SocialLocalUser> user = m_Platform->get_localUser();
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_EQ(Utf8(user->get_id()), SocialPlaceholders::kUserID);

    SignIn("G:1", "Ada");
    user = m_Platform->get_localUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(Utf8(user->get_id()), "G:1");
    EXPECT_EQ(Utf8(user->get_userName()), "Ada");

    // Written through the reference from the earlier read and read back through the platform,
    // which works because get_localUser hands out one shared object. Its ID is G:1 by now, so the
    // read leaves the name alone.
    user->SetUserName(Str("kept"));
    EXPECT_EQ(Utf8(m_Platform->get_localUser()->get_userName()), "kept") << "the second read does not refill";
    // Putting the placeholder back is enough to trigger the refill, although the sign-in itself
    // did not change: the ID is what decides, not the authenticated flag.
    user->SetUserID(Str(SocialPlaceholders::kUserID));
    EXPECT_EQ(Utf8(m_Platform->get_localUser()->get_userName()), "Ada") << "refilled while the ID is the placeholder";

    ClearGameCenterPluginRequests();
    m_Platform->ShowAchievementsUI();
    // The static overload takes a board and a time scope, the member one takes nothing. With a
    // player signed in both calls pass the guard that stopped them in the signed-out test.
    GameCenterPlatform::ShowLeaderboardUI(Str("distance"), LeaderboardTimeScope::Week);
    EXPECT_EQ(GetGameCenterPluginRequests(), (std::vector<std::string>{"show achievements", "show leaderboards"}));
}

TEST_F(GameCenterPlatformTest, AuthenticationAnswersRefreshTheUserBeforeTheCallback)
{
    // The callback below reads s_LocalUser, so a user has to exist before the answer arrives.
    Ref<SocialLocalUser> user = m_Platform->get_localUser();
    // Set by hand although nobody is signed in. The refresh has to turn it back to false, and a
    // callback that ran before the refresh would record \"signed in\".
    user->SetAuthenticated(true);
    std::vector<std::string> answers;
    GameCenterPlatform::s_AuthenticateCallback =
        ISocialService::AuthenticateCallback::FromLambda([&](bool success, Ref<System::String> error) {
            answers.push_back(std::string(success ? "true " : "false ") + Utf8(error) +
                              (GameCenterPlatform::s_LocalUser->get_authenticated() ? " signed in" : " signed out"));
        });
    GameCenterPlatform::AuthenticateCallbackWrapper(0, Str("GameCenter is not supported"));
    // The first answer took the callback out of the static, so this one finds none and records
    // nothing.
    GameCenterPlatform::AuthenticateCallbackWrapper(0, Str("later"));
    EXPECT_EQ(answers, (std::vector<std::string>{"false GameCenter is not supported signed out"}))
        << "the callback runs once, after the refresh";

    SignIn("G:2", "Bo");
    bool flag = false;
    Ref<ISocialService::BoolCallback> one = ISocialService::BoolCallback::FromLambda([&](bool value) { flag = value; });
    // Wraps a one-argument callback in the two-argument form and drops the error text. The lambda
    // holds its own reference to the inner callback, which therefore lives as long as the wrapper
    // does.
    Ref<ISocialService::AuthenticateCallback> two = ISocialService::AuthenticateCallback::FromLambda(
        [one](bool success, Ref<System::String>) { one->Invoke(success); });
    GameCenterPlatform::s_AuthenticateCallback = two;
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    EXPECT_TRUE(flag);
    // The user was already refreshed by the signed-out answers above; a new answer reads the
    // player again regardless of what the user held.
    EXPECT_EQ(Utf8(GameCenterPlatform::s_LocalUser->get_id()), "G:2");
}

TEST_F(GameCenterPlatformTest, FriendAndUserResultsFillTheSharedArrays)
{
    // The friends trigger puts the shared array on s_LocalUser, so the user is made first.
    m_Platform->get_localUser();
    // Sizes the shared array before it is filled by index: results from the native layer arrive as
    // a count, then one profile per slot, then images, then the trigger.
    GameCenterPlatform::ClearFriends(2);
    GameCenterPlatform::SetFriends(Profile("Ada", "G:1", 1), 0);
    GameCenterPlatform::SetFriends(Profile("Bo", "G:2", 0), 1);
    Ref<QuarnEngine::Texture2D> photo = New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
    GameCenterPlatform::SetFriendImage(photo, 1);
    Ref<System::Array<SocialUserProfile>> friends = GameCenterPlatform::Friends();
    // Kept in a reference of its own, so the identity check after the next ClearFriends compares
    // with a profile that is still alive.
    Ref<SocialUserProfile> first = (*friends)[0];
    EXPECT_TRUE(first->get_isFriend());
    EXPECT_FALSE((*friends)[1]->get_isFriend());
    EXPECT_EQ((*friends)[1]->get_image().Get(), photo.Get());

    bool answer = false;
    GameCenterPlatform::TriggerFriendsCallbackWrapper(
        ISocialService::BoolCallback::FromLambda([&](bool value) { answer = value; }), 1);
    EXPECT_TRUE(answer);
    EXPECT_EQ(GameCenterPlatform::s_LocalUser->get_friends().Get(), friends.Get());

    GameCenterPlatform::ClearFriends(2);
    EXPECT_EQ((*GameCenterPlatform::Friends())[0].Get(), first.Get()) << "the same size keeps the profiles";
    // Growing from two to three makes a fresh array with null slots, so an index is valid at once
    // but has no profile until SetFriends fills it.
    GameCenterPlatform::ClearFriends(3);
    EXPECT_EQ(GameCenterPlatform::Friends()->Length(), 3);
    EXPECT_TRUE((*GameCenterPlatform::Friends())[0].IsNull()) << "another size replaces them";

    // The two indexes just outside 0 to 2. Two calls write three lines between them, so one of the
    // setters logs more than once; the check pins the sum, not which one.
    for (int32_t index : {-1, 3})
    {
        m_Log.Clear();
        GameCenterPlatform::SetFriendImage(photo, index);
        GameCenterPlatform::SetFriends(Profile("Cy", "G:3", 1), index);
        EXPECT_EQ(LogLines(), 3u) << "index " << index << ": logged, nothing stored";
    }
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE((*GameCenterPlatform::Friends())[i].IsNull());

    GameCenterPlatform::ClearUsers(1);
    GameCenterPlatform::SetUser(Profile("Di", "G:4", 0), 0);
    GameCenterPlatform::SetUserImage(photo, 0);
    Ref<System::Array<SocialUserProfile>> received;
    // The callback receives no copy. A script that keeps the array sees later writes to its slots,
    // such as a new image.
    GameCenterPlatform::TriggerUsersCallbackWrapper(
        ISocialService::ProfilesCallback::FromLambda([&](Ref<System::Array<SocialUserProfile>> users) { received = users; }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received.Get(), GameCenterPlatform::Users().Get()) << "the shared array itself";
    EXPECT_EQ(Utf8((*received)[0]->get_id()), "G:4");
    EXPECT_EQ((*received)[0]->get_image().Get(), photo.Get());
    received = nullptr;
}

TEST_F(GameCenterPlatformTest, DescriptionAchievementAndScoreResultsAreConverted)
{
    GameCenterPlatform::ClearAchievementDescriptions(1);
    GcAchievementDescriptionData description;
    description.m_Identifier = Str("bridge");
    description.m_Title = Str("Bridge");
    // The flag arrives as an integer, and 2 shows that a value other than 0 counts as hidden, not
    // just 1.
    description.m_Hidden = 2;
    description.m_Points = 10;
    GameCenterPlatform::SetAchievementDescription(description, 0);
    Ref<System::Exception> raised;
    // Storing a description outside the array raises a script exception, while the friend setters
    // and the description image setter log and return. The exception's reference is taken out of
    // the handler so that its type can be checked afterwards.
    try
    {
        GameCenterPlatform::SetAchievementDescription(description, 1);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        raised = exception.GetRef();
    }
    ASSERT_TRUE(raised);
    EXPECT_TRUE(ScriptRuntime::Is<System::IndexOutOfRangeException>(raised.Get()));
    m_Log.Clear();
    // Index 1 is past the single slot. This setter logs one line and raises nothing, unlike the
    // description setter above.
    GameCenterPlatform::SetAchievementDescriptionImage(nullptr, 1);
    EXPECT_EQ(LogLines(), 1u);

    Ref<System::Array<SocialAchievementDescription>> descriptions;
    GameCenterPlatform::TriggerAchievementDescriptionCallback(ISocialService::DescriptionsCallback::FromLambda(
        [&](Ref<System::Array<SocialAchievementDescription>> all) { descriptions = all; }));
    ASSERT_TRUE(descriptions);
    EXPECT_TRUE((*descriptions)[0]->get_hidden());
    EXPECT_EQ((*descriptions)[0]->get_points(), 10);

    std::vector<std::string> achievements;
    // Adds the length first and then one text per achievement. The call with an empty list adds
    // \"0\", the call with one record adds \"1\" and its text, which makes the three entries
    // checked below.
    auto collect = ISocialService::AchievementsCallback::FromLambda([&](Ref<System::Array<SocialAchievement>> all) {
        achievements.push_back(std::to_string(all->Length()));
        for (const Ref<SocialAchievement>& one : *all)
            achievements.push_back(one->ToString()->ToUtf8());
    });
    m_Log.Clear();
    GameCenterPlatform::AchievementCallbackWrapper(collect, System::Array<GcAchievementData>::New(0));
    EXPECT_EQ(LogLines(), 1u) << "an empty list logs once";
    Ref<System::Array<GcAchievementData>> records = System::Array<GcAchievementData>::New(1);
    (*records)[0].m_Identifier = Str("bridge");
    (*records)[0].m_PercentCompleted = 100.0;
    (*records)[0].m_Completed = 1;
    (*records)[0].m_LastReportedDate = 86400;
    GameCenterPlatform::AchievementCallbackWrapper(collect, records);
    // Asserted, because the lines below read index 2.
    ASSERT_EQ(achievements.size(), 3u);
    EXPECT_EQ(achievements[0], "0");
    EXPECT_EQ(achievements[1], "1");
    // Compared as a prefix, since the date at the end depends on how dates are formatted; the date
    // is checked in ticks below.
    EXPECT_EQ(achievements[2].rfind("bridge - 100 - True - False - ", 0), 0u) << achievements[2];
    System::DateTime day{};
    // The record counts seconds from the start of 1970. One day has 24 * 3600 = 86400 of them,
    // which gives midnight of 2 January 1970.
    day.Ctor(1970, 1, 2, 0, 0, 0, System::DateTimeKind::Unspecified);
    EXPECT_EQ((*records)[0].ToAchievement()->get_lastReportedDate().get_Ticks(), day.get_Ticks());

    Ref<System::Array<GcScoreData>> scores = System::Array<GcScoreData>::New(2);
    (*scores)[0] = Score("distance", int64_t{1} << 32, 0, "G:1", 1);
    (*scores)[1] = Score("distance", 7, 0, "G:2", 2);
    // The first value is 4294967296, one above the largest unsigned 32-bit number, so a conversion
    // through 32 bits would deliver 0. The small second value shows that the order is kept.
    std::vector<int64_t> values;
    GameCenterPlatform::ScoreLoaderCallbackWrapper(
        ISocialService::ScoresCallback::FromLambda([&](Ref<System::Array<SocialScore>> all) {
            for (const Ref<SocialScore>& one : *all)
                values.push_back(one->get_value());
        }),
        scores);
    EXPECT_EQ(values, (std::vector<int64_t>{int64_t{1} << 32, 7}));
}

TEST_F(GameCenterPlatformTest, LeaderboardResultsFillTheWrappedBoardAndResetAnswersTheLatestCallback)
{
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    Ref<GcLeaderboard> loader = New<GcLeaderboard>(board);
    EXPECT_TRUE(loader->Wraps(board));
    // A new board has the same default ID and range as the wrapped one and still does not match:
    // Wraps goes by identity, not by content.
    EXPECT_FALSE(loader->Wraps(New<SocialLeaderboard>()));
    loader->SetTitle(Str("Distance"));
    loader->SetMaxRange(250);
    loader->SetLocalScore(Score("distance", 900, 0, "G:1", 4));
    Ref<System::Array<GcScoreData>> scores = System::Array<GcScoreData>::New(1);
    (*scores)[0] = Score("distance", 1000, 0, "G:2", 1);
    // The loader takes native records and converts them, so the board ends up with script score
    // objects of its own.
    loader->SetScores(scores);
    EXPECT_EQ(Utf8(board->get_title()), "Distance");
    EXPECT_EQ(board->get_maxRange(), 250u);
    EXPECT_EQ(board->get_localUserScore()->get_rank(), 4);
    ASSERT_EQ(board->get_scores()->Length(), 1);
    EXPECT_EQ((*board->get_scores())[0]->get_value(), 1000);

    // A loader without a board has to accept results and drop them. Nothing is compared; the test
    // passes if the calls return.
    Ref<GcLeaderboard> empty = New<GcLeaderboard>(nullptr);
    empty->SetTitle(Str("ignored"));
    empty->SetScores(scores);

    std::vector<std::string> resets;
    GameCenterPlatform::s_ResetCallback =
        ISocialService::BoolCallback::FromLambda([&](bool value) { resets.push_back(value ? "first true" : "first false"); });
    // Replaces the first callback before an answer arrives, so both answers below go to this one.
    GameCenterPlatform::s_ResetCallback =
        ISocialService::BoolCallback::FromLambda([&](bool value) { resets.push_back(value ? "second true" : "second false"); });
    GameCenterPlatform::TriggerResetAchievementCallback(true);
    // Unlike the authentication callback, which is used up by its first answer, the reset callback
    // also receives this second one.
    GameCenterPlatform::TriggerResetAchievementCallback(false);
    EXPECT_EQ(resets, (std::vector<std::string>{"second true", "second false"})) << "the callback stays set";
}
} // namespace GameCenterPlatformTests

namespace GameCenterPlatformTests
{
// Loads the module's script assembly through the base fixture, so that classes and result methods
// can be found by name. It leaves the plug-in settings alone; a test that changes them has to
// reset them itself.
class GameCenterTableTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GameCenterTableTest() : ScriptAPIFixture({"QuarnEngine.GameCenterModule.dll"}) {}

    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the scripting side is up for as long
        // as the layer and its host use it.
        ScriptAPIFixture::SetUp();
        ResetGameCenterLayer();
        SetGameCenterHost(&GetGameCenterModuleHost());
    }

    void TearDown() override
    {
        ResetGameCenterLayer();
        SetGameCenterHost(nullptr);
        // Just the two statics that the tests of this fixture fill. The callback captures locals
        // of a test and must not outlive it.
        GameCenterPlatform::s_AuthenticateCallback = nullptr;
        GameCenterPlatform::s_LocalUser = nullptr;
        ScriptAPIFixture::TearDown();
    }
};

TEST_F(GameCenterTableTest, FindsEveryResultMethodAndRecordWithoutLoggingAndCallsThemByName)
{
    InitGameCenterScriptingClasses();
    const GameCenterScriptingClasses* table = GetGameCenterScriptingClasses();
    for (const GameCenterScriptingClassRow& row : kGameCenterScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = nullptr;
        // Copies the slot's bytes at the row's offset, so one loop can read slots of different
        // pointer types without casting to each of them.
        std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
        // Checks both directions: a finished row must be filled and a pending one must be empty.
        // Implementing a pending method therefore also means changing its row.
        EXPECT_EQ(slot != nullptr, !row.pending);
    }
    // Checked before the call below, so that just the lookups are covered: a name that was not
    // found would have left a line.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    // The invoker reaches the named result method: the unsupported answer refreshes the user, then calls back.
    New<GameCenterPlatform>()->get_localUser();
    std::string answer;
    GameCenterPlatform::s_AuthenticateCallback =
        ISocialService::AuthenticateCallback::FromLambda([&](bool success, Ref<System::String> error) {
            answer = std::string(success ? "true " : "false ") + Utf8(error);
        });
    ::Scripting::QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy::AuthenticateCallbackWrapper(
        0, "GameCenter is not supported");
    // The proxy was given a plain C string, so this also shows that the text was turned into a
    // script string on its way to the method.
    EXPECT_EQ(answer, "false GameCenter is not supported");
    CleanupGameCenterScriptingClasses();
}
} // namespace GameCenterPlatformTests

namespace GameCenterPlatformTests
{
TEST_F(GameCenterTableTest, AuthenticateAnswersDuringTheCallAfterTheUserIsRefreshed)
{
    // The fixture does not reset the plug-in, so the test does it at both ends, and settings from
    // other tests cannot decide this sign-in.
    ResetGameCenterPluginSettings();
    GameCenterPluginSettings settings;
    settings.storeFile = testing::TempDir() + "GameCenterTableTestsStore.json";
    settings.authenticationError = "The player declined";
    SetGameCenterPluginSettings(settings);
    Ref<GameCenterPlatform> platform = New<GameCenterPlatform>();
    // Makes the shared user that the callback reads its ID from.
    platform->get_localUser();
    std::vector<std::string> answers;
    Ref<ISocialService::AuthenticateCallback> callback =
        ISocialService::AuthenticateCallback::FromLambda([&](bool success, Ref<System::String> error) {
            // Flag, error text and ID are joined with blanks. After the declined sign-in the ID is
            // empty, which is why the first expected entry ends with a blank.
            answers.push_back(std::string(success ? "true " : "false ") + Utf8(error) + " " +
                              Utf8(GameCenterPlatform::s_LocalUser->get_id()));
        });
    platform->Authenticate(nullptr, callback);
    DeliverNextGameCenterCallback(); // the platform's handler answers through the queue
    // A player and no error: the second attempt succeeds. Leaving the error text in place would
    // make it fail like the first.
    settings.playerId = "G:7";
    settings.authenticationError.clear();
    SetGameCenterPluginSettings(settings);
    bool signedIn = false;
    // Uses the overload with a plain flag. Its callback takes the static's place, so this answer
    // does not appear among the recorded ones.
    platform->Authenticate(nullptr, ISocialService::BoolCallback::FromLambda([&](bool success) { signedIn = success; }));
    DeliverNextGameCenterCallback();
    EXPECT_TRUE(signedIn) << "the one-argument callback gets the flag";
    // The player is signed in already, so the answer comes during this call and no delivery
    // follows. The list ends up with two entries for three sign-ins.
    platform->Authenticate(nullptr, callback);
    EXPECT_EQ(answers, (std::vector<std::string>{"false The player declined ", "true <null> G:7"}))
        << "the signed-in answer carries no error text";
    ResetGameCenterPluginSettings();
}
} // namespace GameCenterPlatformTests
