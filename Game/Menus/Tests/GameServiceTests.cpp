// The game service's set-up and its manager: the back end chosen by the two flags and the editor (a
// missing back end answers 1, logs, and signs nobody in); the simulation's sign-in, empty load and
// confirmations; the stored sign-in choices at start; requests without a back end answer 1 and reach
// nothing, with one they reach it; the four service buttons by the state of the service (signed in, not
// signed in, no back end), and the sign-in button without its services component; progress reports
// (lower progress is not sent, a report before the load waits and goes after it); the achievement test
// list's entries and its ten-point steps, clamped at 100 and starting from a negative reading. The
// platform's back end talks to the game-service plug-in stand-in, whose request log the tests read; its
// answers arrive as notifications between frames.
#include "Game/Menus/Achievements/AchievementListBuilder.h"
#include "Game/Menus/Achievements/AchievementProgressButton.h"
#include "Game/Menus/Achievements/AchievementProgressItem.h"
#include "Game/Menus/PlatformServices/AutoSignIn.h"
#include "Game/Menus/PlatformServices/GamePlatformServices.h"
#include "Game/Menus/PlatformServices/ShowAchievementsButton.h"
#include "Game/Menus/PlatformServices/ShowLeaderboardsButton.h"
#include "Game/Menus/PlatformServices/ShowServiceScreenButton.h"
#include "Game/Menus/PlatformServices/SignInButton.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/Tracking/GamersNetworkBackends.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace GameServiceTests
{
using Brenvik::AchievementListBuilder;
using Brenvik::AchievementProgressButton;
using Brenvik::AchievementProgressItem;
using Brenvik::AutoSignIn;
using Brenvik::GamePlatformServices;
using OstrevanTracking::GameCenterImplementation;
using OstrevanTracking::GamersNetwork;
using OstrevanTracking::GamersNetworkAchievement;
using OstrevanTracking::GamersNetworkSimulation;
using QuarnEngine::Application;
using QuarnEngine::GameObject;
using QuarnEngine::PlayerPrefs;

// Runs the service manager over scenes built anew for the case at hand, with the simulation, the
// plug-in's back end or both as components beside it. A test builds the object with MakeServices,
// connects, lets frames pass so that answers arrive, and then compares the manager's state, the
// plug-in's request log and the engine's log. The plug-in's settings, its request log, the stored
// preferences and the static GamersNetwork calls are shared by the whole process. Loops that build
// services therefore destroy them before the next round, and the player's acceptance must be set
// before the connect that is to meet it.
enum class Backend
{
    None,
    Simulation,
    Platform,
};

// Keeps no data members of its own: the state that could leak between tests sits in statics,
// preferences and the store file, so it is cleared both before and after a test.
class GameServiceTest : public MenuSceneFixture
{
public:
    // Progress put in the store under this id is found at sign-in because SetPlayer signs in the
    // same id.
    static constexpr const char* kPlayer = "G:1";
    // Frames past the simulation's sign-in and empty load (one second each).
    static constexpr int kSimulationFrames = 150;
    // Frames past the report loop's first flush (one second after it starts).
    static constexpr int kFlushFrames = 70;

    // The player is set last, because ForgetPlatform resets the plug-in's settings and the player
    // is among them.
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        PlayerPrefs::DeleteKey(SCRIPT_STR(AutoSignIn::kChoiceKey));
        ForgetPlatform();
        SetPlayer(true);
    }
    void TearDown() override
    {
        // The flag is static, and the last case of the back-end test leaves it true. Left set, it
        // would make the next test's manager choose the simulation.
        Application::runsInEditorForTests = false;
        PlayerPrefs::DeleteKey(SCRIPT_STR(AutoSignIn::kChoiceKey));
        MenuSceneFixture::TearDown();
        // Comes after the scene is gone, so whatever the components did to the plug-in while being
        // destroyed is cleared too.
        ForgetPlatform();
    }
    // The plug-in with nothing stored, nothing asked and nobody subscribed.
    static void ForgetPlatform()
    {
        OstrevanTracking::GameCenterPluginReceiver::ResetForTests();
        // The store file's path is one of the settings, so they go back to their defaults before
        // the path is asked for. The second reset follows the deletion, so that nothing read from
        // the old file stays. A file that does not exist is no error here: the result of the
        // removal is ignored.
        ResetGameCenterPluginSettings();
        std::remove(GetGameCenterStorePath().c_str());
        ResetGameCenterPluginSettings();
    }
    // Whether the platform's player accepts the next sign-in.
    static void SetPlayer(bool accepts) { SetGameCenterPluginPlayer(accepts ? kPlayer : "", "Ada"); }
    static const std::vector<std::string>& Requests() { return GetGameCenterPluginRequests(); }

    // Handles to what MakeServices built. The manager is set; a back end that was not asked for
    // stays null.
    struct Services
    {
        Ref<GamePlatformServices> manager;
        Ref<GamersNetworkSimulation> simulation;
        Ref<GameCenterImplementation> platform;
    };
    // The services' object with the back-end components asked for and the achievements named.
    Services MakeServices(bool withSimulation, bool withPlatform, std::vector<const char*> achievementIds = {},
                          bool forceSimulation = false, bool useServiceInEditor = false)
    {
        Ref<GameObject> go = Make("services");
        // The object stays inactive while it is put together, so the manager's start-up code finds
        // its flags, its achievements and the back ends in place when SetActive(true) runs at the
        // end.
        go->SetActive(false);
        Services made;
        made.manager = go->AddComponent<GamePlatformServices>();
        made.manager->forceSimulation = forceSimulation;
        made.manager->useServiceInEditor = useServiceInEditor;
        for (const char* id : achievementIds)
        {
            Ref<GamersNetworkAchievement> achievement = ScriptRuntime::New<GamersNetworkAchievement>();
            achievement->id = Text(id);
            // The same text serves as the game's id and as the plug-in's id, so an achievement
            // made as "bridge" shows up in the request log as "report bridge 50".
            achievement->platformIds->set_Item(SCRIPT_STR("GameCenter"), Text(id));
            made.manager->achievements->Add(achievement);
        }
        // Leaving the simulation out while the flags choose it is how tests get a manager with no
        // back end, even when the platform's component is on the object.
        if (withSimulation)
            made.simulation = go->AddComponent<GamersNetworkSimulation>();
        if (withPlatform)
            made.platform = go->AddComponent<GameCenterImplementation>();
        go->SetActive(true);
        return made;
    }
    static Backend ChosenBackend(const Services& services)
    {
        // The manager hands out its back end through another type, whose pointer may differ from
        // the component's address. Both sides are brought to System::Object before they are
        // compared. A null back end stays null through the cast and gives None.
        auto* backend = dynamic_cast<System::Object*>(services.manager->get_Backend().Get());
        if (backend == nullptr)
            return Backend::None;
        // Platform is found by elimination: a back end that is not the simulation counts as the
        // platform's. With no simulation made, the comparison is against null and any back end
        // gives Platform.
        return backend == static_cast<System::Object*>(services.simulation.Get()) ? Backend::Simulation
                                                                                   : Backend::Platform;
    }
    // The button with the canvas button it answers, initialised, below the parent.
    template <class T> Ref<Brenvik::ButtonClickHandler> MakeButton(Ref<GameObject> parent)
    {
        // The parent matters for the sign-in button, which looks for the manager from where it
        // stands: below the services' object it works, below an unrelated menu it does not. The
        // two frames let the handler's start-up run before a test presses it.
        Ref<GameObject> holder = Make("button", parent);
        holder->AddComponent<QuarnEngine::UI::Button>();
        Ref<T> button = holder->AddComponent<T>();
        RunFrames(2);
        return button;
    }
    // Compares the whole text, so "report bridge 5" would not count "report bridge 50". It counts
    // from the last clearing of the log.
    static int CountOfRequest(const std::string& request)
    {
        int count = 0;
        for (const std::string& made : Requests())
            count += made == request ? 1 : 0;
        return count;
    }
};

TEST_F(GameServiceTest, TheBackendFollowsTheTwoFlagsAndTheEditor)
{
    struct Case
    {
        const char* what;
        bool editor;
        bool forceSimulation;
        bool useServiceInEditor;
        bool withSimulation;
        Backend expected;
        // What ConnectBackend answers: 0 when there is a back end to connect, 1 when there is
        // none.
        int32_t result;
    };
    // forceSimulation wins over the rest. Without it, the editor gets the simulation unless
    // useServiceInEditor is set, and a device gets the platform's. With editor, forceSimulation
    // and useServiceInEditor all true the result is still Simulation. The last row chooses the
    // simulation on an object without one, and the manager does not fall back to the platform's
    // component.
    const Case cases[] = {
        {"a device, both flags clear: the platform's", false, false, false, true, Backend::Platform, 0},
        {"the editor, both flags clear: the simulation", true, false, false, true, Backend::Simulation, 0},
        {"the editor with the real service: the platform's", true, false, true, true, Backend::Platform, 0},
        {"always simulated on a device", false, true, false, true, Backend::Simulation, 0},
        {"always simulated, also with the real service in the editor", true, true, true, true, Backend::Simulation, 0},
        {"the simulation chosen but missing", true, false, false, false, Backend::None, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Application::runsInEditorForTests = c.editor;
        m_Log.Clear();
        Services services = MakeServices(c.withSimulation, true, {}, c.forceSimulation, c.useServiceInEditor);

        // The platform's component is on the object in every case, so an empty log afterwards
        // shows that a back end not chosen is left alone.
        ClearGameCenterPluginRequests();
        EXPECT_EQ(services.manager->ConnectBackend(), c.result);
        // The wait is sized for the simulation, the slower of the two; the plug-in's answers take
        // about two frames in the other tests.
        RunFrames(kSimulationFrames);

        EXPECT_EQ(ChosenBackend(services), c.expected);
        EXPECT_EQ(services.manager->get_SignedIn(), c.expected != Backend::None);
        EXPECT_EQ(services.manager->get_Connected(), c.expected != Backend::None);
        EXPECT_EQ(Requests().empty(), c.expected != Backend::Platform) << "nothing asked of it";
        EXPECT_EQ(m_Log.HasEntryContaining(GamePlatformServices::kNoBackendText), c.expected == Backend::None);
        // Destroyed at once, not at the end of a frame, so the next case does not start with two
        // managers alive.
        QuarnEngine::Object::DestroyImmediate(services.manager->get_gameObject());
    }
}

TEST_F(GameServiceTest, AConnectWhileSignedInKeepsTheBackendAndOneThatNeverSignedInStartsAgain)
{
    Services services = MakeServices(false, true);
    ASSERT_EQ(services.manager->ConnectBackend(), 0);
    // The sign-in's answer must arrive before the second connect. A manager not yet signed in
    // would connect again, and the log would hold "authenticate" twice.
    RunFrames(2);
    EXPECT_EQ(services.manager->ConnectBackend(), 0);
    RunFrames(2);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"authenticate", "load metadata", "load achievements"}));

    // The player refuses from here on, so the new connect stops after "authenticate": the log
    // grows from three entries to four, with no loads behind it.
    SetPlayer(false);
    services.manager->OnSignedOut();
    // Holding the old record keeps it alive, so the new one cannot be given the same address and
    // the comparison below means something.
    Ref<OstrevanTracking::GamersNetworkCallbacks> first = services.platform->callbacks;
    EXPECT_EQ(services.manager->ConnectBackend(), 0);
    RunFrames(2);
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"authenticate", "load metadata", "load achievements", "authenticate"}));
    EXPECT_NE(services.platform->callbacks.Get(), first.Get()) << "disconnected, then connected with a new record";
    EXPECT_FALSE(services.manager->get_SignedIn());
}

TEST_F(GameServiceTest, TheSimulationSignsInLoadsNothingAndConfirmsEveryReportAtOnce)
{
    Services services = MakeServices(true, false, {"first"}, true);
    int signIns = 0;
    // Set before the connect, so the first sign-in is counted. The lambda writes to a local of
    // this test and must not be called after it returns.
    services.manager->onSignedIn = System::Action<>::FromLambda([&signIns] { ++signIns; });
    ASSERT_EQ(services.manager->ConnectBackend(), 0);
    RunFrames(kSimulationFrames);
    EXPECT_TRUE(services.manager->get_SignedIn());
    EXPECT_EQ(services.manager->get_AchievementLoadState(), OstrevanTracking::AchievementLoadStates::kLoaded);
    Ref<GamersNetworkAchievement> first = (*services.manager->achievements)[0];
    // The value -1 means that no progress is known, which differs from a known progress of 0. The
    // load still ends as loaded, although it brought nothing.
    EXPECT_FLOAT_EQ(first->confirmed, -1.0f) << "nothing loaded";

    // Calls the manager's handler directly, as a back end reporting twice would; the count stays
    // at 1.
    services.manager->OnSignedIn();
    EXPECT_EQ(signIns, 1) << "a second sign-in report is ignored";
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("first"), 20.0f), 0);
    // No frame runs between the report and this check: the simulation confirms inside the call, so
    // 20 is already confirmed and nothing is left in flight.
    EXPECT_FLOAT_EQ(first->confirmed, 20.0f);
    EXPECT_FLOAT_EQ(first->inFlight, -1.0f);

    // Asked of the back end and not of the manager, so the manager can know of it only by being
    // told.
    services.simulation->Disconnect();
    EXPECT_FALSE(services.manager->get_SignedIn());
}

TEST_F(GameServiceTest, TheStoredChoiceDecidesWhetherTheStartSignsIn)
{
    struct Case
    {
        const char* what;
        int32_t stored; // -1: nothing stored
        bool signInOnFirstStart;
        int startSignIns; // besides the one of the initialisation
        int32_t storedAfter;
    };
    // With 2 stored the start asks for nothing more, and with 1 it signs in and keeps the 1. With
    // 0 or nothing stored, signInOnFirstStart decides: if set, the start signs in and stores 2,
    // otherwise the preference is left as it was. So 0 with the flag set gives two "authenticate"
    // requests, one from the initialisation and one from the start, and 2 stored.
    const Case cases[] = {
        {"nothing stored, first start wanted: signs in and stores 2", -1, true, 1, 2},
        {"nothing stored, not wanted: nothing", -1, false, 0, -1},
        {"0 stored, first start wanted", 0, true, 1, 2},
        {"0 stored, not wanted", 0, false, 0, 0},
        {"1: every start", 1, false, 1, 1},
        {"1: every start, first start wanted too", 1, true, 1, 1},
        {"2: the first sign-in happened", 2, true, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written or deleted in each round, because the case before may have left a 2 behind.
        if (c.stored >= 0)
            PlayerPrefs::SetInt(SCRIPT_STR(AutoSignIn::kChoiceKey), c.stored);
        else
            PlayerPrefs::DeleteKey(SCRIPT_STR(AutoSignIn::kChoiceKey));
        // A player who never signs in makes every request connect again, so each one is seen.
        Services services = MakeServices(false, true);
        SetPlayer(false);
        ClearGameCenterPluginRequests();
        Ref<GameObject> menu = Make("menu");
        // Inactive until signInOnFirstStart is set, so the component's start-up reads the case's
        // value.
        menu->SetActive(false);
        menu->AddComponent<AutoSignIn>()->signInOnFirstStart = c.signInOnFirstStart;
        menu->SetActive(true);
        RunFrames(2);

        EXPECT_EQ(CountOfRequest("authenticate"), 1 + c.startSignIns);
        // The default of -1 tells a missing preference from a stored 0.
        EXPECT_EQ(PlayerPrefs::GetInt(SCRIPT_STR(AutoSignIn::kChoiceKey), -1), c.storedAfter);
        EXPECT_TRUE(m_Log.HasEntryContaining(AutoSignIn::kChoiceLogPrefix));
        QuarnEngine::Object::DestroyImmediate(menu);
        QuarnEngine::Object::DestroyImmediate(services.manager->get_gameObject());
    }
}

TEST_F(GameServiceTest, RequestsWithoutABackendAnswerOneAndReachNothing)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        int32_t (*request)();
        // Null: the sign-in check, which asks the plug-in nothing new; it is seen finding the player the
        // held notification has not told of.
        const char* asked;
    };
    // A null leaderboard id asks for the whole list. The service's own screen leads to the same
    // plug-in request, so those two rows expect the same text.
    const Case cases[] = {
        {"the achievements screen", [] { return GamersNetwork::ShowAchievementsUI(); }, "show achievements"},
        {"every leaderboard", [] { return GamersNetwork::ShowLeaderboardUI(Ref<System::String>()); }, "show leaderboards"},
        {"the sign-in check", [] { return GamersNetwork::RefreshSignIn(); }, nullptr},
        {"the service's screen", [] { return GamersNetwork::ShowServiceUI(); }, "show leaderboards"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ForgetPlatform();
        // A slow service: the sign-in's notification waits.
        GameCenterPluginSettings slow;
        // These settings replace the earlier ones as a whole, including the player from SetPlayer,
        // so the id is given again. With the answers held, the requests below are made while the
        // manager does not yet know of the sign-in.
        slow.playerId = kPlayer;
        slow.holdAnswers = true;
        SetGameCenterPluginSettings(slow);
        // No back end: the one on the object is not the device's.
        Services services = MakeServices(false, true);
        EXPECT_EQ(c.request(), 1);
        EXPECT_TRUE(Requests().empty());

        ASSERT_EQ(services.manager->ConnectBackend(), 0);
        // The same call as before the connect; the connected back end alone turns its answer from
        // 1 to 0, with no sign-in seen yet.
        EXPECT_EQ(c.request(), 0);
        RunFrames(150); // past the sign-in check's first look, two seconds on
        if (c.asked != nullptr)
            EXPECT_EQ(CountOfRequest(c.asked), 1);
        else
            EXPECT_TRUE(services.manager->get_SignedIn());
        QuarnEngine::Object::DestroyImmediate(services.manager->get_gameObject());
    }
}

TEST_F(GameServiceTest, TheServiceButtonsReachTheBackendOnlyWhenThereIsOne)
{
    enum class Service
    {
        SignedIn,
        // Connected while the player refused; the player accepts a later sign-in.
        NotSignedIn,
        // The simulation is chosen but missing.
        NoBackend,
    };
    using Make = Ref<Brenvik::ButtonClickHandler> (GameServiceTest::*)(Ref<GameObject>);
    // Inside this test the alias Make hides the fixture's method of that name; it stands for a
    // pointer to one of the MakeButton instantiations.
    struct Case
    {
        const char* what;
        Make make;
        Service service;
        std::vector<std::string> asked;
        bool signedInAfter;
    };
    // The instantiations return the common base handler whatever their T, so their addresses share
    // one type and fit in the table.
    const Make achievements = &GameServiceTest::MakeButton<Brenvik::ShowAchievementsButton>;
    const Make signIn = &GameServiceTest::MakeButton<Brenvik::SignInButton>;
    const Make serviceScreen = &GameServiceTest::MakeButton<Brenvik::ShowServiceScreenButton>;
    const Make leaderboards = &GameServiceTest::MakeButton<Brenvik::ShowLeaderboardsButton>;
    const std::vector<std::string> none;
    // The three showing buttons pass their request on whether or not the player is signed in; a
    // back end is all they need. The sign-in button does nothing when signed in and otherwise
    // connects anew, where the two loads follow because the player now accepts.
    const Case cases[] = {
        {"achievements, signed in", achievements, Service::SignedIn, {"show achievements"}, true},
        {"achievements, not signed in", achievements, Service::NotSignedIn, {"show achievements"}, false},
        {"achievements, no back end", achievements, Service::NoBackend, none, false},
        {"sign-in, signed in: nothing again", signIn, Service::SignedIn, none, true},
        {"sign-in, not signed in: a new connect",
         signIn,
         Service::NotSignedIn,
         {"authenticate", "load metadata", "load achievements"},
         true},
        {"sign-in, no back end", signIn, Service::NoBackend, none, false},
        {"service screen, signed in", serviceScreen, Service::SignedIn, {"show leaderboards"}, true},
        {"service screen, not signed in", serviceScreen, Service::NotSignedIn, {"show leaderboards"}, false},
        {"service screen, no back end", serviceScreen, Service::NoBackend, none, false},
        {"leaderboards, signed in: all of them", leaderboards, Service::SignedIn, {"show leaderboards"}, true},
        {"leaderboards, not signed in", leaderboards, Service::NotSignedIn, {"show leaderboards"}, false},
        {"leaderboards, no back end", leaderboards, Service::NoBackend, none, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For NoBackend the simulation is forced but not added, and no connect is made before the
        // press.
        Services services = MakeServices(false, true, {}, c.service == Service::NoBackend);
        if (c.service != Service::NoBackend)
        {
            SetPlayer(c.service == Service::SignedIn);
            ASSERT_EQ(services.manager->ConnectBackend(), 0);
            RunFrames(2);
            // Accepting comes after the first connect has been refused, so a sign-in seen later
            // can come only from the press.
            SetPlayer(true);
        }
        Ref<Brenvik::ButtonClickHandler> button = (this->*c.make)(services.manager->get_gameObject());
        // Both logs are emptied after the connect and the button's start-up, so what they hold
        // below was caused by the press.
        ClearGameCenterPluginRequests();
        m_Log.Clear();

        button->button->Press();
        RunFrames(2);

        EXPECT_EQ(Requests(), c.asked);
        EXPECT_EQ(services.manager->get_SignedIn(), c.signedInAfter);
        // The sign-in button is the one that tries to connect, so the missing back end is logged
        // for it alone; the showing buttons stay silent. The button is told apart by comparing
        // method pointers.
        EXPECT_EQ(m_Log.HasEntryContaining(GamePlatformServices::kNoBackendText),
                  c.service == Service::NoBackend && c.make == signIn);
        QuarnEngine::Object::DestroyImmediate(services.manager->get_gameObject());
    }
}

TEST_F(GameServiceTest, TheSignInButtonWithoutTheServicesComponentRaisesANullReference)
{
    Services services = MakeServices(false, true);
    // The button hangs below a separate menu, so its lookup fails although a manager exists in the
    // scene. The lookup logs one error and start-up goes on; the exception comes with the click.
    Ref<Brenvik::ButtonClickHandler> button = MakeButton<Brenvik::SignInButton>(Make("menu"));
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1) << "the lookup";
    EXPECT_THROW(button->OnClick(), ScriptRuntime::ManagedException);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(GameServiceTest, ProgressIsSentOnlyWhenHigherAndAReportBeforeTheLoadWaitsForIt)
{
    Services services = MakeServices(false, true, {"bridge"});
    // Must be in the store before the connect, whose load is to find 30.
    StoreGameCenterProgress(kPlayer, "bridge", 30.0f);
    Ref<GamersNetworkAchievement> bridge = services.manager->achievements->operator[](0);
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 50.0f), 1) << "no back end";
    EXPECT_FLOAT_EQ(bridge->get_Progress(), 50.0f) << "the shown progress follows";
    // Drops the 50 that the unsent report left as shown progress, so that the same 50 counts as a
    // rise over the loaded 30 further down.
    bridge->Reset();

    RunFrames(1); // the manager's Start: a later connect starts the report loop
    GamersNetwork::Connect();
    RunFrames(2);
    EXPECT_FLOAT_EQ(bridge->confirmed, 30.0f) << "loaded at sign-in";
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 50.0f), 0);
    // A report below the known progress answers 0 like a sent one: 40 after 50 is dropped without
    // being an error.
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 40.0f), 0);
    RunFrames(2);
    EXPECT_EQ(CountOfRequest("report bridge 50"), 1);
    EXPECT_EQ(CountOfRequest("report bridge 40"), 0) << "lower than known";
    EXPECT_FLOAT_EQ(bridge->confirmed, 50.0f);

    // The state is set by hand to hold the manager in a load. The 70 is then kept in pending
    // instead of being sent, and goes out from the report loop once the load started below has
    // ended.
    services.manager->achievementLoadState = OstrevanTracking::AchievementLoadStates::kLoading;
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 70.0f), 0);
    EXPECT_FLOAT_EQ(bridge->pending, 70.0f);
    services.platform->LoadAchievements();
    RunFrames(200); // past a flush of the report loop (every three seconds)
    EXPECT_EQ(CountOfRequest("report bridge 70"), 1) << "sent after the load";
    EXPECT_FLOAT_EQ(bridge->get_Progress(), 70.0f);

    EXPECT_EQ(GamersNetwork::ReportProgress(Text("unknown"), 10.0f), 1);
    // The log is not cleared in this test, so the count also shows that nothing earlier logged an
    // error, not even the report without a back end. Both errors come from the unknown id.
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 2) << "the lookup and the report";
}

TEST_F(GameServiceTest, TheTestListBuildsOneEntryPerAchievementAndStepsByTenUpTo100)
{
    Services services = MakeServices(true, false, {"first", "second"}, true);
    ASSERT_EQ(services.manager->ConnectBackend(), 0);
    // Set by hand near the top to reach the clamp. The two frames run below are too few for the
    // simulation's load to end in between.
    services.manager->achievements->operator[](0)->confirmed = 95.0f;

    Ref<GameObject> prefab = Make("entry prefab");
    // The inactive prefab keeps its own components from starting, and an entry is switched on
    // below before it is pressed.
    prefab->SetActive(false);
    prefab->AddComponent<AchievementProgressItem>();
    prefab->AddComponent<QuarnEngine::UI::Button>();
    prefab->AddComponent<AchievementProgressButton>();
    Make("label", prefab)->AddComponent<Veldtype::VLD_Text>();
    Ref<GameObject> list = Make("list");
    list->SetActive(false);
    list->AddComponent<AchievementListBuilder>()->entryPrefab = prefab;
    list->SetActive(true);
    RunFrames(2);
    ASSERT_EQ(list->get_transform()->get_childCount(), 2);

    struct Step
    {
        int entry;
        float progress;
        const char* text;
    };
    // The steps build on one another, so their order counts. The first entry goes from 95 to 105,
    // clamped to 100, and stays there. The second starts at the unknown value -1, so it reaches 9
    // and then 19, not 10 and 20.
    const Step steps[] = {
        {0, 100.0f, "Raise first (100%)"},
        {0, 100.0f, "Raise first (100%)"},
        {1, 9.0f, "Raise second (9%)"},
        {1, 19.0f, "Raise second (19%)"},
    };
    for (const Step& step : steps)
    {
        Ref<GameObject> entry = list->get_transform()->GetChild(step.entry)->get_gameObject();
        SCOPED_TRACE(entry->GetComponent<AchievementProgressItem>()->get_Model()->id->ToUtf8());
        entry->SetActive(true);
        // Cleared before the press, so the log line checked below belongs to this click, also when
        // the progress stays at 100.
        m_Log.Clear();
        entry->GetComponent<QuarnEngine::UI::Button>()->Press();
        EXPECT_FLOAT_EQ(services.manager->achievements->operator[](step.entry)->get_Progress(), step.progress);
        EXPECT_EQ(entry->GetComponentInChildren<Veldtype::VLD_Text>()->get_text()->ToUtf8(), step.text);
        EXPECT_TRUE(m_Log.HasEntryContaining(AchievementProgressItem::kLogPrefix)) << "logged on every click";
    }
}

TEST_F(GameServiceTest, NoAchievementsNoEntries)
{
    Services services = MakeServices(true, false, {}, true);
    Ref<GameObject> prefab = Make("entry prefab");
    prefab->SetActive(false);
    // No button or label is needed on this prefab, since an empty achievement list makes no copy
    // of it.
    prefab->AddComponent<AchievementProgressItem>();
    Ref<GameObject> list = Make("list");
    list->SetActive(false);
    list->AddComponent<AchievementListBuilder>()->entryPrefab = prefab;
    list->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(list->get_transform()->get_childCount(), 0);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

// Two runs of the player over one Library folder: the plug-in reads its store file at each start, so
// what the first run reported through the platform's back end is what the second run loads.
TEST_F(GameServiceTest, AnAchievementReportedInOneRunIsLoadedFromTheStoreFileInTheNext)
{
    GameCenterPluginSettings settings;
    // A file of its own, which the fixture's clean-up does not delete because it works on the
    // default path. It is removed here before use, in case a run that stopped early left it, and
    // again at the end.
    settings.storeFile = testing::TempDir() + "GameServiceTwoRunsStore.json";
    settings.playerId = kPlayer;
    settings.playerAlias = "Ada";
    std::remove(settings.storeFile.c_str());
    // An earlier progress, so the first run's load finds the service in sync (an empty list is retried).
    SetGameCenterPluginSettings(settings);
    // Written after the settings are in place, so that it goes to this test's file.
    StoreGameCenterProgress(kPlayer, "bridge", 20.0f);
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        // Stands for a new start of the player: the subscribers and the request log are dropped,
        // and setting the same settings again makes the plug-in read the file anew.
        OstrevanTracking::GameCenterPluginReceiver::ResetForTests();
        ClearGameCenterPluginRequests();
        SetGameCenterPluginSettings(settings);
        Services services = MakeServices(false, true, {"bridge"});
        // One frame lets the manager's Start run before the connect, which the report loop depends
        // on.
        RunFrames(1);
        GamersNetwork::Connect();
        RunFrames(2);
        ASSERT_TRUE(services.manager->get_SignedIn());
        Ref<GamersNetworkAchievement> bridge = (*services.manager->achievements)[0];
        if (run == 1)
        {
            EXPECT_FLOAT_EQ(bridge->confirmed, 20.0f);
            EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 80.0f), 0);
            RunFrames(2);
            EXPECT_EQ(CountOfRequest("report bridge 80"), 1);
            EXPECT_FLOAT_EQ(bridge->confirmed, 80.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(bridge->confirmed, 80.0f) << "read back from the file";
            // The log was cleared at the top of this run, so the report of the first run is not
            // counted.
            EXPECT_EQ(CountOfRequest("report bridge 80"), 0) << "not sent again";
        }
        // The first run's manager has to be gone before the receiver is reset for the second, as
        // nothing of it would survive a real restart.
        QuarnEngine::Object::DestroyImmediate(services.manager->get_gameObject());
    }
    std::remove(settings.storeFile.c_str());
}
} // namespace GameServiceTests
} // namespace GameTests
