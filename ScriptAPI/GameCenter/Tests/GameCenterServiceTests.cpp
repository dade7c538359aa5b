// The game-center platform from scripts through its natives, the platform layer's game service and the
// game-kit stand-in: the sign-in with and without the kit, the one-a-frame delivery, friends and users
// with their photos and the shared photo counter, the progress cache and the completion banner,
// descriptions with their images, achievements, scores split in 32-bit halves, leaderboard queries and
// the recorded views, all over the stand-in's store file.
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "Modules/GameCenter/GameCenterModule.h"
#include "Modules/GameCenter/Generated/GameCenterScriptingClasses.h"
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterAchievements.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterCallbackQueue.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterHost.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterLocalUser.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterRecords.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"
#include "StandIns/GameCenterPlugin/GameKitSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace GameCenterServiceTests
{
using namespace QuarnEngine::SocialPlatforms;
using namespace QuarnEngine::SocialPlatforms::GameCenter;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

Ref<System::String> Str(const char* text)
{
    return System::String::FromUtf8(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string("<null>");
}

// Both hooks are plain function pointers and cannot carry state, so what they record goes into
// these globals. SetUp empties them for each test.
std::vector<std::string> s_Focus;
std::vector<std::string> s_Console;

void RecordFocus(bool focused)
{
    s_Focus.emplace_back(focused ? "focus" : "no focus");
}

// Keeps the finished text of a console print so that tests can search for it. The buffer holds 511
// characters and the terminator; a longer print is cut, not refused.
bool CaptureConsole(LogType, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    s_Console.emplace_back(text);
    return false;
}

// The module's host, remembering which image bytes made which texture.
class RecordingHost final : public IGameCenterHost
{
public:
    // The class lookups go to the module's own host, so the layer works with the real script
    // classes and just the image calls are watched.
    ScriptingClassPtr PlatformClass() override { return GetGameCenterModuleHost().PlatformClass(); }
    ScriptingClassPtr AchievementDataClass() override { return GetGameCenterModuleHost().AchievementDataClass(); }
    ScriptingClassPtr ScoreDataClass() override { return GetGameCenterModuleHost().ScoreDataClass(); }
    ScriptingObjectPtr CreateDefaultUserImage() override { return GetGameCenterModuleHost().CreateDefaultUserImage(); }
    ScriptingObjectPtr TextureFromImage(const uint8_t* png, size_t size) override
    {
        ScriptingObjectPtr texture = GetGameCenterModuleHost().TextureFromImage(png, size);
        // The bytes are copied with their length, so zeros inside an image do not end the text.
        // The key is the bare address and keeps nothing alive: a lookup means something as long as
        // the texture itself still exists.
        images[texture] = std::string(reinterpret_cast<const char*>(png), size);
        return texture;
    }
    void SetPlayerFocus(bool focused) override { GetGameCenterModuleHost().SetPlayerFocus(focused); }

    // What the image of a texture was made from; "default" for one that was not.
    std::string ImageOf(const Ref<QuarnEngine::Texture2D>& texture) const
    {
        auto found = images.find(texture.Get());
        return found != images.end() ? found->second : std::string("default");
    }

    // Belongs to the fixture's host and so starts empty in each test, which lets a test count the
    // textures made from image bytes.
    std::map<const void*, std::string> images;
};

// Asks the native user for its image directly, without the script's user, so a test can compare
// what the two hold.
ScriptingObjectPtr GetUserImageOfPlatform()
{
    return GameCenterLocalUser::Get().GetUserImage();
}

// Runs the scripts, natives, callback queue and kit together. Kit completions can run at once or
// be held until a test releases them, and finished results then wait in the queue until they are
// delivered one by one; the tests move these two stages separately to show what happens in each.
class GameCenterServiceTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GameCenterServiceTest() : ScriptAPIFixture({"QuarnEngine.GameCenterModule.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        ResetGameCenterLayer();
        ResetGameCenterPluginSettings();
        // The statics are emptied before the new platform is made, so it does not meet a user, an
        // array or a loader from an earlier test.
        ResetStatics();
        SetGameCenterHost(&m_Host);
        SetGameCenterFocusHandler(&RecordFocus);
        SetConsolePrintHook(&CaptureConsole);
        // Emptied after the hooks are in place, so whatever the setup itself reported is dropped.
        s_Focus.clear();
        s_Console.clear();
        m_Settings.storeFile = testing::TempDir() + "GameCenterServiceTestsStore.json";
        std::remove(m_Settings.storeFile.c_str());
        SetGameCenterPluginSettings(m_Settings);
        m_Platform = New<GameCenterPlatform>();
    }

    void TearDown() override
    {
        // The hooks go first, so nothing printed while the layer is taken down ends up in the
        // recorded lines.
        SetConsolePrintHook(nullptr);
        SetGameCenterFocusHandler(nullptr);
        m_Platform = nullptr;
        ResetGameCenterLayer();
        SetGameCenterHost(nullptr);
        ResetStatics();
        // The image files that the tests wrote. One left behind could give a photo to a later test
        // that expects the load to fail.
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        std::remove(m_Settings.storeFile.c_str());
        ResetGameCenterPluginSettings();
        ScriptAPIFixture::TearDown();
    }

    // Called at both ends of a test. The callbacks hold references to locals of the test body, so
    // they must be gone before the next test can trigger them.
    static void ResetStatics()
    {
        GameCenterPlatform::s_AuthenticateCallback = nullptr;
        GameCenterPlatform::s_AchievementDescriptions = nullptr;
        GameCenterPlatform::s_Friends = nullptr;
        GameCenterPlatform::s_Users = nullptr;
        GameCenterPlatform::s_ResetCallback = nullptr;
        GameCenterPlatform::s_LocalUser = nullptr;
        GameCenterPlatform::s_LoadingBoards = nullptr;
    }

    // Has to follow each change of m_Settings; the members alone do not reach the plug-in. Tests
    // that change settings after signing in go on to set a new kit handler, which signs in again
    // under them.
    void Apply() { SetGameCenterPluginSettings(m_Settings); }

    // Signs the player in through the platform and delivers the queued answer.
    void SignIn(const char* id, const char* alias)
    {
        m_Settings.playerId = id;
        m_Settings.playerAlias = alias;
        Apply();
        bool signedIn = false;
        m_Platform->Authenticate(nullptr, ISocialService::BoolCallback::FromLambda([&](bool value) { signedIn = value; }));
        DeliverAll();
        ASSERT_TRUE(signedIn);
        ClearGameCenterPluginRequests();
    }

    // Stands in for the frames: one delivery each, as the player-loop step makes them.
    void DeliverAll()
    {
        // Works until the queue is empty, so results added by a delivery are delivered as well.
        // Held kit completions are not in the queue and have to be released first.
        while (GetGameCenterCallbackQueueLength() > 0)
            DeliverNextGameCenterCallback();
    }

    // An image file beside the store, holding its own name as its bytes.
    void WriteImage(const std::string& name)
    {
        // The plug-in names the path, so the kit looks for the image where it is written. The text
        // content serves as a label to compare with, not as a picture that could be decoded.
        const std::string path = GameKitImagePath(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the kit can read it.
        std::ofstream(path, std::ios::binary) << "image " << name;
        m_Files.push_back(path);
    }

    // Runs the first held completion of that label.
    static void ReleaseHeld(const std::string& label)
    {
        // The position is looked up anew for each release, because a release shortens the list and
        // may add completions that the finished call started.
        const std::vector<std::string> held = GetHeldGameKitCompletions();
        const auto at = std::find(held.begin(), held.end(), label);
        ASSERT_NE(at, held.end()) << label << " among " << testing::PrintToString(held);
        ReleaseGameKitCompletion(static_cast<size_t>(at - held.begin()));
    }

    // Makes a bool callback that adds its label and answer to the list, such as \"reset two
    // true\". The list is captured by reference and must live until the last delivery; the label
    // is copied.
    Ref<ISocialService::BoolCallback> Record(std::vector<std::string>& into, const char* label)
    {
        std::string prefix = label;
        return ISocialService::BoolCallback::FromLambda(
            [&into, prefix](bool value) { into.push_back(prefix + (value ? " true" : " false")); });
    }

    GameCenterPluginSettings m_Settings;
    Ref<GameCenterPlatform> m_Platform;
    RecordingHost m_Host;
    std::vector<std::string> m_Files;
};

TEST_F(GameCenterServiceTest, WithoutTheKitTheSignInAnswersAtOnceAndNoPlayerIsAsked)
{
    m_Settings.gameKitMissing = true;
    m_Settings.playerId = "G:1";
    Apply();
    Ref<SocialLocalUser> user = m_Platform->get_localUser();
    // Marks the user as signed in by hand, so that the callback can tell whether the refresh came
    // before it.
    user->SetAuthenticated(true);
    std::vector<std::string> answers;
    m_Platform->Authenticate(nullptr, ISocialService::AuthenticateCallback::FromLambda([&](bool ok, Ref<System::String> error) {
        answers.push_back(std::string(ok ? "true " : "false ") + Utf8(error) +
                          (GameCenterPlatform::s_LocalUser->get_authenticated() ? " signed in" : " signed out"));
    }));
    // Without the kit there is no completion to wait for, so the answer bypasses the queue and is
    // checked without a delivery.
    EXPECT_EQ(answers, (std::vector<std::string>{"false GameCenter is not supported signed out"}))
        << "during the call, after the user was refreshed";
    EXPECT_TRUE(GetGameCenterPluginRequests().empty()) << "no player is asked";
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0u);

    // Makes a default image directly from the module's host, to know its size before comparing the
    // user's image with it.
    Ref<QuarnEngine::Texture2D> first = ScriptRuntime::As<QuarnEngine::Texture2D>(GetGameCenterModuleHost().CreateDefaultUserImage());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_width(), 76);
    EXPECT_EQ(first->get_height(), 76);
    Ref<QuarnEngine::Texture2D> image = GameCenterPlatform::s_LocalUser->get_image();
    ASSERT_TRUE(image) << "never null";
    EXPECT_EQ(image->get_width(), 76);
    EXPECT_EQ(Utf8(GameCenterPlatform::s_LocalUser->get_id()), "") << "the natives' empty id";
}

TEST_F(GameCenterServiceTest, TheSignInViewTakesTheFocusAndTheAnswersAreQueued)
{
    // The view opens and closes within the Authenticate call, so both focus changes are recorded
    // before the answer has even been delivered.
    m_Settings.signInView = true;
    m_Settings.authenticationError = "The player declined";
    Apply();
    std::vector<std::string> answers;
    Ref<ISocialService::AuthenticateCallback> callback =
        ISocialService::AuthenticateCallback::FromLambda([&](bool ok, Ref<System::String> error) {
            answers.push_back(std::string(ok ? "true " : "false ") + Utf8(error));
        });
    m_Platform->Authenticate(nullptr, callback);
    EXPECT_EQ(s_Focus, (std::vector<std::string>{"no focus", "focus"}));
    EXPECT_TRUE(answers.empty()) << "queued";
    DeliverNextGameCenterCallback();
    EXPECT_EQ(answers, (std::vector<std::string>{"false The player declined"}));

    // The photo is read during the sign-in, so its file has to exist before Authenticate is
    // called.
    WriteImage("G:1");
    m_Settings.playerId = "G:1";
    m_Settings.playerAlias = "Ada";
    m_Settings.underage = true;
    Apply();
    m_Platform->Authenticate(nullptr, callback);
    DeliverNextGameCenterCallback();
    EXPECT_EQ(answers.back(), "true <null>");
    Ref<SocialLocalUser> user = GameCenterPlatform::s_LocalUser;
    EXPECT_EQ(Utf8(user->get_id()), "G:1");
    EXPECT_EQ(Utf8(user->get_userName()), "Ada");
    EXPECT_TRUE(user->get_underage());
    EXPECT_EQ(m_Host.ImageOf(user->get_image()), "image G:1") << "the photo loaded at the sign-in";

    m_Platform->Authenticate(nullptr, callback);
    EXPECT_EQ(answers.back(), "true <null>") << "signed in already: at once";
    // The second and third answers have the same text, so the count is what proves that the last
    // call answered without a delivery.
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(GameCenterServiceTest, TheSignedInPlayersPhotoIsItsPngFileLoadedIntoATexture)
{
    // Goes to the module's host directly, because this file is a real picture and is recognized by
    // its size. The text files of WriteImage would not do here.
    SetGameCenterHost(&GetGameCenterModuleHost());
    // Width 12 and height 6 with three bytes per pixel make 216 bytes. The sides differ, so
    // swapped sizes would show, and neither equals the 76 of the default image.
    const std::vector<uint8_t> png = ImageTestFiles::WritePng8(12, 6, 3, std::vector<uint8_t>(12 * 6 * 3, 200));
    const std::string path = GameKitImagePath("G:9");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    m_Files.push_back(path);
    SignIn("G:9", "Ida");
    Ref<QuarnEngine::Texture2D> photo = GameCenterPlatform::s_LocalUser->get_image();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->get_width(), 12);
    EXPECT_EQ(photo->get_height(), 6);
    // The native side returns the same object that the script's user holds, not a second texture
    // decoded from the file.
    EXPECT_EQ(ScriptRuntime::As<QuarnEngine::Texture2D>(GetUserImageOfPlatform()).Get(), photo.Get())
        << "the stored photo while signed in";
}

TEST_F(GameCenterServiceTest, QueuedResultsArriveOneAFrameInOrderAndTheLatestResetCallbackAnswers)
{
    SignIn("G:1", "Ada");
    std::vector<std::string> results;
    m_Platform->ReportScore(10, Str("distance"), Record(results, "first"));
    m_Platform->ReportScore(20, Str("distance"), Record(results, "second"));
    // The second reset replaces the callback while the first answer is still queued. Both answers
    // then find the later callback, and \"reset one\" is not heard of again.
    GameCenterPlatform::ResetAllAchievements(Record(results, "reset one"));
    GameCenterPlatform::ResetAllAchievements(Record(results, "reset two"));
    EXPECT_TRUE(results.empty());
    // Each row lists everything received so far, so a frame that delivered two results, or none,
    // would fail at its own row.
    const std::vector<std::vector<std::string>> frames = {
        {"first true"},
        {"first true", "second true"},
        {"first true", "second true", "reset two true"},
        {"first true", "second true", "reset two true", "reset two true"},
    };
    for (const std::vector<std::string>& frame : frames)
    {
        DeliverNextGameCenterCallback();
        EXPECT_EQ(results, frame);
    }
    DeliverNextGameCenterCallback();
    EXPECT_EQ(results.size(), 4u) << "an empty queue delivers nothing";
}

TEST_F(GameCenterServiceTest, TheModuleInstallsItsHostAndDeliversInThePlayerLoopStep)
{
    // The registry is shared by the whole process, and another test may have registered the module
    // already.
    if (FindModule("GameCenter") == nullptr)
        RegisterModule_GameCenter();
    const ModuleDescription* module = FindModule("GameCenter");
    ASSERT_NE(module, nullptr);
    // Puts the module's own host in the place of the recording one that SetUp installed.
    module->initialize();
    EXPECT_EQ(GetGameCenterHost(), &GetGameCenterModuleHost());
    PlayerLoopCallback step = GetPlayerLoopStepTable().callbacks[kPostLateUpdateExecuteGameCenterCallbacks];
    EXPECT_EQ(step, &DeliverNextGameCenterCallback);

    std::vector<std::string> results;
    GameCenterPlatform::s_ResetCallback = Record(results, "reset");
    // Results are queued by the name of the script method with an integer argument, which arrives
    // there as a bool: 1 gives true, 0 gives false.
    QueueGameCenterCallback("TriggerResetAchievementCallback", 1);
    QueueGameCenterCallback("TriggerResetAchievementCallback", 0);
    // Calls the function taken from the step table, so the test delivers exactly as a frame of the
    // player loop would.
    step();
    EXPECT_EQ(results, (std::vector<std::string>{"reset true"}));
    step();
    EXPECT_EQ(results, (std::vector<std::string>{"reset true", "reset false"}));

    module->cleanup();
    EXPECT_EQ(GetGameCenterHost(), nullptr);
    EXPECT_EQ(GetPlayerLoopStepTable().callbacks[kPostLateUpdateExecuteGameCenterCallbacks], step) << "the step stays";
    // Leaves the module initialized, as it was before the cleanup, and then puts the recording
    // host back for the rest of the test.
    module->initialize();
    SetGameCenterHost(&m_Host);
}

TEST_F(GameCenterServiceTest, FriendsArriveWithTheirPhotosAndTheTriggerAfterTheLast)
{
    SignIn("G:1", "Ada");
    // Gives the shared array two slots, so that the clearing by LoadFriends can be seen.
    GameCenterPlatform::ClearFriends(2);
    std::vector<std::string> results;
    m_Platform->LoadFriends(nullptr, Record(results, "friends"));
    EXPECT_EQ(GameCenterPlatform::Friends()->Length(), 0) << "ClearFriends(0) now";
    EXPECT_TRUE(results.empty());
    DeliverNextGameCenterCallback();
    EXPECT_EQ(results, (std::vector<std::string>{"friends true"})) << "the trigger a frame later";

    WriteImage("G:2");
    m_Settings.friends = {{"G:2", "Bo"}, {"G:3", "Cy"}};
    m_Settings.playerId = "G:1";
    m_Settings.holdKitCompletions = true;
    Apply();
    // Signs in at the kit again under the changed settings. The empty handler takes the answer, so
    // nothing is queued for the script and the results below stay the only ones.
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    m_Platform->LoadFriends(nullptr, Record(results, "two"));
    // The held friend list arrives: it fills the array with both profiles and starts one photo
    // load per friend, which are held in turn.
    ASSERT_TRUE(ReleaseGameKitCompletion(0)); // the friends
    Ref<System::Array<SocialUserProfile>> friends = GameCenterPlatform::Friends();
    ASSERT_EQ(friends->Length(), 2);
    EXPECT_EQ(Utf8((*friends)[1]->get_userName()), "Cy");
    EXPECT_TRUE((*friends)[0]->get_isFriend());
    EXPECT_EQ(GetHeldGameKitCompletions(), (std::vector<std::string>{"photo G:2", "photo G:3"}));
    ReleaseGameKitCompletions();
    EXPECT_EQ(m_Host.ImageOf((*friends)[0]->get_image()), "image G:2");
    // No image file was written for G:3, so its load fails. A failure still counts as finished;
    // otherwise the trigger would wait for it forever.
    EXPECT_EQ(m_Host.ImageOf((*friends)[1]->get_image()), "default") << "a failed photo keeps a default image";
    DeliverAll();
    EXPECT_EQ(results.back(), "two true");
    EXPECT_EQ(GameCenterPlatform::s_LocalUser->get_friends()->Length(), 2);
}

TEST_F(GameCenterServiceTest, UsersArriveInIndexOrderWithTheTriggerAfterTheLastPhotoWhateverItsOrder)
{
    SignIn("G:1", "Ada");
    std::vector<std::string> loaded;
    Ref<ISocialService::ProfilesCallback> callback =
        ISocialService::ProfilesCallback::FromLambda([&](Ref<System::Array<SocialUserProfile>> users) {
            std::string all = std::to_string(users->Length()) + ":";
            for (const Ref<SocialUserProfile>& user : *users)
                if (user)
                    all += " " + Utf8(user->get_id()) + (user->get_isFriend() ? "(friend)" : "");
            loaded.push_back(all);
        });
    // Leaves one empty slot in the shared array. The callback skips null users, so this array is
    // reported as \"1:\" with no ID behind it.
    GameCenterPlatform::ClearUsers(1);
    m_Platform->LoadUsers(System::Array<System::String>::New(0), callback);
    EXPECT_EQ(GameCenterPlatform::Users()->Length(), 1) << "no ClearUsers for an empty id array";
    DeliverAll();
    EXPECT_EQ(loaded, (std::vector<std::string>{"1:"})) << "the earlier array, not cleared";

    for (const char* id : {"G:4", "G:5", "G:6"})
        WriteImage(id);
    // G:5 is known as a friend and the other two as plain players, so the load has to ask for both
    // lists and join them in the order of the requested IDs.
    m_Settings.friends = {{"G:5", "Eve"}};
    m_Settings.players = {{"G:4", "Dan"}, {"G:6", "Fay"}};
    m_Settings.holdKitCompletions = true;
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    Ref<System::Array<System::String>> ids = System::Array<System::String>::New(3);
    (*ids)[0] = Str("G:4");
    (*ids)[1] = Str("G:5");
    (*ids)[2] = Str("G:6");
    m_Platform->LoadUsers(ids, callback);
    // Index 0 is used twice, because the first release removes the players and moves the friends
    // to the front.
    ReleaseGameKitCompletion(0); // the players
    ReleaseGameKitCompletion(0); // the friends
    EXPECT_EQ(GetHeldGameKitCompletions(), (std::vector<std::string>{"photo G:4", "photo G:5", "photo G:6"}));
    // Releasing index 2, then 0, then 0 again finishes G:6, G:4 and G:5 in that order: the list
    // closes up after each release.
    ReleaseGameKitCompletion(2);
    ReleaseGameKitCompletion(0);
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0u) << "not before the third photo";
    ReleaseGameKitCompletion(0);
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 1u);
    DeliverAll();
    EXPECT_EQ(loaded.back(), "3: G:4 G:5(friend) G:6");
    Ref<System::Array<SocialUserProfile>> users = GameCenterPlatform::Users();
    // The photos finished out of order, so this shows that each one went to the slot of its own
    // user and not to the next free one.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_Host.ImageOf((*users)[i]->get_image()), "image " + Utf8((*users)[i]->get_id()));
}

// The finished photos of all user loads are counted together, while each load compares that count
// with its own total. Which load answers therefore depends on how their photos interleave.
TEST_F(GameCenterServiceTest, InterleavedUserLoadsShareThePhotoCounter)
{
    SignIn("G:1", "Ada");
    m_Settings.players = {{"G:4", "Dan"}, {"G:5", "Eve"}, {"G:6", "Fay"}, {"G:7", "Gus"}};
    m_Settings.holdKitCompletions = true;
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    struct Case
    {
        std::vector<std::string> first;
        std::vector<std::string> second;
        // The photos in completion order, by label.
        std::vector<std::string> order;
        std::vector<std::string> triggers;
    };
    // In the first case G:6 brings the shared count to 1, the total of the second load, which
    // answers. G:4 then brings it to 2, the total of the first load, so that one answers next.
    const Case cases[] = {
        {{"G:4", "G:5"}, {"G:6"}, {"photo G:6", "photo G:4", "photo G:5"}, {"second", "first"}},
        // The second load's first photo brings the shared count to its total of 2: it answers then, once,
        // and the first load never does.
        {{"G:4", "G:5"}, {"G:6", "G:7"}, {"photo G:4", "photo G:6", "photo G:5", "photo G:7"}, {"second"}},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> triggers;
        // Starts a load and releases its player and friend lists at once. After two calls the
        // photos of both loads are held together and can be finished in any order.
        auto load = [&](const std::vector<std::string>& list, const char* label) {
            Ref<System::Array<System::String>> ids = System::Array<System::String>::New(static_cast<int32_t>(list.size()));
            for (size_t i = 0; i < list.size(); ++i)
                (*ids)[static_cast<int32_t>(i)] = Str(list[i].c_str());
            // The callback runs long after this helper has returned, so it takes its own copy of
            // the label.
            std::string name = label;
            m_Platform->LoadUsers(ids, ISocialService::ProfilesCallback::FromLambda(
                                           [&triggers, name](Ref<System::Array<SocialUserProfile>>) { triggers.push_back(name); }));
            ReleaseHeld("players");
            ReleaseHeld("friends");
        };
        load(test.first, "first");
        load(test.second, "second");
        for (const std::string& photo : test.order)
            ReleaseHeld(photo);
        DeliverAll();
        EXPECT_EQ(triggers, test.triggers);
        // The count lives in the layer and would carry over into the next case. The recording host
        // is set again after the reset.
        ResetGameCenterLayer();
        SetGameCenterHost(&m_Host);
    }
}

TEST_F(GameCenterServiceTest, ProgressIsSentOnlyAboveTheCachedPercentAndCarriesTheBannerOnceAsked)
{
    // Stored before the sign-in, so that the cache knows 60 percent for \"bridge\" by the time of
    // the first report.
    StoreGameCenterProgress("G:1", "bridge", 60.0f);
    SignIn("G:1", "Ada");
    struct Report
    {
        const char* identifier;
        double percent;
        const char* sent; // the kit's request, or null
        const char* answer;
    };
    // A report is sent only when it is strictly higher than the cached percentage, and then
    // becomes the cached one: 50 is below 60 and stays here, 70 goes out, and a second 70 does
    // not. The answer is false for a report that was held back.
    const Report reports[] = {
        {"bridge", 50, nullptr, "false"},
        {"bridge", 70, "report bridge 70", "true"},
        {"bridge", 70, nullptr, "false"},
        {"tower", 50, "report tower 50", "true"}, // not in the cache: made, cached and sent
        {"tower", 40, nullptr, "false"},
        {"arch", 100, "report arch 100", "true"},
        {"arch", 100, nullptr, "false"},
    };
    for (const Report& report : reports)
    {
        SCOPED_TRACE(std::string(report.identifier) + " " + std::to_string(report.percent));
        ClearGameCenterPluginRequests();
        std::vector<std::string> answers;
        m_Platform->ReportProgress(Str(report.identifier), report.percent, Record(answers, "progress"));
        std::vector<std::string> expected;
        if (report.sent != nullptr)
            expected.push_back(report.sent);
        // Other requests may be recorded around a report, so the list is reduced to the reports
        // before it is compared.
        std::vector<std::string> sent;
        for (const std::string& request : GetGameCenterPluginRequests())
            if (request.rfind("report", 0) == 0)
                sent.push_back(request);
        EXPECT_EQ(sent, expected);
        EXPECT_TRUE(answers.empty()) << "queued";
        // A report that was held back is answered through the queue as well, so scripts see the
        // same timing in both cases.
        DeliverAll();
        EXPECT_EQ(answers, (std::vector<std::string>{std::string("progress ") + report.answer}));
    }
    // The refused 40 did not lower the cached value.
    EXPECT_EQ(GetCachedGameCenterProgress("tower"), 50.0);
    EXPECT_EQ(GetGameCenterStoredProgress("G:1", "bridge"), 70.0f) << "the plug-in's store holds the engine's report";

    ClearGameCenterPluginRequests();
    GameCenterPlatform::ShowAchievementBanner(true);
    // An unknown achievement at 10 percent: the banner request goes along even though nothing was
    // completed. The null callback shows that an answer without a receiver can still be delivered.
    m_Platform->ReportProgress(Str("span"), 10, nullptr);
    EXPECT_EQ(GetGameCenterPluginRequests(), (std::vector<std::string>{"report span 10 banner"}));
    DeliverAll();
}

TEST_F(GameCenterServiceTest, DescriptionsArriveWithTheImagesThatLoadedAndTheTriggerAfterTheLast)
{
    SignIn("G:1", "Ada");
    WriteImage("bridge");
    // \"bridge\" has an image file and \"tower\" has none, so one image load succeeds and the
    // other fails. The empty texts of \"tower\" show how missing text arrives in the script.
    m_Settings.achievements = {{"bridge", "Bridge", "Built", "Build one", true, 20}, {"tower", "Tower", "", "", false, 5}};
    m_Settings.holdKitCompletions = true;
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    std::vector<int32_t> delivered;
    m_Platform->LoadAchievementDescriptions(ISocialService::DescriptionsCallback::FromLambda(
        [&](Ref<System::Array<SocialAchievementDescription>> all) { delivered.push_back(all->Length()); }));
    // Delivers the descriptions themselves. The array can be read from here on, but the script is
    // not called until both image loads have finished.
    ReleaseGameKitCompletion(0);
    Ref<System::Array<SocialAchievementDescription>> descriptions = GameCenterPlatform::AchievementDescriptions();
    ASSERT_EQ(descriptions->Length(), 2);
    EXPECT_EQ(Utf8((*descriptions)[0]->get_title()), "Bridge");
    EXPECT_EQ(Utf8((*descriptions)[0]->get_achievedDescription()), "Built");
    EXPECT_EQ(Utf8((*descriptions)[1]->get_achievedDescription()), "<null>") << "no text: null";
    EXPECT_EQ(GetHeldGameKitCompletions(), (std::vector<std::string>{"image bridge", "image tower"}));
    // Finishing the failing image first shows that it is counted without being stored, and that it
    // does not set off the trigger early.
    ReleaseGameKitCompletion(1); // the failing one first
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0u);
    ReleaseGameKitCompletion(0);
    EXPECT_EQ(m_Host.ImageOf((*descriptions)[0]->get_image()), "image bridge");
    EXPECT_EQ(m_Host.images.size(), 1u) << "one image set, for the one that loaded";
    DeliverAll();
    EXPECT_EQ(delivered, (std::vector<int32_t>{2}));

    m_Settings.holdKitCompletions = false;
    m_Settings.metadataError = "No network";
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    m_Platform->LoadAchievementDescriptions(ISocialService::DescriptionsCallback::FromLambda(
        [&](Ref<System::Array<SocialAchievementDescription>> all) { delivered.push_back(all->Length()); }));
    // On an error the clearing goes through the queue too, ahead of the trigger. The script
    // therefore keeps its two old descriptions until the delivery and then receives an empty
    // array.
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 2u) << "the clear and the trigger, both queued";
    DeliverAll();
    EXPECT_EQ(delivered, (std::vector<int32_t>{2, 0}));
    EXPECT_NE(std::find(s_Console.begin(), s_Console.end(), "Failed to load achievement descriptions No network\n"),
              s_Console.end());
}

TEST_F(GameCenterServiceTest, AchievementsLoadFromTheStoreAndAnEmptyListCallsBackWithAnEmptyArray)
{
    SignIn("G:1", "Ada");
    std::vector<std::string> loaded;
    // Writes each achievement as its ID and whole percentage, followed by \" done \" or a blank,
    // so the expected text ends with a blank.
    Ref<ISocialService::AchievementsCallback> callback =
        ISocialService::AchievementsCallback::FromLambda([&](Ref<System::Array<SocialAchievement>> all) {
            std::string text;
            for (const Ref<SocialAchievement>& one : *all)
                text += Utf8(one->get_id()) + "=" + std::to_string(static_cast<int>(one->get_percentCompleted())) +
                        (one->get_completed() ? " done " : " ");
            loaded.push_back(text);
        });
    // Lines from the sign-in may already be there, so the test compares counts instead of
    // expecting a fixed number.
    const size_t before = m_Log.GetEntries().size();
    m_Platform->LoadAchievements(callback);
    EXPECT_EQ(loaded, (std::vector<std::string>{""})) << "at once, empty";
    EXPECT_EQ(m_Log.GetEntries().size(), before + 1) << "one log line for the empty list";

    // Written straight into the store, past the engine's cache. Only a load can bring these values
    // in, which the cache check at the end relies on.
    StoreGameCenterProgress("G:1", "arch", 100.0f);
    StoreGameCenterProgress("G:1", "bridge", 30.0f);
    m_Platform->LoadAchievements(callback);
    EXPECT_EQ(loaded.back(), "arch=100 done bridge=30 ");
    EXPECT_EQ(GetCachedGameCenterProgress("bridge"), 30.0) << "the load replaces the cache";
}

TEST_F(GameCenterServiceTest, ScoresAreReportedToTheStoreAndTheTopScoreIsOneScoreRankOneAllTime)
{
    SignIn("G:1", "Ada");
    std::vector<std::string> results;
    // 4294967296 splits into a high half of 1 and a low half of 0, so losing the high half, or
    // swapping the two, changes the value.
    const int64_t big = int64_t{1} << 32;
    m_Platform->ReportScore(big, Str("distance"), Record(results, "score"));
    DeliverAll();
    EXPECT_EQ(results, (std::vector<std::string>{"score true"}));
    m_Settings.playerId = "G:2";
    Apply();
    // Switches the kit to G:2, so that a second player's lower score stands on the same board.
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    m_Platform->ReportScore(5, Str("distance"), nullptr);
    DeliverAll();

    ClearGameCenterPluginRequests();
    std::vector<std::string> scores;
    m_Platform->LoadScores(Str("distance"), ISocialService::ScoresCallback::FromLambda([&](Ref<System::Array<SocialScore>> all) {
        for (const Ref<SocialScore>& one : *all)
            scores.push_back(Utf8(one->get_userID()) + " " + std::to_string(one->get_value()) + " rank " +
                             std::to_string(one->get_rank()));
    }));
    EXPECT_EQ(GetGameCenterPluginRequests(), (std::vector<std::string>{"load scores distance 1 1 2 0"}));
    // G:2 is the player signed in now, yet the result is the score of G:1: the query returns the
    // best of the board, not the player's own.
    EXPECT_EQ(scores, (std::vector<std::string>{"G:1 4294967296 rank 1"}));

    // The record's halves as the script side's layout holds them.
    GameKit::Score score;
    score.leaderboard = "distance";
    score.value = big;
    // The array has the script's element class and the native record's size. Both sides address
    // its elements by that size, so the two structures have to keep the same layout.
    ScriptingArrayPtr array = ScriptingArrayNew(GetGameCenterModuleHost().ScoreDataClass(), sizeof(::GcScoreData), 1);
    FillScoreData(array, 0, score);
    // The leading colons pick the native record; the name without them is the script's record of
    // the same name. Both pointers look at one element.
    const auto* raw = static_cast<const ::GcScoreData*>(ScriptingArrayGetElementAddress(array, sizeof(::GcScoreData), 0));
    EXPECT_EQ(raw->valueLow, 0);
    EXPECT_EQ(raw->valueHigh, 1);
    const auto* script = static_cast<const QuarnEngine::SocialPlatforms::GameCenter::GcScoreData*>(ScriptingArrayGetElementAddress(array, sizeof(::GcScoreData), 0));
    EXPECT_EQ(script->m_Value, big) << "the script side reads the halves as one value";
    EXPECT_EQ(Utf8(script->m_Category), "distance");
    EXPECT_EQ(raw->playerID, nullptr) << "no text: null";
}

TEST_F(GameCenterServiceTest, LeaderboardQueriesLoadAfterTheirPlayersAndFillTheBoard)
{
    SignIn("G:1", "Ada");
    m_Settings.players = {{"G:2", "Bo"}};
    m_Settings.leaderboardTitles = {{"distance", "Longest bridge"}};
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    m_Platform->ReportScore(300, Str("distance"), nullptr);
    m_Settings.playerId = "G:2";
    Apply();
    // Applying the settings and setting a handler makes G:2 the kit's player, so the two scores
    // belong to different players. The same two steps bring G:1 back below.
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    m_Platform->ReportScore(900, Str("distance"), nullptr);
    m_Settings.playerId = "G:1";
    m_Settings.holdKitCompletions = true;
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    // Empties the queue of the answers to the two reports, which have no callback, before the
    // results of the queries are counted.
    DeliverAll();

    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    board->set_id(Str("distance"));
    Ref<System::Array<System::String>> filter = System::Array<System::String>::New(2);
    (*filter)[0] = Str("G:1");
    (*filter)[1] = Str("G:2");
    // A filter with player IDs makes the loader fetch those players first and ask for the scores
    // only when they have arrived.
    board->SetUserFilter(filter);
    std::vector<std::string> results;
    m_Platform->LoadScores(board, Record(results, "board"));
    m_Platform->LoadScores(board, Record(results, "again"));
    // The platform makes a loader per call even for the same board, so two loads of one board run
    // side by side.
    Ref<System::Collections::Generic::List<GcLeaderboard>> loaders = GameCenterPlatform::LoadingBoards();
    ASSERT_EQ(loaders->Count(), 2) << "two loaders for two loads";
    EXPECT_FALSE(m_Platform->IsLoading(board)) << "players not loaded: no platform leaderboard";
    EXPECT_EQ(GetHeldGameKitCompletions(), (std::vector<std::string>{"players", "players"}));
    // Completes the players of the first loader, which then asks for its scores. The held list is
    // now the second loader's players at index 0 and those scores at index 1.
    ReleaseGameKitCompletion(0);
    EXPECT_TRUE(m_Platform->IsLoading(board)) << "the first loader's flag";
    EXPECT_FALSE((*loaders)[1]->Loading());
    ReleaseGameKitCompletion(1); // the first loader's scores
    EXPECT_FALSE(m_Platform->IsLoading(board));
    EXPECT_EQ(Utf8(board->get_title()), "Longest bridge");
    EXPECT_EQ(board->get_maxRange(), 2u);
    ASSERT_EQ(board->get_scores()->Length(), 2);
    EXPECT_EQ((*board->get_scores())[0]->get_value(), 900);
    // The scores are 900 for G:2 and 300 for G:1, so the local player comes second. Both players
    // have a score, which also gives the range of 2 above.
    EXPECT_EQ(board->get_localUserScore()->get_rank(), 2);

    // The second loader is disposed while its players load: its completion leaves the board alone.
    board->SetTitle(Str("kept"));
    (*loaders)[1]->Release();
    // Runs the second loader's held completion after its release. Its callback \"again\" is not
    // called either, which is why one result is expected below.
    ReleaseGameKitCompletions();
    EXPECT_EQ(Utf8(board->get_title()), "kept");
    DeliverAll();
    EXPECT_EQ(results, (std::vector<std::string>{"board true"}));

    m_Settings.failingKitCalls = {"load scores"};
    m_Settings.holdKitCompletions = false;
    Apply();
    GameKit::SetAuthenticateHandler([](bool, const GameKit::Error&) {});
    // Without a filter there are no players to wait for, and the load goes straight to the failing
    // score request.
    board->SetUserFilter(nullptr);
    m_Platform->LoadScores(board, Record(results, "failed"));
    DeliverAll();
    EXPECT_EQ(results.back(), "failed false");
    // The failure reaches the console with the kit's own text and a line break, while the script
    // just receives false.
    EXPECT_NE(std::find(s_Console.begin(), s_Console.end(), std::string("Failed to load scores ") + kGameKitFailureText + "\n"),
              s_Console.end());
}

// Signing in clears the recorded requests, so the list at the end holds exactly what the views
// did.
TEST_F(GameCenterServiceTest, TheViewsAreRecordedAndTakeTheFocusUntilTheyFinish)
{
    SignIn("G:1", "Ada");
    m_Platform->ShowAchievementsUI();
    // Asserted, because the next line reads through the pointer.
    ASSERT_TRUE(GameKit::GetShownGameCenterView());
    EXPECT_EQ(GameKit::GetShownGameCenterView()->state, GameKit::ViewState::Achievements);
    EXPECT_EQ(s_Focus, (std::vector<std::string>{"no focus"}));
    // Closing the view is what returns the focus. Unlike the sign-in view, this one stays open
    // after the call that showed it.
    EXPECT_TRUE(FinishGameCenterView());
    EXPECT_EQ(s_Focus, (std::vector<std::string>{"no focus", "focus"}));
    EXPECT_FALSE(GameKit::GetShownGameCenterView());

    GameCenterPlatform::ShowLeaderboardUI(Str("distance"), LeaderboardTimeScope::Week);
    EXPECT_EQ(GameKit::GetShownGameCenterView()->leaderboard, "distance");
    // The script's time scope reaches the kit as the same number, so both sides have to keep their
    // values in step.
    EXPECT_EQ(GameKit::GetShownGameCenterView()->timeScope, static_cast<int32_t>(LeaderboardTimeScope::Week));
    FinishGameCenterView();
    // Without arguments the view gets no board and covers all time. It is still open at the end,
    // so the list below has three views but two dismissals.
    m_Platform->ShowLeaderboardUI();
    EXPECT_EQ(GameKit::GetShownGameCenterView()->leaderboard, "");
    EXPECT_EQ(GameKit::GetShownGameCenterView()->timeScope, GameKit::kTimeScopeAllTime);
    EXPECT_EQ(GetGameCenterPluginRequests(), (std::vector<std::string>{"show achievements", "dismiss", "show leaderboards",
                                                                       "dismiss", "show leaderboards"}));
}
} // namespace GameCenterServiceTests
