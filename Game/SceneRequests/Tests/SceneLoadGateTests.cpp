// The scene gate's one-shot callback: run once before the first load of a frame and cleared; kept, with
// the load left out, when it raises. The scene target with its setters, the loader of its destination
// (game-time delay, gate, permission) and the start-up scene's loader (real-time delay, no callback).
#include "Game/SceneRequests/BootSceneLoader.h"
#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/SceneRequests/SceneTarget.h"
#include "Game/SceneRequests/SceneTargetSetter.h"
#include "Game/SceneRequests/SceneTargetLoader.h"
#include "Game/Settings/SimulationPauseFlag.h"
#include "Game/Settings/TimeScaleController.h"
#include "Game/Tests/SessionTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/UiState/MenuState.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::SceneLoadGate;
using Brenvik::SceneTarget;
using Brenvik::SceneTargetLoader;
using ScriptRuntime::Ref;

namespace SceneLoadGateTests
{
// The last field tells a load at once (true) from an asynchronous one (false).
struct LoadRequest
{
    std::string name;
    int32_t buildIndex;
    int32_t mode;
    bool mustCompleteNextFrame;
};
// The hook is a plain function without a context argument, so its records go to this shared list.
// SetUp empties it, and tests that loop over cases empty it again for each case.
std::vector<LoadRequest> s_Requests;

// Stands in for the engine's scene loading: records each request and starts nothing.
void* RecordLoad(const char* name, int32_t buildIndex, int32_t mode, int32_t, bool mustCompleteNextFrame)
{
    s_Requests.push_back({name, buildIndex, mode, mustCompleteNextFrame});
    return nullptr;
}

// Swaps the engine's table of asynchronous operations for one whose scene load only records, and
// builds targets and loaders for the tests. What a test changes in static or engine state is put
// back in TearDown.
class SceneLoadGateTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // Must be read before the replacement below, because TearDown restores this pointer.
        m_Saved = GetAsyncOperationHooks();
        m_Hooks.loadSceneAsync = &RecordLoad;
        SetAsyncOperationHooks(&m_Hooks);
        s_Requests.clear();
    }
    void TearDown() override
    {
        // The installed table is a member of this fixture, so the earlier one goes back before the
        // fixture is destroyed.
        SetAsyncOperationHooks(m_Saved);
        // The callback is static and can outlive its test, as in the raising and the boot loader
        // tests. Left in place, it would run at a later test's load, and a lambda that captured
        // locals by reference would then touch dead variables.
        SceneLoadGate::beforeSceneLoad = Ref<System::Action<>>();
        QuarnEngine::Time::set_timeScale(1.0f);
        SimulationSceneFixture::TearDown();
    }
    Ref<SceneTarget> MakeTarget(int32_t current)
    {
        Ref<SceneTarget> target = Make("scene target")->AddComponent<SceneTarget>();
        // A new target starts at 3, so asking for 3 changes nothing, while 1 or 2 leaves 3 as the
        // previous value.
        target->set_Current(current);
        return target;
    }
    // A loader of the target's destination, configured before it wakes; it starts when it initialises.
    Ref<SceneTargetLoader> MakeLoader(const Ref<SceneTarget>& target, float loadDelay,
                                      const Ref<Ostrevan::TaskBehaviour>& gate = {}, const Ref<Brenvik::MenuState>& menu = {})
    {
        Ref<QuarnEngine::GameObject> holder = Make("loader");
        // Initialize looks up the target and the menu state only if they are empty, and waits for
        // the gate only if it is set. The fields therefore have to be filled before the object is
        // activated.
        holder->SetActive(false);
        Ref<SceneTargetLoader> loader = holder->AddComponent<SceneTargetLoader>();
        loader->sceneTarget = target;
        loader->loadDelay = loadDelay;
        loader->gate = gate;
        loader->menuState = menu;
        holder->SetActive(true);
        return loader;
    }
    // The waits below count on frames of 0.02 s: 20 frames are 0.4 s and 100 are two seconds.
    void RunFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            RunFrame();
    }

    const AsyncOperationHooks* m_Saved = nullptr;
    AsyncOperationHooks m_Hooks;
};

TEST_F(SceneLoadGateTest, OfTwoLoadsInOneFrameOnlyTheFirstRunsTheCallback)
{
    int calls = 0;
    // This start value differs from the expected 0, so the check below also fails if the callback
    // never ran.
    size_t requestsBefore = 99;
    SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([&] {
        ++calls;
        requestsBefore = s_Requests.size();
    }));
    SceneLoadGate::LoadScene(System::String::FromUtf8("Main"), true);
    SceneLoadGate::LoadScene(System::String::FromUtf8("Other"), true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(requestsBefore, 0u) << "the callback runs before the load is asked for";
    EXPECT_TRUE(SceneLoadGate::beforeSceneLoad.IsNull());
    ASSERT_EQ(s_Requests.size(), 2u);
    EXPECT_EQ(s_Requests[0].name, "Main");
    EXPECT_EQ(s_Requests[1].name, "Other");
    for (const LoadRequest& request : s_Requests)
    {
        EXPECT_EQ(request.buildIndex, -1);
        EXPECT_EQ(request.mode, static_cast<int32_t>(QuarnEngine::SceneManagement::LoadSceneMode::Single));
        EXPECT_FALSE(request.mustCompleteNextFrame);
    }
}

TEST_F(SceneLoadGateTest, LoadAtOnceAsksForTheSceneInTheNextFrame)
{
    // Nothing loads here, so the engine's answer (the scene loaded last) raises; the request is what counts.
    try
    {
        SceneLoadGate::LoadScene(System::String::FromUtf8("Main"), false);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
    }
    ASSERT_EQ(s_Requests.size(), 1u);
    EXPECT_EQ(s_Requests[0].name, "Main");
    // The asynchronous loads in the test above expect false here; this flag is how the record
    // tells the two kinds apart.
    EXPECT_TRUE(s_Requests[0].mustCompleteNextFrame);
}

// The exception leaves LoadScene before both the clearing and the engine call, so the handler
// stays subscribed and the list of requests stays empty.
TEST_F(SceneLoadGateTest, RaisingCallbackIsKeptAndTheSceneIsNotLoaded)
{
    SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([] { ScriptRuntime::ThrowNullReference(); }));
    EXPECT_THROW(SceneLoadGate::LoadScene(System::String::FromUtf8("Main"), true), ScriptRuntime::ManagedException);
    EXPECT_FALSE(SceneLoadGate::beforeSceneLoad.IsNull());
    EXPECT_TRUE(s_Requests.empty()) << "no load was asked for";
}

TEST_F(SceneLoadGateTest, SceneTargetsPreviousKeepsTheValueBeforeTheLastChange)
{
    Ref<SceneTarget> target = Make("scene target")->AddComponent<SceneTarget>();
    EXPECT_EQ(target->get_Current(), 3);
    EXPECT_EQ(target->get_Previous(), 3);
    target->set_Current(2);
    // The pair (current, previous) goes from (3, 3) to (2, 3), stays there on this repeated call,
    // and becomes (1, 2) with the change to 1 below.
    target->set_Current(2);
    EXPECT_EQ(target->get_Current(), 2);
    EXPECT_EQ(target->get_Previous(), 3) << "the same value again changes nothing";
    target->set_Current(1);
    EXPECT_EQ(target->get_Previous(), 2);
}
TEST_F(SceneLoadGateTest, TheLastSetterEnabledChoosesTheDestination)
{
    Ref<SceneTarget> target = MakeTarget(3);
    // Returns the holder, not the setter, because the test drives the setters by switching their
    // objects. They are made inactive, so the order of the SetActive calls alone decides the order
    // of the writes.
    auto setter = [&](const char* name, int32_t destination) {
        Ref<QuarnEngine::GameObject> holder = Make(name);
        holder->SetActive(false);
        Ref<Brenvik::SceneTargetSetter> made = holder->AddComponent<Brenvik::SceneTargetSetter>();
        made->target = destination;
        made->sceneTarget = target;
        return holder;
    };
    Ref<QuarnEngine::GameObject> toMain = setter("to main", 2);
    Ref<QuarnEngine::GameObject> toMenu = setter("to menu", 1);
    toMain->SetActive(true);
    toMenu->SetActive(true);
    EXPECT_EQ(target->get_Current(), 1);
    // Off and on again runs OnEnable a second time, so this setter writes 2 over the menu's 1, and
    // 1 becomes the previous value.
    toMain->SetActive(false);
    toMain->SetActive(true);
    EXPECT_EQ(target->get_Current(), 2);
    EXPECT_EQ(target->get_Previous(), 1);
}

TEST_F(SceneLoadGateTest, LoaderWithoutDelayAndAFinishedGateLoadsItsDestinationAtOnce)
{
    struct Case
    {
        int32_t destination;
        const char* scene; // null: nothing loads
    };
    // The values 3 and 0 match neither branch of LoadDestination, so those cases reach neither the
    // gate nor its callback.
    const Case cases[] = {{2, SceneTargetLoader::kMainScene}, {1, SceneTargetLoader::kMenuScene}, {3, nullptr}, {0, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        s_Requests.clear();
        int callbacks = 0;
        // Subscribed anew in each pass, because a load clears the callback.
        SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([&] { ++callbacks; }));
        Ref<ReleasedProcess> gate = Make("gate")->AddComponent<ReleasedProcess>();
        // Released before it runs, so the gate's process is over after one frame, which the
        // assertion below makes sure of before the loader is made.
        gate->released = true;
        gate->Run(0, Ref<Ostrevan::ExtendedBehaviour>());
        RunFrame();
        ASSERT_EQ(gate->Status, Ostrevan::TaskBehaviour::kTaskCompleted);
        MakeLoader(MakeTarget(c.destination), 0.0f, gate);
        RunFrame();
        if (c.scene == nullptr)
        {
            EXPECT_TRUE(s_Requests.empty());
            EXPECT_EQ(callbacks, 0);
            // No load cleared the callback in this case, and it refers to this pass's counter, so
            // it is removed by hand before the next pass.
            SceneLoadGate::beforeSceneLoad = Ref<System::Action<>>();
            continue;
        }
        ASSERT_EQ(s_Requests.size(), 1u);
        EXPECT_EQ(s_Requests[0].name, c.scene);
        EXPECT_EQ(callbacks, 1) << "through the gate";
    }
}

TEST_F(SceneLoadGateTest, ScaledLoadDelayWaitsWhileTheSimulationPauseHolds)
{
    Ref<QuarnEngine::GameObject> pause = Make("pause");
    pause->SetActive(false);
    Ref<Brenvik::SimulationPauseFlag> flag = pause->AddComponent<Brenvik::SimulationPauseFlag>();
    pause->AddComponent<Brenvik::TimeScaleController>();
    // Set before the object wakes, so the clock is already slowed after the first frame, before
    // the loader starts its delay.
    flag->isPaused = true;
    pause->SetActive(true);
    RunFrame();
    ASSERT_LT(QuarnEngine::Time::get_timeScale(), 0.001f);
    MakeLoader(MakeTarget(2), 0.5f);
    RunFrames(100); // two seconds of frames, microseconds of game time
    EXPECT_TRUE(s_Requests.empty());
    flag->set_IsPaused(false);
    RunFrame();
    ASSERT_EQ(QuarnEngine::Time::get_timeScale(), 1.0f);
    RunFrames(20); // 0.4 s of game time
    EXPECT_TRUE(s_Requests.empty());
    // The game time since the pause ended is now about 0.6 s, past the delay of 0.5 s; at 0.4 s it
    // was still short of it.
    RunFrames(10);
    ASSERT_EQ(s_Requests.size(), 1u);
    EXPECT_EQ(s_Requests[0].name, SceneTargetLoader::kMainScene);
}

TEST_F(SceneLoadGateTest, LoaderWaitsForItsGateAndAsksItsPermissionWhenTheMenuSaysSo)
{
    struct Case
    {
        const char* name;
        bool needsPermit;
        bool allows;
        bool loads;
    };
    // The first case refuses permission and still loads, which shows that the gate's answer counts
    // only when the menu state asks for it.
    const Case cases[] = {{"no permission needed", false, false, true},
                          {"permission given", true, true, true},
                          {"permission refused", true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Requests.clear();
        Ref<ReleasedProcess> gate = Make("gate")->AddComponent<ReleasedProcess>();
        gate->allowsLoad = c.allows;
        // Started without being released, so the gate's process keeps running until the test sets
        // the flag below.
        gate->Run(0, Ref<Ostrevan::ExtendedBehaviour>());
        Ref<Brenvik::MenuState> menu = Make("menu")->AddComponent<Brenvik::MenuState>();
        menu->loadNeedsPermit = c.needsPermit;
        Ref<SceneTargetLoader> loader = MakeLoader(MakeTarget(1), 0.0f, gate, menu);
        RunFrames(5);
        EXPECT_TRUE(s_Requests.empty()) << "the gate still runs";
        // The running status shows that initialisation is over: it waits for the gate to be
        // initialised, not to end. The process itself is what the gate holds up.
        EXPECT_EQ(loader->Status, Ostrevan::TaskBehaviour::kTaskRunning);
        gate->released = true;
        RunFrames(3);
        EXPECT_EQ(s_Requests.size(), c.loads ? 1u : 0u);
        // A refusal leaves the routine early but still ends it normally, so the status is
        // completed in all three cases.
        EXPECT_EQ(loader->Status, Ostrevan::TaskBehaviour::kTaskCompleted);
    }
}

TEST_F(SceneLoadGateTest, BootLoaderWaitsForStartupAndServicesThenItsRealTimeDelayAndSkipsTheCallback)
{
    int callbacks = 0;
    SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([&] { ++callbacks; }));
    Ref<ReleasedProcess> startup = Make("start-up")->AddComponent<ReleasedProcess>();
    startup->Run(0, Ref<Ostrevan::ExtendedBehaviour>());
    // This process is neither run nor released, yet the load is expected below, so the boot loader
    // does not wait for a service's process to end.
    Ref<ReleasedProcess> service = Make("service")->AddComponent<ReleasedProcess>();
    Ref<QuarnEngine::GameObject> holder = Make("boot");
    holder->SetActive(false);
    Ref<Brenvik::BootSceneLoader> boot = holder->AddComponent<Brenvik::BootSceneLoader>();
    boot->startup = startup;
    boot->services->Add(Ref<Ostrevan::ExtendedBehaviour>(service.Get()));
    boot->startDelay = 0.1f;
    holder->SetActive(true);
    RunFrames(5);
    EXPECT_TRUE(s_Requests.empty()) << "the start-up process still runs";
    // The delay is real time: a paused clock does not hold it.
    QuarnEngine::Time::set_timeScale(1e-6f);
    startup->released = true;
    // Three frames are 0.06 s of real time, short of the 0.1 s delay; the five after them bring it
    // to 0.16 s.
    RunFrames(3);
    EXPECT_TRUE(s_Requests.empty());
    RunFrames(5);
    ASSERT_EQ(s_Requests.size(), 1u);
    EXPECT_EQ(s_Requests[0].name, Brenvik::BootSceneLoader::kMainScene);
    // The callback is therefore still subscribed when the test ends, and TearDown drops it.
    EXPECT_EQ(callbacks, 0) << "the engine is asked directly";
    EXPECT_EQ(CountLogged("Loading the main scene"), 1);
}
} // namespace SceneLoadGateTests
} // namespace GameTests
