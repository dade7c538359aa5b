// The level state's announcements: forced and unforced changes, pause and resume with the level's
// building state, the application pause, the end of a run; listeners subscribed exactly while enabled,
// their dispatch by state, and a throwing listener.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Tests/StateTestScripts.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::StateBroadcaster;
using Brenvik::StateChange;
using Strings = std::vector<std::string>;

namespace
{
class StateBroadcasterTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Broadcaster = MakeLevelState(0);
        for (int frame = 0; frame < 3; ++frame)
            RunFrame(); // the initialisation runs
        EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0) << "every reference resolved";
        ASSERT_EQ(m_Broadcaster->levelSelection.Get(), m_LevelSelection.Get());
        auto note = [this](const char* name) {
            return StateChange::FromLambda([this, name](int32_t previous, int32_t state) {
                m_Heard.push_back(std::string(name) + " " + std::to_string(previous) + ">" + std::to_string(state));
            });
        };
        m_Broadcaster->add_Event1(note("event1"));
        m_Broadcaster->add_Event2(note("event2"));
        m_Broadcaster->add_Event3(note("event3"));
        Brenvik::StateSetEvent::op_Addition(m_Broadcaster->stateSet, System::Action<int32_t>::FromLambda([this](int32_t state) {
                                                m_Heard.push_back("set " + std::to_string(state));
                                            }));
    }
    Strings Take()
    {
        Strings heard;
        heard.swap(m_Heard);
        return heard;
    }
    void SendToBroadcaster(const char* message)
    {
        m_Broadcaster->get_gameObject()->SendMessage(System::String::FromUtf8(message));
    }
    Ref<StateBroadcaster> m_Broadcaster;
    Strings m_Heard;
};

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

TEST_F(StateBroadcasterTest, AnnouncesEachChangeAndKeepsTheResumeStateWhenCalledFromAnyState)
{
    struct Case
    {
        const char* name;
        int32_t start;
        int32_t kind;  // of the current level
        bool stops;    // the selected level's layout flag
        std::function<void(StateBroadcaster&)> call;
        Strings heard;
        int32_t state;
        int32_t resumeState;
    };
    const Case cases[] = {
        {"forced 4 again", 4, 0, false, [](StateBroadcaster& b) { b.ChangeState(4, true); }, Entered(4, 4), 4, 2},
        {"unforced, same state", 1, 0, false, [](StateBroadcaster& b) { b.StartSimulation(false); }, Entered(1, 1), 1, 2},
        {"unforced change", 2, 0, false, [](StateBroadcaster& b) { b.EnterSecondary(false); }, {"event3 2>3"}, 3, 2},
        {"pause from 1, resume unforced", 1, 0, false, [](StateBroadcaster& b) { b.Pause(); b.Resume(false); },
         Join(Entered(1, 4), {"event3 4>1"}), 1, 1},
        {"kind 1 resumes to 9", 7, 1, false, [](StateBroadcaster& b) { b.Pause(); b.Resume(false); },
         Join(Entered(7, 4), {"event3 4>9"}), 9, 9},
        {"pause from 7 stores 2", 7, 0, false, [](StateBroadcaster& b) { b.Pause(); }, Entered(7, 4), 4, 2},
        {"pause from 7 stores 9 for kind 1", 7, 1, false, [](StateBroadcaster& b) { b.Pause(); }, Entered(7, 4), 4, 9},
        {"pause from 9 keeps 9", 9, 0, false, [](StateBroadcaster& b) { b.Pause(); }, Entered(9, 4), 4, 9},
        {"building for kind 0", 1, 0, false, [](StateBroadcaster& b) { b.EnterBuilding(true); }, Entered(1, 2), 2, 2},
        {"building for kind 1", 1, 1, false, [](StateBroadcaster& b) { b.EnterBuilding(true); }, Entered(1, 9), 9, 2},
        {"application pause in a run", 1, 0, false, [](StateBroadcaster& b) { b.OnApplicationPause(true); },
         Entered(1, 4), 4, 1},
        {"application pause while building", 2, 0, false, [](StateBroadcaster& b) { b.OnApplicationPause(true); }, {}, 2, 2},
        {"application resume never resumes", 4, 0, false, [](StateBroadcaster& b) { b.OnApplicationPause(false); }, {}, 4, 2},
        {"run finished, kind 1", 1, 1, true, [](StateBroadcaster& b) { b.HandleRunFinished(); }, Entered(1, 7), 7, 2},
        {"run finished, layout flag off", 1, 0, false, [](StateBroadcaster& b) { b.HandleRunFinished(); }, Entered(1, 7), 7, 2},
        {"run finished, layout flag on", 1, 0, true, [](StateBroadcaster& b) { b.HandleRunFinished(); }, Entered(1, 8), 8, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_LevelSource->currentLevel->kind = c.kind;
        m_LevelSource->currentLevel->layout->Flag = c.stops;
        m_Broadcaster->state = c.start;
        m_Broadcaster->resumeState = 2;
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
    EXPECT_EQ(m_Broadcaster->resumeState, 1);
    send(false);
    EXPECT_TRUE(Take().empty()) << "coming back resumes nothing";
    EXPECT_EQ(m_Broadcaster->get_State(), 4);
    send(true);
    EXPECT_TRUE(Take().empty()) << "paused already";
}

TEST_F(StateBroadcasterTest, FinishDetectorEndsTheRunWithTheAudioStateWhenTheResultIsReached)
{
    m_Broadcaster->StartSimulation(true);
    Take();
    m_FinishDetector->set_result(2);
    EXPECT_EQ(Take(), Entered(1, 7));
    EXPECT_EQ(OstrevanAudio::AudioController::get_AudioState(), 2);
    EXPECT_EQ(CountLogged("Audio state 2"), 1);
}

TEST_F(StateBroadcasterTest, ResumeStateIsTheLevelsBuildingStateWhenInitialised)
{
    EXPECT_EQ(m_Broadcaster->resumeState, 2);
    QuarnEngine::Object::DestroyImmediate(m_Broadcaster->get_gameObject()); // one level state in the scene
    Ref<StateBroadcaster> second = MakeLevelState(1);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_EQ(second->resumeState, 9);
}

TEST_F(StateBroadcasterTest, StateStaysWhenTheLevelSourceIsMissing)
{
    m_Broadcaster->Finish();
    m_Broadcaster->levelSource = nullptr;
    Take();
    m_Log.Clear();
    SendToBroadcaster("Pause");
    SendToBroadcaster("HandleRunFinished");
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 2);
    EXPECT_EQ(m_Broadcaster->get_State(), 7);
    EXPECT_EQ(m_Broadcaster->resumeState, 2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(StateBroadcasterTest, ListenerDispatchesMainStatesPausesAndOverlaysWhenAnnounced)
{
    Ref<RecordingStateListener> listener = Make("listener")->AddComponent<RecordingStateListener>();
    for (int32_t state = 0; state <= 10; ++state)
    {
        SCOPED_TRACE(state);
        const bool main = state == 1 || state == 2 || state == 3 || state == 7 || state == 8 || state == 9;
        Strings expected;
        listener->HandleEvent1(5, state);
        if (main)
            expected.push_back("event1 5>" + std::to_string(state));
        listener->HandleEvent2(5, state);
        if (state == 4)
            expected.push_back("paused");
        else if (state == 5)
            expected.push_back("overlay one");
        else if (state == 6)
            expected.push_back("overlay two");
        else if (state >= 1 && state <= 9)
            expected.push_back("event2 5>" + std::to_string(state));
        listener->HandleEvent3(5, state);
        if (main)
            expected.push_back("event3 5>" + std::to_string(state));
        EXPECT_EQ(listener->Take(), expected);
    }
}

TEST_F(StateBroadcasterTest, ListenerHearsEachAnnouncementOnceWhenDisabledAndEnabledAgain)
{
    const int32_t before = m_Broadcaster->Event1->callbacks->Count();
    Ref<RecordingStateListener> listener = Make("listener")->AddComponent<RecordingStateListener>();
    RunFrame();
    EXPECT_EQ(listener->broadcaster.Get(), m_Broadcaster.Get());
    const int32_t subscribed = m_Broadcaster->Event1->callbacks->Count();
    EXPECT_EQ(subscribed, before + 1);
    listener->set_enabled(false);
    EXPECT_EQ(m_Broadcaster->Event1->callbacks->Count(), subscribed - 1);
    m_Broadcaster->Finish();
    EXPECT_TRUE(listener->Take().empty()) << "disabled";
    listener->set_enabled(true);
    EXPECT_EQ(m_Broadcaster->Event1->callbacks->Count(), subscribed);
    m_Broadcaster->Pause();
    m_Broadcaster->Resume(false);
    EXPECT_EQ(listener->Take(), (Strings{"paused", "event3 4>2"}));
}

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
    EXPECT_EQ(m_Broadcaster->get_State(), 7);
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 1);
    m_Broadcaster->Stop();
    EXPECT_EQ(first->Take(), (Strings{"event1 7>8", "event2 7>8"})) << "the next change is announced in full";
}
} // namespace GameTests
