// The level state's announcements: forced and unforced changes, the pause and resume round trip, and
// listeners subscribed exactly while enabled.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Tests/SimulationSceneFixture.h"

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
        m_Broadcaster = Make("state")->AddComponent<StateBroadcaster>();
        auto note = [this](const char* name) {
            return StateChange::FromLambda([this, name](int32_t previous, int32_t state) {
                m_Heard.push_back(std::string(name) + " " + std::to_string(previous) + ">" + std::to_string(state));
            });
        };
        m_Broadcaster->add_Event1(note("event1"));
        m_Broadcaster->add_Event2(note("event2"));
        m_Broadcaster->add_Event3(note("event3"));
        m_Broadcaster->stateSet = System::Action<int32_t>::FromLambda(
            [this](int32_t state) { m_Heard.push_back("set " + std::to_string(state)); });
    }
    Strings Take()
    {
        Strings heard;
        heard.swap(m_Heard);
        return heard;
    }
    Ref<StateBroadcaster> m_Broadcaster;
    Strings m_Heard;
};
} // namespace

TEST_F(StateBroadcasterTest, EntryEventsAnnounceAChangeWhenForcedOrTheStateIsTheSame)
{
    struct Case
    {
        const char* name;
        void (*change)(StateBroadcaster& b);
        Strings heard;
        int32_t state;
    };
    const Case cases[] = {
        {"forced", [](StateBroadcaster& b) { b.StartSimulation(true); }, {"event1 0>1", "set 1", "event2 0>1"}, 1},
        {"forced again", [](StateBroadcaster& b) { b.StartSimulation(true); }, {"event1 1>1", "set 1", "event2 1>1"}, 1},
        {"unforced, same state", [](StateBroadcaster& b) { b.StartSimulation(false); },
         {"event1 1>1", "set 1", "event2 1>1"}, 1},
        {"pause", [](StateBroadcaster& b) { b.Pause(); }, {"event1 1>4", "set 4", "event2 1>4"}, 4},
        {"resume unforced", [](StateBroadcaster& b) { b.Resume(false); }, {"event3 4>1"}, 1},
        {"stop", [](StateBroadcaster& b) { b.Stop(); }, {"event1 1>8", "set 8", "event2 1>8"}, 8},
        {"pause from stopped resumes building", [](StateBroadcaster& b) { b.Pause(); b.Resume(true); },
         {"event1 8>4", "set 4", "event2 8>4", "event1 4>2", "set 2", "event2 4>2"}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change(*m_Broadcaster);
        EXPECT_EQ(Take(), c.heard);
        EXPECT_EQ(m_Broadcaster->get_State(), c.state);
    }
}

TEST_F(StateBroadcasterTest, ListenerIsSubscribedOnlyWhileEnabled)
{
    Ref<Brenvik::StateListenerBehaviour> listener = Make("listener")->AddComponent<Brenvik::StateListenerBehaviour>();
    EXPECT_EQ(listener->broadcaster.Get(), m_Broadcaster.Get());
    const int32_t subscribed = m_Broadcaster->Event1->GetInvocationCount();
    listener->set_enabled(false);
    EXPECT_EQ(m_Broadcaster->Event1->GetInvocationCount(), subscribed - 1);
    listener->set_enabled(true);
    EXPECT_EQ(m_Broadcaster->Event1->GetInvocationCount(), subscribed);
    m_Broadcaster->Finish();
    EXPECT_EQ(Take(), (Strings{"event1 0>7", "set 7", "event2 0>7"}));
}
} // namespace GameTests
