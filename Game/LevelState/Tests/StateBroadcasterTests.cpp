// The level state's announcements: forced and unforced changes, pause and resume with the level's
// building state, the application pause, the end of a run; listeners subscribed exactly while enabled,
// their dispatch by state, and a throwing listener.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Tests/StateTestScripts.h"
#include "Game/Tests/TypedEnumChecks.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

#include <functional>
#include <string>
#include <vector>

using Brenvik::LevelState;

// A bare number is no state; the numbers are the ones scenes store in the broadcaster's fields.
static_assert(GameTests::TypedEnum<LevelState>);
static_assert(static_cast<int32_t>(LevelState::kSimulation) == 1 && static_cast<int32_t>(LevelState::kBuilding) == 2 &&
              static_cast<int32_t>(LevelState::kStopped) == 8 && static_cast<int32_t>(LevelState::kAltBuilding) == 9);

namespace GameTests
{
using Brenvik::StateBroadcaster;
using Brenvik::StateChange;
using Strings = std::vector<std::string>;

namespace
{
// The stored number, as the announcements are written down.
std::string Number(LevelState state)
{
    return std::to_string(static_cast<int32_t>(state));
}
std::string Change(LevelState previous, LevelState state)
{
    return Number(previous) + ">" + Number(state);
}

// Records what one broadcaster announces, in the order it is heard. Event1, Event2 and Event3 give
// the change with both states, stateSet gives the new state alone, and each goes into the same
// list, so a comparison checks the order across the events as well as their content.
class StateBroadcasterTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Broadcaster = MakeLevelState(0);
        for (int frame = 0; frame < 3; ++frame)
            RunFrame(); // the initialisation runs
        // Counted before the test subscribes, so a reference that failed to resolve shows up here
        // and not as a puzzling list of announcements later.
        EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0) << "every reference resolved";
        ASSERT_EQ(m_Broadcaster->levelSelection.Get(), m_LevelSelection.Get());
        auto note = [this](const char* name)
        {
            return StateChange::FromLambda([this, name](LevelState previous, LevelState state)
                                           { m_Heard.push_back(std::string(name) + " " + Change(previous, state)); });
        };
        // Subscribed after the frames above, so whatever initialisation announces stays out of
        // m_Heard, and before the listeners a test adds, so the fixture is called ahead of them.
        m_Broadcaster->add_Event1(note("event1"));
        m_Broadcaster->add_Event2(note("event2"));
        m_Broadcaster->add_Event3(note("event3"));
        Brenvik::StateSetEvent::op_Addition(
            m_Broadcaster->stateSet, System::Action<LevelState>::FromLambda(
                                         [this](LevelState state) { m_Heard.push_back("set " + Number(state)); }));
    }
    // Swapping empties m_Heard, so each comparison covers what was heard since the last Take. A
    // bare Take() call throws away what the set-up of a test announced.
    Strings Take()
    {
        Strings heard;
        heard.swap(m_Heard);
        return heard;
    }
    // Goes through the engine's message call instead of calling the method directly: an exception
    // in the method then ends up in the log, where the tests count it, and does not leave the test
    // body.
    void SendToBroadcaster(const char* message)
    {
        m_Broadcaster->get_gameObject()->SendMessage(System::String::FromUtf8(message));
    }
    Ref<StateBroadcaster> m_Broadcaster;
    Strings m_Heard;
};

// The full announcement of a change: Event1, then stateSet, then Event2. Entered(1, 4) is "event1
// 1>4", "set 4", "event2 1>4". A change heard on Event3 is written out by hand in the cases, as it
// comes alone.
Strings Entered(int32_t previous, int32_t state)
{
    const std::string change = std::to_string(previous) + ">" + std::to_string(state);
    return {"event1 " + change, "set " + std::to_string(state), "event2 " + change};
}

Strings Join(Strings a, const Strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Runs each call from a state written straight into the fields. A forced change gives the full
// sequence, even to the same state; an unforced change to another state gives Event3 alone, and an
// unforced call for the state already held gives the full sequence again.
TEST_F(StateBroadcasterTest, AnnouncesEachChangeAndKeepsTheResumeStateWhenCalledFromAnyState)
{
    struct Case
    {
        const char* name;
        Brenvik::LevelState start;
        int32_t kind;  // of the current level
        bool stops;    // the selected level's layout flag
        std::function<void(StateBroadcaster&)> call;
        Strings heard;
        Brenvik::LevelState state;
        Brenvik::LevelState resumeState;
    };
    // Pause keeps 1 or 9 as the state to resume to; from 7 it picks by the level's kind, 2 for
    // kind 0 and 9 for kind 1. The layout flag turns the end of a run into 8 for kind 0, while
    // kind 1 ends in 7 even with the flag on.
    const Case cases[] = {
        {"forced 4 again", LevelState::kPaused, 0, false,
         [](StateBroadcaster& b) { b.ChangeState(LevelState::kPaused, true); }, Entered(4, 4), LevelState::kPaused,
         LevelState::kBuilding},
        {"unforced, same state", LevelState::kSimulation, 0, false,
         [](StateBroadcaster& b) { b.StartSimulation(false); }, Entered(1, 1), LevelState::kSimulation,
         LevelState::kBuilding},
        {"unforced change",
         LevelState::kBuilding,
         0,
         false,
         [](StateBroadcaster& b) { b.EnterSecondary(false); },
         {"event3 2>3"},
         LevelState::kSecondary,
         LevelState::kBuilding},
        {"pause from 1, resume unforced", LevelState::kSimulation, 0, false,
         [](StateBroadcaster& b)
         {
             b.Pause();
             b.Resume(false);
         },
         Join(Entered(1, 4), {"event3 4>1"}), LevelState::kSimulation, LevelState::kSimulation},
        {"kind 1 resumes to 9", LevelState::kFinished, 1, false,
         [](StateBroadcaster& b)
         {
             // The finished state 7 is not what Resume returns to: Pause stores 9, the building
             // state of kind 1, so the second change is 4>9.
             b.Pause();
             b.Resume(false);
         },
         Join(Entered(7, 4), {"event3 4>9"}), LevelState::kAltBuilding, LevelState::kAltBuilding},
        {"pause from 7 stores 2", LevelState::kFinished, 0, false, [](StateBroadcaster& b) { b.Pause(); },
         Entered(7, 4), LevelState::kPaused, LevelState::kBuilding},
        {"pause from 7 stores 9 for kind 1", LevelState::kFinished, 1, false, [](StateBroadcaster& b) { b.Pause(); },
         Entered(7, 4), LevelState::kPaused, LevelState::kAltBuilding},
        {"pause from 9 keeps 9", LevelState::kAltBuilding, 0, false, [](StateBroadcaster& b) { b.Pause(); },
         Entered(9, 4), LevelState::kPaused, LevelState::kAltBuilding},
        {"building for kind 0", LevelState::kSimulation, 0, false, [](StateBroadcaster& b) { b.EnterBuilding(true); },
         Entered(1, 2), LevelState::kBuilding, LevelState::kBuilding},
        {"building for kind 1", LevelState::kSimulation, 1, false, [](StateBroadcaster& b) { b.EnterBuilding(true); },
         Entered(1, 9), LevelState::kAltBuilding, LevelState::kBuilding},
        {"application pause in a run", LevelState::kSimulation, 0, false,
         [](StateBroadcaster& b) { b.OnApplicationPause(true); }, Entered(1, 4), LevelState::kPaused,
         LevelState::kSimulation},
        {"application pause while building",
         LevelState::kBuilding,
         0,
         false,
         [](StateBroadcaster& b) { b.OnApplicationPause(true); },
         {},
         LevelState::kBuilding,
         LevelState::kBuilding},
        {"application resume never resumes",
         LevelState::kPaused,
         0,
         false,
         [](StateBroadcaster& b) { b.OnApplicationPause(false); },
         {},
         LevelState::kPaused,
         LevelState::kBuilding},
        {"run finished, kind 1", LevelState::kSimulation, 1, true, [](StateBroadcaster& b) { b.HandleRunFinished(); },
         Entered(1, 7), LevelState::kFinished, LevelState::kBuilding},
        {"run finished, layout flag off", LevelState::kSimulation, 0, false,
         [](StateBroadcaster& b) { b.HandleRunFinished(); }, Entered(1, 7), LevelState::kFinished,
         LevelState::kBuilding},
        {"run finished, layout flag on", LevelState::kSimulation, 0, true,
         [](StateBroadcaster& b) { b.HandleRunFinished(); }, Entered(1, 8), LevelState::kStopped,
         LevelState::kBuilding},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Writes the fields directly, so preparing a case announces nothing and no case depends on
        // what the one before left behind.
        m_LevelSource->currentLevel->kind = c.kind;
        m_LevelSource->currentLevel->layout->Flag = c.stops;
        m_Broadcaster->state = c.start;
        m_Broadcaster->resumeState = LevelState::kBuilding;
        c.call(*m_Broadcaster);
        EXPECT_EQ(Take(), c.heard);
        EXPECT_EQ(m_Broadcaster->get_State(), c.state);
        EXPECT_EQ(m_Broadcaster->resumeState, c.resumeState);
    }
}

TEST_F(StateBroadcasterTest, ApplicationPauseMessagePausesARunWhenTheShellSendsIt)
{
    // The engine message as the player shell sends it to every active game object when the app goes to
    // the background (true) or comes back (false).
    auto send = [this](bool paused) {
        MessageData data;
        data.SetData(paused, kOnApplicationPause.parameterType);
        GetNativeOfScriptObject<::GameObject>(m_Broadcaster->get_gameObject().Get()).SendMessageAny(kOnApplicationPause, data);
    };
    m_Broadcaster->StartSimulation(true);
    Take();
    send(true);
    EXPECT_EQ(Take(), Entered(1, 4));
    EXPECT_EQ(m_Broadcaster->resumeState, LevelState::kSimulation);
    send(false);
    EXPECT_TRUE(Take().empty()) << "coming back resumes nothing";
    EXPECT_EQ(m_Broadcaster->get_State(), LevelState::kPaused);
    send(true);
    EXPECT_TRUE(Take().empty()) << "paused already";
}

// Setting the result is enough to end the run: no frame is run in between, so 1>7 and the audio
// state both come out of the setter call. The log count shows that the audio state is reported
// once.
TEST_F(StateBroadcasterTest, FinishDetectorEndsTheRunWithTheAudioStateWhenTheResultIsReached)
{
    m_Broadcaster->StartSimulation(true);
    Take();
    m_FinishDetector->set_result(2);
    EXPECT_EQ(Take(), Entered(1, 7));
    EXPECT_EQ(OstrevanAudio::AudioController::get_AudioState(), 2);
    EXPECT_EQ(CountLogged("Audio state 2"), 1);
}

// Initialisation fills in the resume state before any pause: 2 here for MakeLevelState(0), 9 below
// for MakeLevelState(1).
TEST_F(StateBroadcasterTest, ResumeStateIsTheLevelsBuildingStateWhenInitialised)
{
    EXPECT_EQ(m_Broadcaster->resumeState, LevelState::kBuilding);
    QuarnEngine::Object::DestroyImmediate(m_Broadcaster->get_gameObject()); // one level state in the scene
    Ref<StateBroadcaster> second = MakeLevelState(1);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_EQ(second->resumeState, LevelState::kAltBuilding);
}

// Without a level source Pause cannot choose between 2 and 9, nor HandleRunFinished between 7 and
// 8. Both throw before they store or announce anything, which is why the state, the resume state
// and m_Heard are checked as well as the log.
TEST_F(StateBroadcasterTest, StateStaysWhenTheLevelSourceIsMissing)
{
    m_Broadcaster->Finish();
    m_Broadcaster->levelSource = nullptr;
    Take();
    m_Log.Clear();
    SendToBroadcaster("Pause");
    SendToBroadcaster("HandleRunFinished");
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 2);
    EXPECT_EQ(m_Broadcaster->get_State(), LevelState::kFinished);
    EXPECT_EQ(m_Broadcaster->resumeState, LevelState::kBuilding);
    EXPECT_TRUE(Take().empty());
}

// Calls the handlers directly with previous state 5, so it checks the listener's own choice and
// not the broadcaster. State 7 gives event1, event2 and event3 with 5>7; state 4 gives "paused"
// alone; 0 and 10 give nothing.
TEST_F(StateBroadcasterTest, ListenerDispatchesMainStatesPausesAndOverlaysWhenAnnounced)
{
    Ref<RecordingStateListener> listener = Make("listener")->AddComponent<RecordingStateListener>();
    // Every stored number, one past the last state too.
    for (int32_t number = 0; number <= 10; ++number)
    {
        SCOPED_TRACE(number);
        const LevelState state = static_cast<LevelState>(number);
        // The states heard through all three handlers. 4, 5 and 6 are left out: Event1 and Event3
        // pass over them, and Event2 turns each into a call of its own.
        const bool main = number == 1 || number == 2 || number == 3 || number == 7 || number == 8 || number == 9;
        Strings expected;
        listener->HandleEvent1(LevelState::kOverlayOne, state);
        if (main)
            expected.push_back("event1 5>" + std::to_string(number));
        listener->HandleEvent2(LevelState::kOverlayOne, state);
        if (number == 4)
            expected.push_back("paused");
        else if (number == 5)
            expected.push_back("overlay one");
        else if (number == 6)
            expected.push_back("overlay two");
        else if (number >= 1 && number <= 9)
            expected.push_back("event2 5>" + std::to_string(number));
        listener->HandleEvent3(LevelState::kOverlayOne, state);
        if (main)
            expected.push_back("event3 5>" + std::to_string(number));
        EXPECT_EQ(listener->Take(), expected);
    }
}

TEST_F(StateBroadcasterTest, ListenerHearsEachAnnouncementOnceWhenDisabledAndEnabledAgain)
{
    // Counted before the listener exists, since the fixture's own callback is on Event1 already.
    const int32_t before = m_Broadcaster->Event1->callbacks->Count();
    Ref<RecordingStateListener> listener = Make("listener")->AddComponent<RecordingStateListener>();
    RunFrame();
    EXPECT_EQ(listener->broadcaster.Get(), m_Broadcaster.Get());
    const int32_t subscribed = m_Broadcaster->Event1->callbacks->Count();
    EXPECT_EQ(subscribed, before + 1);
    // No frame runs after either switch, so the counts show that unsubscribing and subscribing
    // happen at once.
    listener->set_enabled(false);
    EXPECT_EQ(m_Broadcaster->Event1->callbacks->Count(), subscribed - 1);
    m_Broadcaster->Finish();
    EXPECT_TRUE(listener->Take().empty()) << "disabled";
    listener->set_enabled(true);
    EXPECT_EQ(m_Broadcaster->Event1->callbacks->Count(), subscribed);
    // Pause from 7 stores 2, so Resume gives 4>2. A second subscription left over from enabling
    // would put each entry in the list twice.
    m_Broadcaster->Pause();
    m_Broadcaster->Resume(false);
    EXPECT_EQ(listener->Take(), (Strings{"paused", "event3 4>2"}));
}

// The callbacks run in the order of subscription: the fixture's, then first, then second. The
// state is stored ahead of them, so when first throws at 7 the change stands, while the rest of
// Event1, stateSet and Event2 are lost for that change.
TEST_F(StateBroadcasterTest, ThrowingListenerEndsTheAnnouncementWhenTheStateIsAlreadyStored)
{
    Ref<RecordingStateListener> first = Make("first")->AddComponent<RecordingStateListener>();
    Ref<RecordingStateListener> second = Make("second")->AddComponent<RecordingStateListener>();
    first->throwOnState = 7;
    Take();
    m_Log.Clear();
    SendToBroadcaster("Finish");
    EXPECT_EQ(first->Take(), (Strings{"event1 0>7"}));
    EXPECT_TRUE(second->Take().empty()) << "later callbacks of the event";
    EXPECT_EQ(Take(), (Strings{"event1 0>7"})) << "no stateSet and no Event2";
    EXPECT_EQ(m_Broadcaster->get_State(), LevelState::kFinished);
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 1);
    // Called directly, since first does not throw at 8; the 7 in 7>8 is the state stored by the
    // change that was cut short.
    m_Broadcaster->Stop();
    EXPECT_EQ(first->Take(), (Strings{"event1 7>8", "event2 7>8"})) << "the next change is announced in full";
}
} // namespace GameTests
