// The switchable base: the level's run states switch it on at the next frame, the building and stopped
// states switch it off at once and drop a pending switch, inverted swaps the two, and a change tells the
// change listeners once.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/LevelState/SwitchableBehaviour.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <vector>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::SwitchableBehaviour;

namespace
{
class SwitchableBehaviourTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Broadcaster = MakeLevelState(0);
        m_Switchable = Make("switchable")->AddComponent<SwitchableBehaviour>();
        for (int frame = 0; frame < 3; ++frame)
            RunFrame(); // the initialisations run
    }
    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<SwitchableBehaviour> m_Switchable;
};
} // namespace

TEST_F(SwitchableBehaviourTest, RunStatesSwitchItOnAtTheNextFrameAndTheOthersOffAtOnceInvertedTheOtherWay)
{
    struct Case
    {
        Brenvik::LevelState state;
        bool inverted;
        bool before; // what it was set to first
        bool atOnce;
        bool nextFrame;
    };
    const Case cases[] = {
        {LevelState::kSimulation, false, false, false, true},  {LevelState::kSecondary, false, false, false, true},
        {LevelState::kBuilding, false, true, false, false},    {LevelState::kStopped, false, true, false, false},
        {LevelState::kAltBuilding, false, true, false, false}, {LevelState::kSimulation, true, true, true, false},
        {LevelState::kBuilding, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.inverted ? " inverted" : ""));
        m_Switchable->inverted = c.inverted;
        m_Switchable->set_isActive(c.before);
        m_Broadcaster->ChangeState(c.state, true);
        EXPECT_EQ(m_Switchable->get_isActive(), c.atOnce);
        RunFrame();
        EXPECT_EQ(m_Switchable->get_isActive(), c.nextFrame);
    }
}

TEST_F(SwitchableBehaviourTest, AStopStateDropsAPendingSwitchAndEachChangeIsAnnouncedOnce)
{
    int32_t changes = 0;
    m_Switchable->AddChangeListener(
        Ostrevan::ChangeCallback::FromLambda([&changes](Ostrevan::IChangeSource*) { ++changes; }));
    m_Broadcaster->ChangeState(LevelState::kSimulation, true);
    m_Broadcaster->ChangeState(LevelState::kStopped, true); // before the frame that would switch it on
    RunFrame();
    RunFrame();
    EXPECT_FALSE(m_Switchable->get_isActive());
    EXPECT_EQ(changes, 0);
    m_Broadcaster->ChangeState(LevelState::kSecondary, true);
    RunFrame();
    EXPECT_TRUE(m_Switchable->get_isActive());
    m_Switchable->set_isActive(true);
    EXPECT_EQ(changes, 1);
}
} // namespace GameTests
