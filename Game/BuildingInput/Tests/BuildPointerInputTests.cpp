// The building pointer handlers on a built bridge in kBuilding: the mouse selects, moves and places a
// joint (one undo group), the drop code commits invalid links away, a drop on another joint continues
// with it, the overlay, blocker and tutorial permissions stop what they stop, a link switches only with
// its permission; the touch style selects by the primary gesture, drags and places with its finger
// offset; the controller's events reach them through the mapping; a joint destroyed under a move.
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/BuildPointerInput.h"
#include "Game/BuildingInput/MouseBuildPointerInput.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/BuildingInput/TouchBuildPointerInput.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/Editing/SecondaryModeSource.h"
#include "Game/Input/GestureSource.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/InputReceiver.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/PointerNames.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/PointerSceneFixture.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/GestureDriver.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace GameTests::BuildPointerInputTestsCpp
{
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// A link reduced to plain values. Snapshots of the bridge are compared through it, so an undo that
// rebuilds link objects still compares equal; the defaulted comparison is exact on the floats.
struct Segment
{
    Vector2 a, b;
    bool drivable;
    bool operator==(const Segment&) const = default;
};

// Text for failed expectations, one entry per link. A link from (0, 0) to (2, -0.5) that is not
// drivable reads "0.000000,0.000000-2.000000,-0.500000; ", and a drivable one has a "d" before the
// semicolon.
std::string Describe(const std::vector<Segment>& segments)
{
    std::string text;
    for (const Segment& s : segments)
        text += std::to_string(s.a.x) + "," + std::to_string(s.a.y) + "-" + std::to_string(s.b.x) + "," +
                std::to_string(s.b.y) + (s.drivable ? "d; " : "; ");
    return text;
}

// A free joint M at (2, 0) between anchored joints A (0, 0) and B (4, 0) by two links, with the joint
// mover over the bridge's joint move controller, the tutorial permissions (17 on), the blocker, the
// overlay, the input gate, the link toggle and both handler styles.
class BuildPointerInputTest : public LinkBuilderFixture
{
public:
    void SetUp() override
    {
        // The base builds first, because the lines below use its scene and bridge controller. The
        // table tests also call SetUp again after each case, so it must produce the same bridge on
        // each run.
        LinkBuilderFixture::SetUp();
        MakeBuilderScene();
        MakeDeviceScreen(); // the finger offset is a physical size
        Ref<QuarnEngine::GameObject> host = Make("building input");
        // The host stays inactive until its last component is added, so no component is activated
        // while the others it may look for are still absent.
        host->SetActive(false);
        m_Gestures = host->AddComponent<Brenvik::GestureSource>();
        m_Gestures->rayCamera = m_Controller->rayCamera;
        AddModelCursor(*host);
        m_Mode = host->AddComponent<Brenvik::SelectionMode>();
        m_Gate = host->AddComponent<Brenvik::EditorInteractionState>();
        m_Selection = host->AddComponent<Brenvik::Session::SelectionManager>();
        // Added only when no instance exists yet, so a second one is never put beside it.
        if (!Brenvik::InputModeController::DoesInstanceExist())
            host->AddComponent<Brenvik::InputModeController>();
        m_Movement = host->AddComponent<Brenvik::SelectionController>();
        host->AddComponent<Brenvik::UiStateModel>();
        m_Permissions = host->AddComponent<Brenvik::TutorialPermissions>();
        m_Blocker = host->AddComponent<Brenvik::BuildInputBlocker>();
        m_Overlay = host->AddComponent<Brenvik::OverlayState>();
        m_Toggle = host->AddComponent<Brenvik::LinkModeToggle>();
        m_Mover = host->AddComponent<Brenvik::JointMover>();
        m_Mouse = host->AddComponent<Brenvik::MouseBuildPointerInput>();
        m_Touch = host->AddComponent<Brenvik::TouchBuildPointerInput>();
        // One callback serves both handlers, so m_Ended counts the ended interactions of mouse and
        // touch together.
        const auto ended = System::Action<>::FromLambda([this] { ++m_Ended; });
        m_Mouse->add_interactionEnded(ended);
        m_Touch->add_interactionEnded(ended);
        host->SetActive(true);
        for (int frame = 0; frame < 4; ++frame)
            RunFrame();
        m_Permissions->set_Permission17(true);
        m_Permissions->set_Permission20(true); // the bridge's move controller starts moves only with it
        // Reset after the start-up frames, so the tests count only what they cause themselves.
        m_Ended = 0;
        m_A = Joint(Vector2{0, 0});
        m_B = Joint(Vector2{4, 0});
        Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
        Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
        // M is not created by name: it is the joint that the two links share at (2, 0). It is
        // looked up once both exist, and the tests cannot run without it.
        m_M = m_Controller->Structure().FindRealJointAt(Vector2{2, 0});
        ASSERT_TRUE(m_M);
        // Building the bridge must not count as undo steps. With the history emptied here, a test
        // that expects one step sees just its own move, and one undo leads back to the m_Before
        // snapshot.
        m_Controller->undoHistory->Clear();
        m_Before = Segments();
    }
    void TearDown() override
    {
        // The references are dropped before the base takes the scene down, so the fixture keeps no
        // part of the old scene alive into the next SetUp.
        m_Gestures = nullptr;
        m_Mode = nullptr;
        m_Gate = nullptr;
        m_Selection = nullptr;
        m_Movement = nullptr;
        m_Permissions = nullptr;
        m_Blocker = nullptr;
        m_Overlay = nullptr;
        m_Toggle = nullptr;
        m_Mover = nullptr;
        m_Mouse = nullptr;
        m_Touch = nullptr;
        m_A = m_B = m_M = nullptr;
        LinkBuilderFixture::TearDown();
    }

    static Vector2 At(Vector2 model)
    {
        // Goes through the scene's own projection and drops the depth, so the tests can be written
        // in model units.
        const Vector3 s = ScreenOf(model);
        return Vector2{s.x, s.y};
    }
    // A touch position whose finger-offset point is the model point.
    static Vector2 FingerAt(Vector2 model)
    {
        // The inverse of the touch style's AdjustForFinger, which adds the same distance to y: a
        // finger placed this far below the point carries the joint exactly onto it.
        return At(model) - Vector2{0.0f, Brenvik::BuildPointerInput::kFingerOffsetCm * Ostrevan::ScreenUtility::DotsPerCentimeter()};
    }
    // Sets the picked part directly, without any hit test. What a handler acts on is therefore
    // chosen by this call and not by the pointer position passed to it.
    void Hover(Ref<System::Object> part) { m_Selection->SetPicked(part); }
    // The mouse picks M up with a primary release and drags it to the model point.
    void MouseMove(Vector2 to)
    {
        // M must be hovered first, since the release picks up the highlighted part. The drag then
        // arrives through OnDoubleClick, which takes the button, the start point and the current
        // point. The joint is left in the air at the target; placing it needs another release.
        Hover(m_M);
        m_Mouse->OnButtonRelease(0, At(m_M->GetPosition()));
        m_Mouse->OnDoubleClick(0, At(Vector2{2, 0}), At(to));
    }
    std::vector<Segment> Segments()
    {
        // Brings the links into one canonical form, so that equal bridges give equal vectors
        // whatever the order of the link list or of the two joints in a link.
        std::vector<Segment> segments;
        for (int32_t i = 0; i < m_Controller->links->Count(); ++i)
        {
            Ref<BridgeLink> link = (*m_Controller->links)[i];
            Vector2 a = link->GetJoint(0)->GetPosition();
            Vector2 b = link->GetJoint(1)->GetPosition();
            // The end with the smaller x comes first, and y decides when x is equal. A link from
            // (4, 0) to (2, 0) is stored as (2, 0) to (4, 0), and one from (0, 0) to (0, -0.5)
            // starts at (0, -0.5).
            if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
                std::swap(a, b);
            segments.push_back(Segment{a, b, link->IsDrivable});
        }
        // Expected lists in the tests must follow this order too: by first end, then by second
        // end.
        std::sort(segments.begin(), segments.end(), [](const Segment& l, const Segment& r) {
            return std::tie(l.a.x, l.a.y, l.b.x, l.b.y) < std::tie(r.a.x, r.a.y, r.b.x, r.b.y);
        });
        return segments;
    }
    // Counts steps since SetUp, or since the test last cleared the history.
    int UndoSteps() { return m_Controller->undoHistory->get_StepCount(); }

    Ref<Brenvik::GestureSource> m_Gestures;
    Ref<Brenvik::SelectionMode> m_Mode;
    Ref<Brenvik::EditorInteractionState> m_Gate;
    Ref<Brenvik::Session::SelectionManager> m_Selection;
    Ref<Brenvik::SelectionController> m_Movement;
    Ref<Brenvik::TutorialPermissions> m_Permissions;
    Ref<Brenvik::BuildInputBlocker> m_Blocker;
    Ref<Brenvik::OverlayState> m_Overlay;
    Ref<Brenvik::LinkModeToggle> m_Toggle;
    Ref<Brenvik::JointMover> m_Mover;
    Ref<Brenvik::MouseBuildPointerInput> m_Mouse;
    Ref<Brenvik::TouchBuildPointerInput> m_Touch;
    Ref<BridgeJoint> m_A, m_B, m_M;
    // The bridge as SetUp built it, the expected state after an undo, a cancel or a refused
    // action.
    std::vector<Segment> m_Before;
    int m_Ended = 0;
};
} // namespace

TEST_F(BuildPointerInputTest, TheMouseSelectsMovesAndPlacesAJointAsOneUndoGroup)
{
    // Checks that SetUp itself logged no errors, so a later failure is not a leftover of the
    // scene's start.
    EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0);
    MouseMove(Vector2{2, -0.5f});
    ASSERT_TRUE(m_Mover->get_IsMoving());
    // The mover hands its part out under another type, so both sides are compared as object
    // pointers: it must be this very joint.
    EXPECT_EQ(m_Mover->get_MovedPartIfMoving().Get(), ScriptRuntime::ObjectOf(m_M.Get()));
    EXPECT_EQ(m_M->GetPosition(), (Vector2{2, -0.5f})) << "the joint follows the pointer";
    m_Mouse->OnButtonRelease(0, At(Vector2{2, -0.5f}));
    EXPECT_FALSE(m_Mover->get_IsMoving());
    EXPECT_FALSE(m_Mode->get_Active());
    EXPECT_EQ(m_Ended, 1) << "a placed joint ends the interaction";
    const std::vector<Segment> after = {{{0, 0}, {2, -0.5f}, false}, {{2, -0.5f}, {4, 0}, false}};
    EXPECT_EQ(Segments(), after) << Describe(Segments());
    // Pick-up, drag and placing leave a single step although two links changed shape, so one undo
    // must restore both.
    EXPECT_EQ(UndoSteps(), 1);
    m_Controller->Editing().Undo();
    EXPECT_EQ(Segments(), m_Before) << Describe(Segments());
}

TEST_F(BuildPointerInputTest, MouseReleasesAndGatesAsATable)
{
    // Each case drags M to its target, applies its condition and only then sends the release. The
    // condition therefore affects the release alone and never the drag before it.
    struct Case
    {
        const char* name;
        std::function<void(BuildPointerInputTest&)> before;
        int button;            // the release that would place
        Vector2 to;            // where the joint is dragged
        bool moving;           // a move is in progress afterwards
        std::vector<Segment> after; // empty: the bridge as before
        int ended;
    };
    // In the drop code case M lands at (0, -0.5). Its link to A, 0.5 long, survives, while the one
    // to B, which would span about 4.03, is gone. The survivor is listed from (0, -0.5) to (0, 0)
    // because the smaller y comes first.
    const Case cases[] = {
        {"a middle-button release is nothing", {}, 2, {2, -0.5f}, true, {}, 0},
        {"an invalid place puts the joint back", {}, 0, {0, -0.5f}, false, {}, 0},
        {"the drop code commits the invalid link away",
         [](BuildPointerInputTest& t) { t.m_Settings->commitInvalidJointMove = true; }, 99, {0, -0.5f}, false,
         {{{0, -0.5f}, {0, 0}, false}}, 1},
        {"a blocked release waits", [](BuildPointerInputTest& t) { t.m_Blocker->blocked = true; }, 0, {2, -0.5f},
         true, {}, 0},
        {"the suspended overlay stops the release",
         [](BuildPointerInputTest& t) { t.m_Overlay->state = Brenvik::OverlayStates::kSuspended; }, 0, {2, -0.5f},
         true, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MouseMove(c.to);
        ASSERT_TRUE(m_Mover->get_IsMoving());
        // An empty function means the case needs no extra condition; calling it would throw.
        if (c.before)
            c.before(*this);
        m_Mouse->OnButtonRelease(c.button, At(c.to));
        EXPECT_EQ(m_Mover->get_IsMoving(), c.moving);
        // Called in the cases that have already finished as well, where it must change nothing.
        // For a waiting move it restores the bridge without raising the ended event, hence the
        // zero counts.
        m_Mover->EndMove(); // a move still in progress goes back
        // An empty list stands for an unchanged bridge, so this table cannot express a bridge
        // without links.
        EXPECT_EQ(Segments(), c.after.empty() ? m_Before : c.after) << Describe(Segments());
        EXPECT_EQ(m_Ended, c.ended);
        // Each case needs a fresh bridge, blocker and overlay. The framework's own TearDown then
        // finds the scene that the last SetUp left, so the two calls must stay paired.
        TearDown();
        SetUp();
    }
}

TEST_F(BuildPointerInputTest, ADropOnAnotherJointContinuesTheMoveWithIt)
{
    // Adds a third link from B up to (3, 1), whose free end is the joint that M is dropped on.
    Link(Brenvik::LinkType::Road, Vector2{4, 0}, Vector2{3, 1});
    Ref<BridgeJoint> other = m_Controller->Structure().FindRealJointAt(Vector2{3, 1});
    ASSERT_TRUE(other);
    // The extra link must not count, so that the zero steps below speak for the drop alone.
    m_Controller->undoHistory->Clear();
    MouseMove(Vector2{3, 1});
    m_Mouse->OnButtonRelease(0, At(Vector2{3, 1}));
    EXPECT_EQ(m_M->GetPosition(), (Vector2{2, 0})) << "the dropped joint went back";
    ASSERT_TRUE(m_Mover->get_IsMoving());
    // The move goes on with the joint that was hit, so there is neither an undo step nor an ended
    // interaction yet.
    EXPECT_EQ(m_Mover->get_MovedPartIfMoving().Get(), ScriptRuntime::ObjectOf(other.Get()));
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(m_Ended, 0);
}

TEST_F(BuildPointerInputTest, PermissionsGateMovingDeletingAndSwitching)
{
    // Link 0 is the one from A to M, whose middle (1, 0) is used for the clicks below.
    Ref<BridgeLink> link = (*m_Controller->links)[0];
    // Without 17 a joint is not picked up; the release goes to the link toggle instead.
    m_Permissions->set_Permission17(false);
    // The whole gesture is played, drag included: without a pick-up the drag must not move M
    // either.
    MouseMove(Vector2{2, -0.5f});
    EXPECT_FALSE(m_Mover->get_IsMoving());
    EXPECT_EQ(m_M->GetPosition(), (Vector2{2, 0}));
    // A link is switched by the release only with 19.
    int toggled = 0;
    m_Toggle->add_ModeToggled(System::Action<>::FromLambda([&] { ++toggled; }));
    // The refused pass comes first because the counter runs on: it must still be 0 after it and
    // reach 1 after the allowed one.
    for (const bool allowed : {false, true})
    {
        Hover(link);
        m_Permissions->set_Permission19(allowed);
        m_Mouse->OnButtonRelease(0, At(Vector2{1, 0}));
        EXPECT_EQ(toggled, allowed ? 1 : 0);
    }
    // A click deletes the highlighted part only with 18.
    link = (*m_Controller->links)[0];
    // Counted after the switch. Both passes aim at the same link, so the refused one must leave it
    // in place for the allowed one, which takes the count from 2 to 1.
    const int32_t count = m_Controller->links->Count();
    for (const bool allowed : {false, true})
    {
        Hover(link);
        m_Permissions->set_Permission18(allowed);
        m_Mouse->OnDeleteClick(0, At(Vector2{1, 0}), At(Vector2{1, 0}));
        EXPECT_EQ(m_Controller->links->Count(), allowed ? count - 1 : count);
    }
}

TEST_F(BuildPointerInputTest, TheTouchSelectsDragsWithItsFingerOffsetAndPlaces)
{
    // With zero dots per centimetre the finger offset would vanish and the offset checks below
    // would prove nothing.
    ASSERT_GT(Ostrevan::ScreenUtility::DotsPerCentimeter(), 0.0f);
    // The offset is 0.7 cm upwards: at 100 dots per centimetre, y 10 would become 80. The mouse
    // style returns the point unchanged.
    EXPECT_EQ(m_Touch->AdjustForFinger(Vector2{10, 10}).y,
              10 + 0.7f * Ostrevan::ScreenUtility::DotsPerCentimeter());
    EXPECT_EQ(m_Mouse->AdjustForFinger(Vector2{10, 10}), (Vector2{10, 10}));
    Hover(m_M);
    // The gesture only marks the selection as ready; the joint is not picked up until a drag
    // follows.
    m_Touch->OnSelectGesture(0, nullptr, At(Vector2{2, 0}));
    EXPECT_TRUE(m_Touch->selectionReady);
    // Start and current point are equal, so this step starts the move without asking for a shift.
    m_Touch->OnDrag(0, At(Vector2{2, 0}), At(Vector2{2, 0}));
    ASSERT_TRUE(m_Mover->get_IsMoving()) << "the first drag step starts the move";
    m_Touch->OnDrag(0, At(Vector2{2, 0}), FingerAt(Vector2{2, -1}));
    EXPECT_EQ(m_M->GetPosition(), (Vector2{2, -1})) << "the joint stands above the finger";
    // The suspended overlay stops drags, not the release.
    m_Overlay->state = Brenvik::OverlayStates::kSuspended;
    // If this drag were handled, M would stand at (2, -0.5); it must stay at (2, -1).
    m_Touch->OnDrag(0, At(Vector2{2, 0}), FingerAt(Vector2{2, -0.5f}));
    EXPECT_EQ(m_M->GetPosition(), (Vector2{2, -1}));
    // The release comes while the overlay is still suspended and must place the joint all the
    // same. In the mouse style the same state stops the release.
    m_Touch->OnRelease(0, FingerAt(Vector2{2, -1}));
    EXPECT_FALSE(m_Mover->get_IsMoving());
    EXPECT_EQ(m_Ended, 1);
    const std::vector<Segment> after = {{{0, 0}, {2, -1}, false}, {{2, -1}, {4, 0}, false}};
    EXPECT_EQ(Segments(), after) << Describe(Segments());
    m_Controller->Editing().Undo();
    EXPECT_EQ(Segments(), m_Before) << Describe(Segments());
}

TEST_F(BuildPointerInputTest, TheControllersEventsReachTheHandlersThroughTheMapping)
{
    Ref<Brenvik::PointerInputController> source = Make("pointer")->AddComponent<Brenvik::PointerInputController>();
    // From here on the test calls no handler method for the gesture, only the controller's events,
    // so a wrong mapping shows up as a missing selection or move.
    m_Touch->Attach(source);
    EXPECT_TRUE(m_Touch->IsEngaged());
    Hover(m_M);
    source->GestureRecognized->Invoke(4, System::String::FromUtf8(Brenvik::PointerNames::kShortPressGesture).Get(),
                                      At(Vector2{2, 0}));
    EXPECT_FALSE(m_Touch->selectionReady) << "only the primary gesture selects";
    source->GestureRecognized->Invoke(4, System::String::FromUtf8(Brenvik::PointerNames::kPrimaryGesture).Get(),
                                      At(Vector2{2, 0}));
    EXPECT_TRUE(m_Touch->selectionReady);
    // As with direct calls, the first drag starts the move and the second carries the joint.
    source->Dragged->Invoke(At(Vector2{2, 0}), At(Vector2{2, 0}), Vector2{});
    source->Dragged->Invoke(At(Vector2{2, 0}), FingerAt(Vector2{2, -1}), Vector2{});
    source->PointerReleased->Invoke(0, FingerAt(Vector2{2, -1}));
    EXPECT_EQ(m_Ended, 1);
    // The segments are sorted, so the front one is the link that starts at A.
    EXPECT_EQ(Segments().front(), (Segment{{0, 0}, {2, -1}, false})) << Describe(Segments());
    // Detached before the mouse handler attaches, or both styles would answer the same events.
    m_Touch->Detach(source);

    // The mouse: a secondary-button release cancels the move in progress.
    m_Mouse->Attach(source);
    Hover(m_A); // anchored: never picked up
    // Looked up by position, because the touch move above has placed the joint at (2, -1).
    Ref<BridgeJoint> moved = m_Controller->Structure().FindRealJointAt(Vector2{2, -1});
    ASSERT_TRUE(moved);
    Hover(moved);
    source->PointerReleased->Invoke(0, At(Vector2{2, -1}));
    ASSERT_TRUE(m_Mover->get_IsMoving());
    source->Dragged->Invoke(At(Vector2{2, -1}), At(Vector2{2, -0.5f}), Vector2{});
    EXPECT_EQ(moved->GetPosition(), (Vector2{2, -0.5f}));
    source->PointerReleased->Invoke(Brenvik::PointerButtons::kSecondary, At(Vector2{2, -0.5f}));
    EXPECT_FALSE(m_Mover->get_IsMoving());
    // A cancel returns the joint to where this move began, (2, -1), and not to its place in SetUp;
    // the touch move before it was already committed.
    EXPECT_EQ(moved->GetPosition(), (Vector2{2, -1})) << "the cancel put it back";
    m_Mouse->Detach(source);
}

TEST_F(BuildPointerInputTest, AJointDestroyedDuringAMoveEndsItQuietly)
{
    MouseMove(Vector2{2, -0.5f});
    ASSERT_TRUE(m_Mover->get_IsMoving());
    // The mover still holds the joint at this point, so the next call meets a part that is already
    // destroyed.
    m_M->DestroyElement(false); // as the bridge removes its parts
    // The next drag step has to notice the loss and end both the move and the selection mode. The
    // release after it then finds no move and must not raise.
    m_Mouse->OnDoubleClick(0, At(Vector2{2, 0}), At(Vector2{2, -1}));
    EXPECT_FALSE(m_Mover->get_IsMoving());
    EXPECT_FALSE(m_Mode->get_Active());
    m_Mouse->OnButtonRelease(0, At(Vector2{2, -1}));
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
}
} // namespace GameTests::BuildPointerInputTestsCpp

namespace GameTests::BuildPointerInputTestsCpp
{
TEST_F(BuildPointerInputTest, HandlersWithoutTheirReferencesDoNothing)
{
    // These four references belong to the shared base, so one loop clears them for both styles;
    // the ones that each style declares follow below.
    for (Brenvik::BuildPointerInput* input :
         {static_cast<Brenvik::BuildPointerInput*>(m_Mouse.Get()), static_cast<Brenvik::BuildPointerInput*>(m_Touch.Get())})
    {
        input->jointMover = nullptr;
        input->permissions = nullptr;
        input->inputBlocker = nullptr;
        input->highlight = nullptr;
    }
    m_Mouse->linkToggler = nullptr;
    m_Mouse->inputGate = nullptr;
    m_Mouse->overlayState = nullptr;
    m_Touch->inputGate = nullptr;
    m_Touch->overlayState = nullptr;
    // A part is picked on purpose: the handlers must stay idle because their references are null,
    // not because nothing is hovered.
    Hover(m_M);
    const Vector2 at = At(Vector2{2, 0});
    // Each entry point is called once or more, the drop code included, and has to cope with the
    // missing references without an exception or a change to the bridge.
    m_Mouse->OnButtonRelease(0, at);
    m_Mouse->OnDoubleClick(0, at, At(Vector2{2, -0.5f}));
    m_Mouse->OnButtonRelease(99, at);
    m_Mouse->OnCancelCode(1, nullptr, at);
    m_Mouse->OnDeleteClick(0, at, at);
    m_Touch->OnSelectGesture(0, nullptr, at);
    m_Touch->OnDrag(0, at, at);
    m_Touch->OnRelease(0, at);
    m_Touch->OnDeletePress(0, at);
    EXPECT_FALSE(m_Mover->get_IsMoving());
    EXPECT_EQ(Segments(), m_Before) << Describe(Segments());
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
    EXPECT_FALSE(m_Mouse->UsesFingerOffset());
    EXPECT_EQ(m_Mouse->GetDescription()->ToString()->ToUtf8(), "mouse building input");
    // Searching backwards from position 0 tests the beginning only, so whatever follows the touch
    // count is left unchecked.
    EXPECT_EQ(m_Touch->GetDescription()->ToString()->ToUtf8().rfind("touch building input, touches 0", 0), 0u);
}
} // namespace GameTests::BuildPointerInputTestsCpp

// End to end: the same bridge with the real pointer input controller, its gesture children and handler
// objects, the gesture kit's driver and the input-state layer; touch and mouse scripts played through the
// shell's deliveries in stepped frames reach the building handlers, within the tutorial permissions.
namespace GameTests::BuildPointerInputTestsCpp
{
namespace
{
std::string Number(float value)
{
    // Rounds to the nearest whole number, halves away from zero, so 399.5 becomes 400. The scripts
    // therefore carry whole screen points.
    return std::to_string(static_cast<int>(std::lround(value)));
}

// A script line at the time for the screen point: a finger (touch phase) or the mouse (primary held or
// not). The shell's touches count y from the top of the 800-point screen, the mouse from the bottom.
std::string TouchLine(double time, int phase, Vector2 screen)
{
    // Flips y, so a point 300 above the bottom is written as 500. The 800 must match the height
    // that Start sets. The scripts below use phase 0 to touch down, 1 while held and 3 to lift.
    return std::to_string(time) + " 1 " + std::to_string(phase) + " " + Number(screen.x) + " " + Number(800.0f - screen.y) +
           "\n";
}
std::string MouseLine(double time, Vector2 screen, bool held)
{
    // The first number after the position is the primary button; the other three stay 0 in these
    // scripts.
    return std::to_string(time) + " mouse " + Number(screen.x) + " " + Number(screen.y) +
           (held ? " 1 0 0 0\n" : " 0 0 0 0\n");
}

// SetUp is inherited and builds only the bridge scene. The input path is added by Start, which
// each case calls once after SetUp because the style is chosen there.
class BuildPointerEndToEndTest : public BuildPointerInputTest
{
public:
    void TearDown() override
    {
        // The controller and the input layer go before the scene they work on. The lists and
        // events cleared after that are static and would otherwise carry receivers and recognisers
        // of this case into the next one.
        m_Pointer = nullptr;
        InputSceneFixture::ClearInputLayer();
        BuildPointerInputTest::TearDown();
        Brenvik::InputReceiver::activeReceivers = nullptr;
        ResetDeviceProfile();
        GestureKit::GestureRecognizer::recognizers = nullptr;
        GestureKit::FingerEvents::FingerDown = nullptr;
        GestureKit::FingerEvents::FingerUp = nullptr;
        GestureKit::FingerEvents::PinchMove = nullptr;
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The input path for the mouse (a desktop) or for touch (a device), the style's handler attached.
    void Start(bool desktop)
    {
        // The device kind and the screen geometry are set before the input layer is made, so that
        // the layer starts with them in place.
        InputSceneFixture::SetDesktop(desktop);
        SetTouchScreenGeometry(800.0f, 800.0f, 800.0f, 800.0f);
        InputSceneFixture::MakeInputLayer(*this);
        // Relies on the mode controller that SetUp made sure of.
        Brenvik::InputModeController::get_Instance()->SetMode(desktop ? Brenvik::InputDevice::MouseKeyboard : Brenvik::InputDevice::Touch);
        Make("gestures")->AddComponent<GestureKit::GestureDriver>();
        Make("pointer position")->AddComponent<Brenvik::VirtualPointer>();
        Make("secondary mode")->AddComponent<Brenvik::SecondaryModeSource>();
        m_Pointer = PointerSceneFixture::MakeController(*this);
        // The controller is activated and given one frame before a handler attaches, so the
        // handler meets a running source.
        m_Pointer->get_gameObject()->SetActive(true);
        RunFrame();
        // Just one style is attached, so a script can reach the bridge by one path only.
        if (desktop)
            m_Mouse->Attach(m_Pointer);
        else
            m_Touch->Attach(m_Pointer);
    }
    // What the hover highlight holds: the joint under the model point, else the link whose middle it is.
    void HoverAt(Vector2 model)
    {
        // A joint wins over a link. The middle is compared exactly: (0, 0) and (2, 0) give (1, 0),
        // which matches the link point of the cases. If neither is found the pick is null, and the
        // test asserts against that.
        Ref<System::Object> part = m_Controller->Structure().FindRealJointAt(model);
        for (int32_t i = 0; !part && i < m_Controller->links->Count(); ++i)
        {
            Ref<BridgeLink> link = (*m_Controller->links)[i];
            if ((link->GetJoint(0)->GetPosition() + link->GetJoint(1)->GetPosition()) * 0.5f == model)
                part = link;
        }
        Hover(part);
    }

    // Null until Start has run.
    Ref<Brenvik::PointerInputController> m_Pointer;
};

// The scripts of the cases: from and to are model points.
std::string MouseClick(Vector2 at)
{
    // The pointer arrives unheld, presses at 0.02 and lets go at 0.08 on the same spot, so no drag
    // is seen.
    const Vector2 s = BuildPointerInputTest::At(at);
    return MouseLine(0.00, s, false) + MouseLine(0.02, s, true) + MouseLine(0.08, s, false);
}
// A click picks the joint up, a held drag carries it, the release places it.
std::string MouseMoveAndPlace(Vector2 from, Vector2 to)
{
    // The click at the start ends at 0.08 and picks the joint up. A second press at 0.20 then
    // carries it through the halfway point, and its release at 0.40 places it. For a move from (2,
    // 0) to (2, -0.5) the halfway point is (2, -0.25).
    const Vector2 a = BuildPointerInputTest::At(from);
    const Vector2 b = BuildPointerInputTest::At(to);
    const Vector2 half = (a + b) * 0.5f;
    return MouseClick(from) + MouseLine(0.20, a, true) + MouseLine(0.24, half, true) + MouseLine(0.28, b, true) +
           MouseLine(0.40, b, false);
}
// A held finger selects, its drag carries the joint above it, the lift places it.
std::string TouchHoldAndDrag(Vector2 from, Vector2 to)
{
    // The finger goes down on the joint itself but ends below the target by the finger offset, so
    // start and end use different conversions. It holds until 0.50, one point off its start,
    // before the real drag begins, and rests at the end before it lifts at 0.80.
    const Vector2 a = BuildPointerInputTest::At(from);
    const Vector2 b = BuildPointerInputTest::FingerAt(to);
    const Vector2 half = (a + b) * 0.5f;
    return TouchLine(0.00, 0, a) + TouchLine(0.50, 1, a + Vector2{0, 1}) + TouchLine(0.54, 1, half) +
           TouchLine(0.58, 1, b) + TouchLine(0.62, 1, b) + TouchLine(0.80, 3, b);
}
std::string TouchTap(Vector2 at)
{
    // Lifts after 0.06 with no line in between, so there is neither a hold nor a drag.
    const Vector2 s = BuildPointerInputTest::At(at);
    return TouchLine(0.00, 0, s) + TouchLine(0.06, 3, s);
}
} // namespace

TEST_F(BuildPointerEndToEndTest, ScriptsMoveDeleteAndSwitchWithinThePermissionsByMouseAndTouch)
{
    // The middle of the link from A to M, where no joint stands, so HoverAt picks the link.
    const Vector2 link{1, 0};
    struct Case
    {
        const char* name;
        bool desktop;
        bool may17, may18, may19; // move, delete, switch
        Vector2 hover;
        std::string script;
        std::vector<Segment> after;
        int toggled;
        int ended;
    };
    // Also serves as the mark of a completed move: the cases that expect exactly this list get the
    // undo check below.
    const std::vector<Segment> moved = {{{0, 0}, {2, -0.5f}, false}, {{2, -0.5f}, {4, 0}, false}};
    const std::vector<Segment> linkGone = {{{2, 0}, {4, 0}, false}};
    // Here an empty list really means a bridge without links, unlike the earlier table: deleting M
    // takes both of its links. Unchanged cases name m_Before, copied from the first SetUp, which
    // each later SetUp rebuilds alike. The last case has moving and switching allowed, and the tap
    // must still do neither.
    const Case cases[] = {
        {"the mouse moves and places a joint", true, true, false, false, {2, 0},
         MouseMoveAndPlace({2, 0}, {2, -0.5f}), moved, 0, 1},
        {"without moving the mouse leaves it", true, false, false, false, {2, 0},
         MouseMoveAndPlace({2, 0}, {2, -0.5f}), m_Before, 0, 0},
        {"the mouse deletes a link", true, false, true, false, link, MouseClick(link), linkGone, 0, 0},
        {"the mouse deletes a joint and its links", true, false, true, false, {2, 0}, MouseClick({2, 0}),
         {}, 0, 0},
        {"the mouse switches a link", true, false, false, true, link, MouseClick(link),
         {{{0, 0}, {2, 0}, true}, {{2, 0}, {4, 0}, false}}, 1, 0},
        {"without switching the click does nothing", true, false, false, false, link, MouseClick(link), m_Before, 0, 0},
        {"a touch moves and places a joint", false, true, false, false, {2, 0},
         TouchHoldAndDrag({2, 0}, {2, -0.5f}), moved, 0, 1},
        {"without moving a touch leaves it", false, false, false, false, {2, 0},
         TouchHoldAndDrag({2, 0}, {2, -0.5f}), m_Before, 0, 0},
        {"a touch deletes a link", false, false, true, false, link, TouchTap(link), linkGone, 0, 0},
        {"a touch deletes a joint and its links", false, false, true, false, {2, 0}, TouchTap({2, 0}), {}, 0, 0},
        {"without deleting a touch leaves it", false, true, false, true, link, TouchTap(link), m_Before, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.desktop);
        // Local to the pass, as is the subscription: the toggle is torn down with the scene before
        // the counter goes out of scope.
        int toggled = 0;
        m_Toggle->add_ModeToggled(System::Action<>::FromLambda([&] { ++toggled; }));
        // Set anew in each case because SetUp leaves permission 17 on, which would let the refused
        // moves through.
        m_Permissions->set_Permission17(c.may17);
        m_Permissions->set_Permission18(c.may18);
        m_Permissions->set_Permission19(c.may19);
        HoverAt(c.hover);
        // Without a picked part the refused cases would pass for the wrong reason.
        ASSERT_TRUE(m_Selection->get_Picked());
        PointerSceneFixture::PlayFrames(*this, c.script.c_str(), 5);
        EXPECT_FALSE(m_Mover->get_IsMoving());
        EXPECT_EQ(Segments(), c.after) << Describe(Segments());
        EXPECT_EQ(toggled, c.toggled);
        EXPECT_EQ(m_Ended, c.ended);
        EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0);
        if (c.after == moved)
        {
            EXPECT_EQ(UndoSteps(), 1) << "a placed move is one undo group";
            // Undone while the scene still stands; the result is compared with the snapshot of the
            // present SetUp.
            m_Controller->Editing().Undo();
            EXPECT_EQ(Segments(), m_Before) << Describe(Segments());
        }
        // Clears the static input state as well as the scene, so mouse and touch cases can follow
        // one another. SetUp leaves a fresh scene for the next case or for the framework's closing
        // TearDown.
        TearDown();
        SetUp();
    }
}
} // namespace GameTests::BuildPointerInputTestsCpp
