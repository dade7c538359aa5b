// Followers of a switch-driven object in the level scene: changes of the source apply at once while the
// level is built or edited, at the next simulation step while it runs (two toggles in between change
// nothing), after a pause at the first step, not at all in kFinished until the next state catches up; a
// follower without a source is on.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Switches/SwitchStateFollower.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Game/Tests/LevelStatePrinting.h"

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::SwitchableObject;
using Brenvik::SwitchStateFollower;

namespace
{
class SwitchStateFollowerTest : public SwitchSceneFixture
{
public:
    // The scene (kBuilding), a source on channel 1 and a follower of it, initialised.
    void Start(bool withSource = true, bool useInversion = false)
    {
        BuildSwitchScene();
        m_Source = MakeSwitchable(1, true, false);
        Ref<QuarnEngine::GameObject> holder =
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Follower"));
        m_Scene.roots.push_back(holder);
        holder->SetActive(false);
        m_Follower = holder->AddComponent<SwitchStateFollower>();
        if (withSource)
            m_Follower->source = Ref<Brenvik::ISwitchState>(m_Source.Get());
        m_Follower->useSourceInversion = useInversion;
        holder->SetActive(true);
        m_Follower->AddChangedHandler(System::Action<>::FromLambda([this] { ++m_Changes; }));
        Steps(3);
    }
    void Enter(LevelState state) { m_Scene.broadcaster->ChangeState(state, true); }
    // Simulating with the follower off, then the source switched on: a refresh is pending. The
    // follower's object.
    Ref<QuarnEngine::GameObject> DeferARefresh()
    {
        Start();
        Enter(LevelState::kSimulation);
        RunFrame();
        EXPECT_FALSE(m_Follower->get_IsOn());
        m_Source->SetOn(true);
        return m_Follower->get_gameObject();
    }

    Ref<SwitchableObject> m_Source;
    Ref<SwitchStateFollower> m_Follower;
    int32_t m_Changes = 0;
};
} // namespace

TEST_F(SwitchStateFollowerTest, WhileBuildingOrEditingASourceChangeAppliesAtOnce)
{
    Start();
    for (LevelState state : {LevelState::kBuilding, LevelState::kStopped, LevelState::kAltBuilding})
    {
        SCOPED_TRACE(state);
        Enter(state);
        const int32_t before = m_Changes;
        m_Source->SetOn(!m_Follower->get_IsOn());
        EXPECT_EQ(m_Follower->get_IsOn(), m_Source->get_IsOn());
        EXPECT_EQ(m_Changes, before + 1);
    }
}

TEST_F(SwitchStateFollowerTest, WhileSimulatingAChangeAppliesAtTheNextStepAndTwoTogglesChangeNothing)
{
    Start();
    for (LevelState state : {LevelState::kSimulation, LevelState::kSecondary})
    {
        SCOPED_TRACE(state);
        Enter(state);
        RunFrame();
        const bool was = m_Follower->get_IsOn();
        const int32_t before = m_Changes;
        m_Source->SetOn(!was);
        EXPECT_EQ(m_Follower->get_IsOn(), was) << "not before the step";
        RunFrame();
        EXPECT_EQ(m_Follower->get_IsOn(), !was);
        EXPECT_EQ(m_Changes, before + 1);

        m_Source->SetOn(was);
        m_Source->SetOn(!was);
        RunFrame();
        EXPECT_EQ(m_Follower->get_IsOn(), !was);
        EXPECT_EQ(m_Changes, before + 1) << "no change, no event";
    }
}

TEST_F(SwitchStateFollowerTest, AChangeDuringAPauseFromTheSimulationAppliesAtTheFirstStepAfterIt)
{
    Start();
    Enter(LevelState::kSimulation);
    RunFrame();
    ASSERT_FALSE(m_Follower->get_IsOn());
    m_Scene.broadcaster->Pause();
    m_Stepper->paused = true; // as the physics pause link sets it
    m_Source->SetOn(true);
    Steps(3);
    EXPECT_FALSE(m_Follower->get_IsOn());
    m_Scene.broadcaster->Resume(false);
    m_Stepper->paused = false;
    RunFrame();
    EXPECT_TRUE(m_Follower->get_IsOn());
}

TEST_F(SwitchStateFollowerTest, ARefreshWhoseFollowerIsInactiveOrDestroyedAtTheStepIsLetGo)
{
    for (bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "inactive");
        Ref<QuarnEngine::GameObject> holder = DeferARefresh();
        if (destroy)
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(holder.Get()), false);
        else
            holder->SetActive(false);
        RunFrame();
        EXPECT_FALSE(m_Follower->get_IsOn()) << "not refreshed at the step";
        EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
        if (!destroy)
        {
            holder->SetActive(true);
            Enter(LevelState::kBuilding); // which sets the source off
            m_Source->SetOn(true);
            EXPECT_TRUE(m_Follower->get_IsOn()) << "following again in the next state";
        }
        TearDownScene();
    }
}

// The stepper lets go of the pending refresh of a follower that is off at the step without ending it;
// back on, the follower still follows the next change in the same state.
TEST_F(SwitchStateFollowerTest, AFollowerOffAtItsRefreshStepFollowsTheNextChangeOnceBackOn)
{
    Ref<QuarnEngine::GameObject> holder = DeferARefresh();
    holder->SetActive(false);
    RunFrame();
    holder->SetActive(true);
    m_Source->SetOn(false);
    m_Source->SetOn(true);
    RunFrame();
    EXPECT_TRUE(m_Follower->get_IsOn());
}

TEST_F(SwitchStateFollowerTest, InTheFinishedStateChangesAreUnseenUntilTheNextState)
{
    Start();
    Enter(LevelState::kFinished);
    m_Source->SetOn(true);
    Steps(2);
    EXPECT_FALSE(m_Follower->get_IsOn());
    Enter(LevelState::kBuilding);
    EXPECT_FALSE(m_Source->get_IsOn()) << "the state event sets switch-driven objects off";
    m_Source->SetOn(true);
    EXPECT_TRUE(m_Follower->get_IsOn()) << "caught up";
}

TEST_F(SwitchStateFollowerTest, WithoutASourceTheFollowerIsOn)
{
    for (bool inversion : {false, true})
    {
        SCOPED_TRACE(inversion);
        Start(false, inversion);
        EXPECT_TRUE(m_Follower->get_IsOn());
        EXPECT_FALSE(m_Follower->IsInverted());
        const int32_t before = m_Changes;
        m_Follower->SetOn(true);
        EXPECT_EQ(m_Changes, before) << "the current value fires nothing";
        TearDownScene();
    }
}
TEST_F(SwitchStateFollowerTest, AChangeUnseenInTheFinishedStateIsCaughtUpAtTheNextState)
{
    Start(false);
    Ref<ManualSwitchState> manual = m_Follower->get_gameObject()->AddComponent<ManualSwitchState>();
    m_Follower->source = Ref<Brenvik::ISwitchState>(manual.Get());
    m_Follower->ApplyState(LevelState::kBuilding);
    manual->SetOn(false);
    ASSERT_FALSE(m_Follower->get_IsOn());
    for (LevelState next : {LevelState::kBuilding, LevelState::kStopped, LevelState::kAltBuilding,
                            LevelState::kSimulation, LevelState::kSecondary})
    {
        SCOPED_TRACE(next);
        Enter(LevelState::kFinished);
        manual->SetOn(!manual->get_IsOn());
        Steps(2);
        EXPECT_NE(m_Follower->get_IsOn(), manual->get_IsOn()) << "unseen while finished";
        Enter(next);
        RunFrame(); // a run applies it at its first step
        EXPECT_EQ(m_Follower->get_IsOn(), manual->get_IsOn()) << "caught up";
    }
}

TEST_F(SwitchStateFollowerTest, ItsSourceIsAnotherSwitchStateOfItsObjectOrTheNearestAboveIt)
{
    BuildSwitchScene();
    Ref<SwitchableObject> above = MakeSwitchable(1, true, false);
    struct Case
    {
        const char* name;
        bool sibling; // a switch state on the follower's own object
    };
    for (const Case& c : {Case{"above", false}, Case{"own object", true}})
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Part"));
        holder->get_transform()->SetParent(above->get_transform(), false);
        holder->SetActive(false);
        Ref<SwitchStateFollower> follower = holder->AddComponent<SwitchStateFollower>();
        Ref<ManualSwitchState> sibling;
        if (c.sibling)
            sibling = holder->AddComponent<ManualSwitchState>();
        holder->SetActive(true);
        Steps(3);
        System::Object* expected = c.sibling ? static_cast<System::Object*>(sibling.Get()) : above.Get();
        EXPECT_TRUE(follower->source.GetObject() == expected);
        EXPECT_EQ(CountLogged("ISwitchState"), 0) << "nothing logged";
    }
}
} // namespace GameTests
