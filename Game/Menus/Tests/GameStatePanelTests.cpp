// The level-state panel: its children follow the state through forced and unforced changes, an empty
// list hides them always, and a panel enabled again takes the state as it is then.
#include "Game/LevelState/LevelState.h"
#include "Game/Menus/GameStatePanel.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <cstdint>
#include <initializer_list>

namespace GameTests
{
using Brenvik::GameStatePanel;
using Brenvik::LevelState::kBuilding;
using Brenvik::LevelState::kPaused;
using Brenvik::LevelState::kSecondary;
using Brenvik::LevelState::kSimulation;
using Brenvik::LevelState::kStopped;
using QuarnEngine::GameObject;

namespace
{
// Changes the level state through a broadcaster and reads the result from a single child below the
// panel. The broadcaster is made in SetUp, ahead of the panel, so the panel finds it at start-up.
// After MakePanel no frame is run, so the tests also show that the child follows within the call
// that changes the state.
class GameStatePanelTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Broadcaster = MakeLevelState(0);
    }
    // A panel over one child, for the given states; the child starts shown, as the default state has it.
    Ref<GameStatePanel> MakePanel(std::initializer_list<Brenvik::LevelState> states)
    {
        Ref<GameObject> go = Make("panel");
        // Inactive until visibleStates is filled, so the panel's start-up does not meet an unset
        // list.
        go->SetActive(false);
        m_Child = Make("child", go);
        Ref<GameStatePanel> panel = go->AddComponent<GameStatePanel>();
        // The array's length is fixed here; an empty list gives an array of length 0, not a null
        // one.
        panel->visibleStates = System::Array<Brenvik::LevelState>::New(static_cast<int32_t>(states.size()));
        int32_t i = 0;
        for (Brenvik::LevelState state : states)
            (*panel->visibleStates)[i++] = state;
        go->SetActive(true);
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        return panel;
    }
    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<GameObject> m_Child;
};
} // namespace

TEST_F(GameStatePanelTest, ItsChildrenShowExactlyInItsStatesWhetherTheChangeIsForcedOrNot)
{
    MakePanel({kSimulation, kSecondary});
    // A panel that failed at start-up could leave the child in the expected state by chance, so
    // errors are ruled out first.
    ASSERT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0);
    EXPECT_FALSE(m_Child->get_activeSelf()) << "the state before any change is none of its states";
    struct Case
    {
        Brenvik::LevelState state;
        bool force;
        bool shown;
    };
    // The changes build on one another, and the expected visibility flips at every step, so a
    // change the panel missed would fail its row. Showing and hiding each occur both forced and
    // unforced.
    const Case cases[] = {
        {kSimulation, true, true}, {kBuilding, false, false}, {kSecondary, false, true},
        {kStopped, true, false},   {kSecondary, true, true},  {kPaused, false, false},
    };
    for (const Case& c : cases)
    {
        m_Broadcaster->ChangeState(c.state, c.force);
        EXPECT_EQ(m_Child->get_activeSelf(), c.shown) << "state " << c.state << (c.force ? " forced" : "");
    }
}

TEST_F(GameStatePanelTest, AnEmptyListHidesItsChildrenInEveryState)
{
    MakePanel({});
    for (Brenvik::LevelState state : {kSimulation, kBuilding, kSecondary, kPaused, kStopped})
    {
        m_Broadcaster->ChangeState(state, true);
        EXPECT_FALSE(m_Child->get_activeSelf()) << "state " << state;
    }
}

TEST_F(GameStatePanelTest, DisabledItMissesChangesAndEnabledAgainItTakesTheStateAsItIs)
{
    Ref<GameStatePanel> panel = MakePanel({kBuilding});
    m_Broadcaster->ChangeState(kBuilding, true);
    ASSERT_TRUE(m_Child->get_activeSelf());
    // Disables the component and not its object, so the child's own flag stays as the panel last
    // set it.
    panel->set_enabled(false);
    // This state is not in the panel's list, so a panel still listening would hide the child.
    m_Broadcaster->ChangeState(kSimulation, true);
    EXPECT_TRUE(m_Child->get_activeSelf()) << "no longer subscribed";
    panel->set_enabled(true);
    // No change was sent since the panel was enabled: it read the current state itself.
    EXPECT_FALSE(m_Child->get_activeSelf());
    // Shows that enabling also subscribed the panel again.
    m_Broadcaster->ChangeState(kBuilding, false);
    EXPECT_TRUE(m_Child->get_activeSelf());
}
} // namespace GameTests
