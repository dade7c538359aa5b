// What shows a switch's or a switch-driven object's state: a switch indicator's children follow the
// channel while enabled (invertible), a switchable indicator follows its target, a switch-state visibility
// and sound follow a follower (one sound per real change), and a switch-driven object shows its switches on
// the connection display when the editor leaves terrain painting while the level is edited.
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Switches/ConnectionDisplay.h"
#include "Game/Switches/SwitchIndicator.h"
#include "Game/Switches/SwitchStateFollower.h"
#include "Game/Switches/SwitchStateSound.h"
#include "Game/Switches/SwitchStateVisibility.h"
#include "Game/Switches/SwitchableIndicator.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Vehicles/Vehicle.h"

#include <cstdint>
#include <type_traits>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::PressureSwitch;
using Brenvik::SwitchableObject;

// The display's mode is its enum, with the number scene data stores for log-only.
static_assert(std::is_same_v<decltype(Brenvik::ConnectionDisplay::mode), Brenvik::ConnectionDisplayMode>);
// A stored number has to be cast on purpose before it can become a mode.
static_assert(!std::is_assignable_v<Brenvik::ConnectionDisplayMode&, int32_t>);
static_assert(static_cast<int32_t>(Brenvik::ConnectionDisplayMode::LogOnly) == 2);

namespace
{
// Adds a panel whose children stand for what an indicator shows or hides, and a way to read them
// back.
class SwitchIndicatorTest : public SwitchSceneFixture
{
public:
    // An inactive object with two children, under parent when given.
    Ref<QuarnEngine::GameObject> Panel(const Ref<QuarnEngine::GameObject>& parent = {})
    {
        // Returned inactive, so that the caller can add an indicator and set its fields before
        // anything wakes. The components go on the panel itself, which stays active while its
        // children are switched.
        Ref<QuarnEngine::GameObject> panel = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Panel"));
        if (parent)
            panel->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Scene.roots.push_back(panel);
        panel->SetActive(false);
        for (const char* name : {"Light", "Label"})
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name))
                ->get_transform()
                ->SetParent(panel->get_transform(), false);
        return panel;
    }
    // Reads each child's own flag, so an inactive parent makes no difference. One hidden child is
    // enough for false, so false does not prove that all are hidden; a panel without children
    // would give true.
    static bool Shown(const Ref<QuarnEngine::GameObject>& panel)
    {
        Ref<QuarnEngine::Transform> own = panel->get_transform();
        bool all = true;
        for (int32_t i = 0; i < own->get_childCount(); ++i)
            all = all && own->GetChild(i)->get_gameObject()->get_activeSelf();
        return all;
    }
};
} // namespace

TEST_F(SwitchIndicatorTest, ASwitchIndicatorShowsItsChildrenWhileTheChannelIsOn)
{
    // Each pass has a scene of its own. Plain, the children go hidden, shown when the channel
    // turns on, still shown when it turns off while the indicator is disabled, and hidden once it
    // is enabled again; inverted, each of these is the opposite.
    for (bool invert : {false, true})
    {
        SCOPED_TRACE(invert ? "inverted" : "plain");
        BuildSwitchScene();
        Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
        // Placed under the plate's object, since the indicator takes the switch it finds above
        // itself.
        Ref<QuarnEngine::GameObject> panel = Panel(plate->get_gameObject());
        Ref<Brenvik::SwitchIndicator> indicator = panel->AddComponent<Brenvik::SwitchIndicator>();
        indicator->invert = invert;
        // False in both passes, so in the inverted one the children can be shown at the start only
        // because of the channel.
        indicator->defaultVisible = false;
        panel->SetActive(true);
        Steps(3);
        ASSERT_TRUE(indicator->trackedSwitch.Get() == plate.Get()) << "the switch above it";
        EXPECT_EQ(Shown(panel), invert) << "the channel is off";
        m_Registry->SetOn(plate->id, true);
        EXPECT_EQ(Shown(panel), !invert);
        indicator->set_enabled(false);
        // The channel changes while the indicator is disabled, so enabling it must read the
        // current state and not wait for the next change.
        m_Registry->SetOn(plate->id, false);
        EXPECT_EQ(Shown(panel), !invert) << "a disabled indicator keeps its children";
        indicator->set_enabled(true);
        EXPECT_EQ(Shown(panel), invert) << "and catches up when enabled";
        TearDownScene();
    }
}

TEST_F(SwitchIndicatorTest, ASwitchableIndicatorFollowsItsTargetsState)
{
    BuildSwitchScene();
    Ref<SwitchableObject> door = MakeSwitchable(3, true, false);
    Ref<QuarnEngine::GameObject> panel = Panel(door->get_gameObject());
    Ref<Brenvik::SwitchableIndicator> indicator = panel->AddComponent<Brenvik::SwitchableIndicator>();
    panel->SetActive(true);
    Steps(3);
    ASSERT_TRUE(indicator->target.GetObject() == door.Get());
    EXPECT_FALSE(Shown(panel));
    // No switch is made in this scene; the registry drives the objects on channel 3 directly.
    m_Registry->ActivateOnListeners(3);
    Steps(1);
    EXPECT_TRUE(Shown(panel));
    // Set on the object and not through the channel, which shows that the indicator follows the
    // object's own state.
    door->SetOn(false);
    Steps(1);
    EXPECT_FALSE(Shown(panel));
}

TEST_F(SwitchIndicatorTest, AFollowersVisibilityAndSoundFollowItsRealChanges)
{
    BuildSwitchScene();
    Ref<SwitchableObject> door = MakeSwitchable(1, true, false);
    // Follower, visibility and sound share one object below the door: the follower finds the door
    // above it, and the visibility finds the follower beside it.
    Ref<QuarnEngine::GameObject> holder = Panel(door->get_gameObject());
    Ref<Brenvik::SwitchStateFollower> follower = holder->AddComponent<Brenvik::SwitchStateFollower>();
    Ref<Brenvik::SwitchStateVisibility> visibility = holder->AddComponent<Brenvik::SwitchStateVisibility>();
    holder->AddComponent<Brenvik::SwitchStateSound>();
    holder->SetActive(true);
    Steps(3);
    ASSERT_TRUE(follower->source.GetObject() == door.Get()) << "the switch state above it";
    ASSERT_TRUE(visibility->follower.Get() == follower.Get());
    EXPECT_FALSE(Shown(holder));
    door->SetOn(true);
    // The second call changes nothing, so the count below must be 1 and not 2.
    door->SetOn(true);
    Steps(1);
    EXPECT_TRUE(Shown(holder));
    EXPECT_EQ(Played(Brenvik::SwitchStateSound::kOnSound), 1);
    door->SetOn(false);
    Steps(1);
    EXPECT_FALSE(Shown(holder));
    EXPECT_EQ(Played(Brenvik::SwitchStateSound::kOffSound), 1);
    // Still 1: switching off plays its own sound and does not repeat the other.
    EXPECT_EQ(Played(Brenvik::SwitchStateSound::kOnSound), 1);
}

TEST_F(SwitchIndicatorTest, LeavingTerrainPaintingWhileEditingShowsTheObjectsSwitches)
{
    BuildSwitchScene();
    Ref<Brenvik::LevelEditor> editor = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
    Ref<Brenvik::ConnectionDisplay> display = Make("Connections")->AddComponent<Brenvik::ConnectionDisplay>();
    Ref<PressureSwitch> opener = MakePlate<PressureSwitch>(-20.0f);
    Ref<PressureSwitch> closer = MakePlate<PressureSwitch>(-30.0f);
    Ref<Brenvik::Vehicle> gate = DropVehicle(-40.0f, 0.0f, 0);
    Ref<SwitchableObject> switchable = gate->get_gameObject()->AddComponent<SwitchableObject>();
    // Gives the object time to find its editor and its entity, which the assertions below require.
    Steps(3);
    ASSERT_TRUE(switchable->editor.Get() == editor.Get());
    ASSERT_TRUE(switchable->entity.Get() == gate.Get());
    // One switch for each role, so the display has two different switches to list.
    switchable->Subscribe(opener->id, true, false);
    switchable->Subscribe(closer->id, false, true);
    struct Case
    {
        Brenvik::LevelState state;
        Brenvik::EditorToolMode from, to;
        Brenvik::ConnectionDisplayMode displayMode;
        int32_t shown;
    };
    using Mode = Brenvik::EditorToolMode;
    const Brenvik::ConnectionDisplayMode show = Brenvik::ConnectionDisplayMode::Show;
    // Only the first case has all it takes: the level stopped, Terrain left and the display set to
    // Show. The second leaves Objects instead, the third runs in kBuilding and the fourth has the
    // display on LogOnly, so each of them lists none.
    const Case cases[] = {
        {LevelState::kStopped, Mode::Terrain, Mode::Objects, show, 2},
        {LevelState::kStopped, Mode::Objects, Mode::Paths, show, 0},
        {LevelState::kBuilding, Mode::Terrain, Mode::Objects, show, 0},
        {LevelState::kStopped, Mode::Terrain, Mode::Paths, Brenvik::ConnectionDisplayMode::LogOnly, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << static_cast<int32_t>(c.from) << " -> "
                                        << static_cast<int32_t>(c.to));
        m_Scene.broadcaster->ChangeState(c.state, true);
        display->mode = c.displayMode;
        display->shownSwitches->Clear();
        editor->set_Mode(c.from);
        // Cleared again, so that only the second mode change is counted, whatever entering the
        // starting mode may have listed.
        display->shownSwitches->Clear();
        editor->set_Mode(c.to);
        EXPECT_EQ(display->shownSwitches->Count(), c.shown);
    }
    // Counted over all the cases: only the last uses this mode, and it logs one line although the
    // object has two switches.
    EXPECT_EQ(CountLogged("mode 2"), 1) << "the display's mode 2 only logs";
}
} // namespace GameTests
