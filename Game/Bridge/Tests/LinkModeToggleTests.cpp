// The link mode toggle: a tapped beam or road switches between drivable and structural as one undo step;
// ropes, taps outside the building states and held-back input switch nothing; the type counters reset.
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/BridgeData/GlobalInputFlag.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/GestureSource.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Libraries/AudioToolkit/AudioController.h"

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::BridgeLink;
using QuarnEngine::Vector2;

namespace
{
// Adds the toggle and what it works with to the builder scene. Taps are raised directly on the
// gesture source, so no touches or recognizers are involved, and m_Toggled counts the switches the
// toggle reports.
class LinkModeToggleTest : public LinkBuilderFixture
{
public:
    void MakeToggleScene()
    {
        MakeBuilderScene();
        Ref<QuarnEngine::GameObject> host = Make("toggle");
        m_Gestures = host->AddComponent<Brenvik::GestureSource>();
        AddModelCursor(*host);
        m_Flag = host->AddComponent<Brenvik::GlobalInputFlag>();
        m_Gate = host->AddComponent<Brenvik::EditorInteractionState>();
        host->AddComponent<Brenvik::Session::SelectionManager>();
        m_Toggle = host->AddComponent<Brenvik::LinkModeToggle>();
        m_Toggle->add_ModeToggled(System::Action<>::FromLambda([this] { ++m_Toggled; }));
        // One frame lets the new components start before a test raises its first tap.
        RunFrame();
    }
    // The one real link's drivable flag.
    bool OnlyLinkDrivable()
    {
        // A failed EXPECT doesn't stop the function, and the next line reads index 0, so call this
        // only while a link exists.
        EXPECT_EQ(m_Controller->Structure().LinkCount(), 1);
        return (*m_Controller->links)[0]->IsDrivable;
    }

    Ref<Brenvik::GestureSource> m_Gestures;
    Ref<Brenvik::GlobalInputFlag> m_Flag;
    Ref<Brenvik::EditorInteractionState> m_Gate;
    Ref<Brenvik::LinkModeToggle> m_Toggle;
    int m_Toggled = 0;
};

Ref<BridgeLink> Placed(Brenvik::BridgeController& controller, Brenvik::LinkType type,
                       KolvaneProtocolBuffersModel::SegmentMode mode)
{
    // takeMode goes with the explicit segmentMode, so that a road can begin as not drivable. The
    // link runs from (0, 0) to (2, 0), which puts a tap at (1, 0) on the link and out of reach of
    // its joints.
    return controller.Editing().CreateLink(
        {.type = type, .segmentMode = mode, .pointA = Vector2{0, 0}, .pointB = Vector2{2, 0}, .takeMode = true});
}
} // namespace

TEST_F(LinkModeToggleTest, TappedBeamSwitchesModeAndOneUndoSwitchesItBack)
{
    MakeToggleScene();
    Placed(*m_Controller, Brenvik::LinkType::Road, KolvaneProtocolBuffersModel::SegmentMode::NotDrivable);
    ASSERT_FALSE(OnlyLinkDrivable());
    m_Gestures->RaiseTapped(false, ScreenOf(Vector2{1, 0}));
    EXPECT_TRUE(OnlyLinkDrivable());
    EXPECT_EQ(m_Toggled, 1);
    // This tap is 0.1 off the link, within the 0.3 the cursor allows, so it finds the same link.
    m_Gestures->RaiseTapped(false, ScreenOf(Vector2{1, 0.1f}));
    EXPECT_FALSE(OnlyLinkDrivable()) << "a second tap switches it back";
    // Each tap is an undo step of its own, so one undo takes back the second tap only and leaves
    // the link drivable, as the first tap made it.
    m_Controller->Editing().Undo();
    EXPECT_TRUE(OnlyLinkDrivable()) << "one undo restores the link as it was before the last tap";
    // One sound for each of the two taps; the undo adds none.
    EXPECT_EQ(OstrevanAudio::AudioController::get_PlayedItems()->Count(), 2);
}

TEST_F(LinkModeToggleTest, RopesAndHeldBackTapsSwitchNothing)
{
    MakeToggleScene();
    struct Case
    {
        const char* what;
        int32_t type;
        Brenvik::LevelState state;
        bool handled, flag, gateClosed;
    };
    // Each of the first six rows has one thing that holds the tap back: the type, the state, the
    // handled mark, the flag or the gate. The last row has none and has to switch, which shows
    // that the set-up itself doesn't block taps.
    const Case cases[] = {{"rope", 3, LevelState::kBuilding, false, false, false},
                          {"running", 2, LevelState::kSimulation, false, false, false},
                          {"secondary", 2, LevelState::kSecondary, false, false, false},
                          {"handled", 2, LevelState::kBuilding, true, false, false},
                          {"held back", 2, LevelState::kBuilding, false, true, false},
                          {"gate closed", 2, LevelState::kBuilding, false, false, true},
                          {"the other building state switches", 2, LevelState::kAltBuilding, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bridge is cleared and the link placed while the level is in kBuilding, which the end
        // of each round restores; the state under test comes only afterwards.
        m_Controller->Editing().ClearBridge();
        Placed(*m_Controller, Brenvik::LinkTypes::FromKind(c.type),
               KolvaneProtocolBuffersModel::SegmentMode::NotDrivable);
        m_Broadcaster->ChangeState(c.state, true);
        // Written for every row, so the flag set for "held back" is cleared again for the rows
        // after it.
        m_Flag->isSet = c.flag;
        if (c.gateClosed)
            m_Gate->SetMode(Brenvik::EditorMode::Moving);
        // The count runs on through the whole test, so each row looks at the difference.
        const int before = m_Toggled;
        m_Gestures->RaiseTapped(c.handled, ScreenOf(Vector2{1, 0}));
        EXPECT_EQ(m_Toggled - before, c.state == LevelState::kAltBuilding ? 1 : 0);
        if (c.gateClosed)
        {
            // Going back to Idle doesn't open the gate at once. Without these frames the tap of
            // the next row, the one that has to switch, could still be held back.
            m_Gate->SetMode(Brenvik::EditorMode::Idle);
            for (int frame = 0; frame < Brenvik::EditorInteractionState::kSettleFrames; ++frame)
                RunFrame(); // the gate settles
        }
        m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    }
}

TEST_F(LinkModeToggleTest, TapsOutsideTheBuildingStatesSwitchNothing)
{
    MakeToggleScene();
    for (const LevelState state :
         {LevelState::kNone, LevelState::kSimulation, LevelState::kSecondary, LevelState::kPaused,
          LevelState::kOverlayOne, LevelState::kOverlayTwo, LevelState::kFinished, LevelState::kStopped})
    {
        SCOPED_TRACE(state);
        // The state of the round before is still in force here, so the level returns to kBuilding
        // before the bridge is rebuilt.
        m_Broadcaster->ChangeState(LevelState::kBuilding, true);
        m_Controller->Editing().ClearBridge();
        Placed(*m_Controller, Brenvik::LinkType::Road, KolvaneProtocolBuffersModel::SegmentMode::NotDrivable);
        m_Broadcaster->ChangeState(state, true);
        const int before = m_Toggled;
        // Counted after the state change and before the tap, so that only what the tap does is
        // compared, whatever the change itself did to the bridge.
        const int32_t links = m_Controller->Structure().LinkCount();
        m_Gestures->RaiseTapped(false, ScreenOf(Vector2{1, 0}));
        EXPECT_EQ(m_Toggled, before);
        EXPECT_EQ(m_Controller->Structure().LinkCount(), links);
        // The mode can be read only if the link still stands in this state; OnlyLinkDrivable needs
        // exactly one.
        if (links == 1)
            EXPECT_FALSE(OnlyLinkDrivable()) << "the link keeps its mode";
    }
}

TEST_F(LinkModeToggleTest, ResetTypeCountersLeavesOneZeroPerType)
{
    Ref<Brenvik::LinkTypeCounter> counter = ScriptRuntime::New<Brenvik::LinkTypeCounter>();
    // Starting values of 5, 6, 7 and so on leave no counter at zero, not even that of kind 0, so
    // each zero below has to come from the reset.
    for (int32_t type = 0; type < Brenvik::LinkTypeCounter::kTypeCount; ++type)
        counter->Set(Brenvik::LinkTypes::FromKind(type), 5 + type);
    Brenvik::LinkModeToggle::ResetTypeCounters(counter);
    // The length is asserted first because the loop below reads one entry for each type.
    ASSERT_EQ(counter->counts->Length(), Brenvik::LinkTypeCounter::kTypeCount);
    for (int32_t type = 0; type < Brenvik::LinkTypeCounter::kTypeCount; ++type)
        EXPECT_EQ(counter->Get(Brenvik::LinkTypes::FromKind(type)), 0) << type;
}
} // namespace GameTests
