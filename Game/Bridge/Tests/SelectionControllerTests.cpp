// Joint movement by hand: a long press picks a selected joint up, drags move it over the grid with its
// links validated at each step, and the release commits (links rebuilt, drivable first, one undo group)
// or restores the bridge; state changes cancel, presses over the UI or held back never start a move, and
// MoveEnded hears no move; moves start only with tutorial permission 20 and removals need 18.
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/GestureSource.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace GameTests
{
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using Brenvik::JointMove;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// The drag threshold in screen pixels (a grid step is 80 pixels).
constexpr float kThresholdPixels = 40.0f;

// A link as the test reads it: type, drivable, its two joints' points.
struct LinkShape
{
    Brenvik::LinkType type;
    bool drivable;
    Vector2 a, b;
    // The comparison is exact and takes the joints in order: a is joint 0 and b is joint 1, so the
    // same link with its ends swapped counts as different. Exact floats work here because the
    // expected points lie on the grid.
    bool operator==(const LinkShape&) const = default;
};

// For failure messages: each link gives its kind number, d for drivable or s for not, and its two
// end points, as in "0.000000,0.000000-2.000000,0.000000".
std::string Describe(const std::vector<LinkShape>& shapes)
{
    std::string text;
    for (const LinkShape& s : shapes)
        text += std::to_string(Brenvik::LinkTypes::ToKind(s.type)) + (s.drivable ? "d " : "s ") +
                std::to_string(s.a.x) + "," + std::to_string(s.a.y) + "-" + std::to_string(s.b.x) + "," +
                std::to_string(s.b.y) + "; ";
    return text;
}

// The bridge scene with the joint movement's companions: gestures over the builder's camera, a building
// cursor picking as the bridge's search does, the tutorial permissions (all set), the selection mode and
// the session's selection, the input gate and mode, a UI hit tester over an event system with a screen
// canvas, and the controller itself. A free joint M at (2, 0) hangs
// between anchored joints A (0, 0) and B (4, 0) by two road links.
class SelectionControllerTest : public LinkBuilderFixture
{
public:
    // Builds the whole scene and leaves it idle, with the undo history and the log empty. A test
    // calls it before anything else, and once for each case when it loops. The flag changes the
    // road from A to M only.
    void MakeMoveScene(bool drivableFirstLink = false)
    {
        MakeBuilderScene();
        MakeDeviceScreen(); // the drag threshold is a physical size: the screen's density counts
        // The threshold below divides by this density, so a screen without one has to stop the
        // test here.
        ASSERT_GT(Ostrevan::ScreenUtility::DotsPerCentimeter(), 0.0f);
        GetTagManagerIfExists()->RegisterTag(TagManager::kFirstUserTag, Brenvik::UiHitTester::kExcludedTag);
        Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
        m_Canvas = Make("screen canvas");
        m_Canvas->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
        // On the screen, not in the world the scene's camera sees.
        m_Canvas->GetComponent<QuarnEngine::Canvas>()->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
        Ref<QuarnEngine::GameObject> host = Make("movement");
        // The host stays inactive until all the components are on it and the movement's threshold
        // and callbacks are set, so that nothing starts half assembled.
        host->SetActive(false);
        m_Gestures = host->AddComponent<Brenvik::GestureSource>();
        m_Gestures->rayCamera = m_Controller->rayCamera;
        m_Cursor = AddModelCursor(*host);
        m_Mode = host->AddComponent<Brenvik::SelectionMode>();
        m_Gate = host->AddComponent<Brenvik::EditorInteractionState>();
        m_Selection = host->AddComponent<Brenvik::Session::SelectionManager>();
        host->AddComponent<Brenvik::UiHitTester>();
        host->AddComponent<Brenvik::UiStateModel>();
        m_Permissions = host->AddComponent<Brenvik::TutorialPermissions>();
        // With everything permitted, a test only has to turn off the permission it is about.
        m_Permissions->SetAll(true);
        // The controller is reached through a single instance, so one is added only when the scene
        // has none yet.
        if (!Brenvik::InputModeController::DoesInstanceExist())
            host->AddComponent<Brenvik::InputModeController>();
        m_Movement = host->AddComponent<Brenvik::SelectionController>();
        // The setting is a length in centimetres, so the pixel threshold is divided by the dots
        // per centimetre. At 80 dots, for example, 40 pixels become 0.5 cm. The tests can then
        // drag in pixels whatever the density.
        m_Movement->minDragDistance = kThresholdPixels / Ostrevan::ScreenUtility::DotsPerCentimeter();
        // Started and ended moves are kept, since tests look at what they carry, including the
        // null that MoveEnded passes. For updates the number is enough.
        m_Movement->add_MoveStarted(Brenvik::SelectionController::MoveCallback::FromLambda([this](Ref<JointMove> m) { m_Started.push_back(m); }));
        m_Movement->add_MoveUpdated(Brenvik::SelectionController::MoveCallback::FromLambda([this](Ref<JointMove>) { ++m_Updates; }));
        m_Movement->add_MoveEnded(Brenvik::SelectionController::MoveCallback::FromLambda([this](Ref<JointMove> m) { m_Ended.push_back(m); }));
        host->SetActive(true);
        for (int frame = 0; frame < 2; ++frame)
            RunFrame();

        m_A = Joint(Vector2{0, 0});
        m_B = Joint(Vector2{4, 0});
        // Made through the editing call and not with the fixture's Link, because this road has to
        // take the segment mode chosen by the flag.
        m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                            .segmentMode = Brenvik::SegmentModes::Of(drivableFirstLink),
                                            .pointA = Vector2{0, 0},
                                            .pointB = Vector2{2, 0},
                                            .takeMode = true});
        Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
        // M is never created directly: it is the end the two roads share at (2, 0), so it is
        // looked up once both exist.
        m_M = m_Controller->Structure().FindRealJointAt(Vector2{2, 0});
        ASSERT_TRUE(m_M);
        // Building the bridge may leave undo steps and log entries behind. Clearing them lets a
        // test expect exactly 0 or 1 steps from its own move.
        m_Controller->undoHistory->Clear();
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The tests that loop over cases call this and SetUp by hand, so the recorded moves must
        // go too. Otherwise a later case would find the moves of an earlier one in m_Started.
        m_Started.clear();
        m_Ended.clear();
        m_Movement = nullptr;
        m_Gestures = nullptr;
        m_Selection = nullptr;
        m_Mode = nullptr;
        m_Cursor = nullptr;
        m_Permissions = nullptr;
        m_Gate = nullptr;
        m_Canvas = nullptr;
        m_A = m_B = m_M = nullptr;
        LinkBuilderFixture::TearDown();
    }

    // The finger held on the joint: the press's pick selects it, then the long press is recognised.
    void PickUp(Ref<BridgeJoint> joint, int32_t state = Brenvik::GestureSource::kGestureEnded,
                const char* gesture = "press")
    {
        // Input arrives in screen pixels while joints live in model units, so the joint's position
        // is converted first.
        const Vector3 at = ScreenOf(joint->GetPosition());
        // The selection comes before the press, because the movement takes up what is already
        // picked when the long press arrives.
        m_Selection->SetPicked(m_Cursor->TargetAt(Vector2{at.x, at.y}));
        // Remembered so that DragBy and a release in pixels can be measured from where the finger
        // went down.
        m_PressPoint = at;
        m_Gestures->RaisePressed(state, System::String::FromUtf8(gesture), at);
    }
    // The two deltas are zero and only the screen point changes. That is enough to move a joint,
    // so the distance dragged follows from the point and not from the deltas.
    void DragTo(Vector2 model) { m_Gestures->RaiseDragged(0.0f, 0.0f, ScreenOf(model)); }
    void DragBy(float pixels)
    {
        m_Gestures->RaiseDragged(pixels, 0.0f, m_PressPoint + Vector3{pixels, 0.0f, 0.0f});
    }
    // Only a drag's end is raised, so this is harmless to call with no move running, as the cancel
    // test does. The overload below takes a model point instead of pixels.
    void Release(Vector3 at) { m_Gestures->RaiseDragEnded(Brenvik::GestureSource::kGestureEnded, at); }
    void Release(Vector2 model) { Release(ScreenOf(model)); }

    // The real links, sorted so that two bridges compare by what they hold.
    std::vector<LinkShape> Shapes()
    {
        std::vector<LinkShape> shapes;
        for (int32_t i = 0; i < m_Controller->links->Count(); ++i)
        {
            Ref<BridgeLink> link = (*m_Controller->links)[i];
            shapes.push_back(LinkShape{link->LinkType, link->IsDrivable, link->GetJoint(0)->GetPosition(),
                                       link->GetJoint(1)->GetPosition()});
        }
        // A commit rebuilds links and so changes their order in the controller's list. Sorting by
        // the end points takes that order out of the comparison. Type and drivability are not part
        // of the key, which suffices while no two links share both ends.
        std::sort(shapes.begin(), shapes.end(), [](const LinkShape& l, const LinkShape& r) {
            return std::tie(l.a.x, l.a.y, l.b.x, l.b.y) < std::tie(r.a.x, r.a.y, r.b.x, r.b.y);
        });
        return shapes;
    }
    // A graphic of the screen canvas over the pixels from (x, y) to (x + size, y + size).
    void AddGraphic(float x, float y, float size)
    {
        Ref<QuarnEngine::GameObject> go = Make("graphic", m_Canvas);
        Ref<QuarnEngine::RectTransform> rect = go->AddComponent<QuarnEngine::RectTransform>();
        rect->set_sizeDelta(Vector2{size, size});
        // With the pivot at the lower left corner, the position set next is that corner and the
        // size extends right and up from it.
        rect->set_pivot(Vector2{0.0f, 0.0f});
        rect->get_transform()->set_position(Vector3{x, y, 0.0f});
        go->AddComponent<QuarnEngine::CanvasRenderer>();
        go->AddComponent<QuarnEngine::UI::Image>();
        // A frame's canvas update gives it its place in the drawing order, which ray casts read.
        RunFrame();
    }
    // The selection mode's active flag stands for a running move in these tests: it is set by a
    // successful pick-up and clear again after a release or a cancel.
    bool Moving() { return m_Mode->get_Active(); }

    Ref<Brenvik::GestureSource> m_Gestures;
    Ref<Brenvik::SelectionMode> m_Mode;
    Ref<TestCursor> m_Cursor;
    Ref<Brenvik::TutorialPermissions> m_Permissions;
    Ref<Brenvik::EditorInteractionState> m_Gate;
    Ref<Brenvik::Session::SelectionManager> m_Selection;
    Ref<Brenvik::SelectionController> m_Movement;
    Ref<QuarnEngine::GameObject> m_Canvas;
    Ref<BridgeJoint> m_A, m_B, m_M;
    Vector3 m_PressPoint{};
    std::vector<Ref<JointMove>> m_Started;
    std::vector<Ref<JointMove>> m_Ended;
    int m_Updates = 0;
};

// The bridge as MakeMoveScene leaves it by default, listed in the order Shapes sorts in: the road
// starting at x 0 comes before the one at x 2.
const std::vector<LinkShape> kBefore = {{Brenvik::LinkType::Road, false, {0, 0}, {2, 0}},
                                        {Brenvik::LinkType::Road, false, {2, 0}, {4, 0}}};
} // namespace

TEST_F(SelectionControllerTest, ReleaseBeforeTheDragThresholdRestoresJointAndLinks)
{
    MakeMoveScene();
    PickUp(m_M);
    ASSERT_TRUE(Moving());
    ASSERT_EQ(m_Started.size(), 1u);
    EXPECT_EQ(m_Started[0]->startPosition, (Vector2{2, 0}));
    EXPECT_EQ(m_Started[0]->startLinks->Count(), 2);
    EXPECT_EQ(m_Movement->get_MovingJoint().Get(), m_M.Get());
    EXPECT_FALSE(m_Selection->picked) << "the picked joint is no longer the selection while it moves";
    // 38 of the 40 pixels: the press has started a move, but the joint may not follow the finger
    // yet.
    DragBy(kThresholdPixels - 2.0f);
    EXPECT_EQ(m_M->GetPosition(), (Vector2{2, 0})) << "not yet past the threshold";
    // Released where the drag stopped, so the release does not cross the threshold either.
    Release(m_PressPoint + Vector3{kThresholdPixels - 2.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Moving());
    EXPECT_EQ(Shapes(), kBefore) << Describe(Shapes());
    // Compared by identity, because a joint removed and made again at the same point would pass a
    // check of positions.
    EXPECT_EQ(m_Controller->Structure().FindRealJointAt(Vector2{2, 0}).Get(), m_M.Get())
        << "the same joint, not a new one";
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 0);
    ASSERT_EQ(m_Ended.size(), 1u);
    EXPECT_FALSE(m_Ended[0]) << "MoveEnded hears no move";
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(SelectionControllerTest, LinksAreValidatedAtEachGridStep)
{
    MakeMoveScene();
    PickUp(m_M);
    struct Case
    {
        Vector2 to;
        bool towardsA, towardsB; // validity of A-M and M-B
    };
    // All lengths are measured from the snapped point to A at (0, 0) and B at (4, 0). At (0,
    // -0.5), for instance, A is 0.5 away and B is the root of 16.25, about 4.03. The last row
    // snaps to (2, 1.5), which is 2.5 from both.
    const Case cases[] = {
        {{2, 0.5f}, true, true},
        {{0.5f, 0}, true, true},   // 0.5 long: just long enough
        {{0, 0}, false, true},     // onto A: no length
        {{-0.5f, 0}, false, false}, // B's road, 4.5 long, runs through A
        {{0, -0.5f}, true, false}, // 4.03 from B: past a road's reach
        {{2, 3.5f}, false, false}, // 4.03 from both
        {{2.1f, 1.4f}, true, true}, // snapped to (2, 1.5)
    };
    // The moving links keep the order A-M, then M-B. They are fetched once, because each drag
    // updates the validity of these same objects.
    Ref<BridgeLink> towardsA = (*m_Started[0]->links)[0];
    Ref<BridgeLink> towardsB = (*m_Started[0]->links)[1];
    // All the steps belong to one move without a release in between. An invalid step therefore
    // neither ends the move nor sticks: the last row is valid again right after one where both
    // links fail.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        // The counter runs on through the whole move, so each step is checked against the value
        // just before it.
        const int updates = m_Updates;
        DragTo(c.to);
        // The joint goes to the snapped point even where its links are invalid there; validity
        // decides what a release does, not where the joint may be dragged.
        EXPECT_EQ(m_M->GetPosition(), Brenvik::LinkBuilder::SnapToGrid(c.to));
        EXPECT_EQ(towardsA->get_IsValid(), c.towardsA);
        EXPECT_EQ(towardsB->get_IsValid(), c.towardsB);
        EXPECT_EQ(m_Movement->get_IsMoveValid(), c.towardsA && c.towardsB);
        EXPECT_EQ(m_Updates, updates + 1);
    }
    EXPECT_TRUE(m_Movement->ContainsLink(towardsA));
    EXPECT_FALSE(m_Movement->ContainsJoint(m_A)) << "a joint it is linked to is no candidate";
}

TEST_F(SelectionControllerTest, AnInvalidReleaseRestoresTheBridgeUnlessBothCommitSettingsAreOn)
{
    struct Case
    {
        bool removeInvalid, settingAllows, commits;
    };
    // All four combinations are tried: either setting alone still restores the bridge, and only
    // both together commit it.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.removeInvalid << c.settingAllows);
        MakeMoveScene();
        m_Movement->removeInvalidOnCommit = c.removeInvalid;
        m_Settings->commitInvalidJointMove = c.settingAllows;
        PickUp(m_M);
        // A-M is 0.5 long here and M-B about 4.03, so one link is worth keeping and one is not.
        // That shows whether a commit drops just the invalid one.
        DragTo(Vector2{0, -0.5f}); // A-M stays valid, M-B becomes too long
        Release(Vector2{0, -0.5f});
        EXPECT_FALSE(Moving());
        if (c.commits)
        {
            // Only A-M survives, rebuilt with the moved joint as its first end. The row lists (0,
            // -0.5) before (0, 0) because the comparison depends on the order of the ends.
            const std::vector<LinkShape> after = {{Brenvik::LinkType::Road, false, {0, -0.5f}, {0, 0}}};
            EXPECT_EQ(Shapes(), after) << Describe(Shapes());
            EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
            // After the undo both branches must hold the same bridge, so they share the checks
            // that follow.
            m_Controller->Editing().Undo();
        }
        else
            EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 0);
        EXPECT_EQ(Shapes(), kBefore) << Describe(Shapes());
        // The drag had marked a link invalid, and a comparison of shapes would not notice a mark
        // left behind.
        for (int32_t i = 0; i < m_Controller->links->Count(); ++i)
            EXPECT_TRUE((*m_Controller->links)[i]->get_IsValid());
        // The next case needs a new scene, and the SetUp also leaves one for the framework's own
        // TearDown after the last case.
        TearDown();
        SetUp();
    }
}

TEST_F(SelectionControllerTest, ACommitRebuildsDrivableLinksFirstAndOneUndoRestoresTheBridge)
{
    // The road from A to M is drivable here, which gives the rebuild an order to show.
    MakeMoveScene(true);
    Joint(Vector2{2, 2});
    Link(Brenvik::LinkType::Rope, Vector2{2, 0}, Vector2{2, 2}); // a rope up to an anchor, made after the two roads
    // Taken from the scene because kBefore has neither the drivable road nor the rope.
    const std::vector<LinkShape> before = Shapes();
    ASSERT_EQ(before.size(), 3u);
    std::vector<bool> rebuiltDrivable;
    // While a joint is being dragged, an update carries it. The update sent by the commit has no
    // joint, and its links are the rebuilt ones in the order they were made, so the handler
    // records only those.
    m_Movement->add_MoveUpdated(Brenvik::SelectionController::MoveCallback::FromLambda([&](Ref<JointMove> m) {
        if (!m->joint)
            for (int32_t i = 0; i < m->links->Count(); ++i)
                rebuiltDrivable.push_back((*m->links)[i]->IsDrivable);
    }));
    PickUp(m_M);
    // All three links stay valid here: the roads become about 2.06 long and the rope 2.5. The
    // release therefore commits without dropping any.
    DragTo(Vector2{2, -0.5f});
    Release(Vector2{2, -0.5f});
    EXPECT_FALSE(Moving());
    const std::vector<LinkShape> after = {{Brenvik::LinkType::Road, true, {0, 0}, {2, -0.5f}},
                                          {Brenvik::LinkType::Road, false, {2, -0.5f}, {2, 2}},
                                          {Brenvik::LinkType::Road, false, {2, -0.5f}, {4, 0}}};
    std::vector<LinkShape> expected = after;
    expected[1].type = Brenvik::LinkType::Rope;
    EXPECT_EQ(Shapes(), expected) << Describe(Shapes());
    EXPECT_EQ(rebuiltDrivable, (std::vector<bool>{true, false, false})) << "the drivable link is made first";
    // New links go to the end of the controller's list, so the three rebuilt ones are its last
    // three and the drivable one stands first among them.
    EXPECT_TRUE((*m_Controller->links)[m_Controller->links->Count() - 3]->IsDrivable);
    EXPECT_FALSE(m_Controller->Structure().FindRealJointAt(Vector2{2, 0})) << "nothing is left where the joint was";
    ASSERT_EQ(m_Ended.size(), 1u);
    EXPECT_FALSE(m_Ended[0]);
    // Three links were removed and three made, yet all of it is one undo step.
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Editing().Undo();
    EXPECT_EQ(Shapes(), before) << Describe(Shapes());
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 0);
}

TEST_F(SelectionControllerTest, ALevelStateChangeCancelsTheMove)
{
    MakeMoveScene();
    PickUp(m_M);
    DragTo(Vector2{2, 1});
    // The joint must really have moved, or the restored shapes below would prove nothing. At (2,
    // 1) both roads are about 2.24 long and valid, so it is the state change that undoes the move
    // and not a failed check.
    ASSERT_EQ(m_M->GetPosition(), (Vector2{2, 1}));
    m_Broadcaster->ChangeState(Brenvik::LevelState::kAltBuilding, true);
    EXPECT_FALSE(Moving());
    EXPECT_EQ(Shapes(), kBefore) << Describe(Shapes());
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 0);
    ASSERT_EQ(m_Ended.size(), 1u);
    EXPECT_FALSE(m_Ended[0]);
    // The finger is still down when the state changes, so its release arrives with no move left to
    // end.
    Release(Vector2{2, 1});
    EXPECT_EQ(Shapes(), kBefore) << "a release after the cancel does nothing";
}

// Each case makes the scene, applies its one obstacle and then presses. The defaults in Case
// describe a press that would succeed, so a row states only what differs from it.
TEST_F(SelectionControllerTest, HeldBackPressesNeverStartAMove)
{
    struct Case
    {
        const char* what;
        std::function<void(SelectionControllerTest&)> before;
        int32_t state = Brenvik::GestureSource::kGestureEnded;
        const char* gesture = "press";
        bool anchored = false;
    };
    const Case cases[] = {
        {"over the UI",
         [](SelectionControllerTest& t)
         {
             // The first graphic covers 50 pixels to each side of the joint's point, and the
             // second reaches from 30 before it to 70 past it. The press thus lands on both of
             // them.
             const Vector3 at = ScreenOf(Vector2{2, 0});
             t.AddGraphic(at.x - 50.0f, at.y - 50.0f, 100.0f);
             t.AddGraphic(at.x - 30.0f, at.y - 30.0f, 100.0f);
         }},
        {"not yet recognised", {}, 1},
        {"the reserved gesture",
         {},
         Brenvik::GestureSource::kGestureEnded,
         Brenvik::SelectionController::kReservedGesture},
        {"an anchored joint", {}, Brenvik::GestureSource::kGestureEnded, "press", true},
        {"input mode 3", [](SelectionControllerTest&)
         { Brenvik::InputModeController::get_Instance()->Mode = Brenvik::SelectionController::kIgnoredInputMode; }},
        {"gate closed", [](SelectionControllerTest& t) { t.m_Gate->SetMode(Brenvik::EditorMode::Moving); }},
        {"simulating state",
         [](SelectionControllerTest& t) { t.m_Broadcaster->ChangeState(Brenvik::LevelState::kSecondary, true); }},
        {"joint movement off", [](SelectionControllerTest& t) { t.m_Settings->jointMoveEnabled = false; }},
        {"permission 20 off", [](SelectionControllerTest& t) { t.m_Permissions->set_Permission20(false); }},
        {"no tutorial permissions", [](SelectionControllerTest& t) { t.m_Movement->permissions = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeMoveScene();
        // Most obstacles are put in place after the scene is complete and before the press; rows
        // that change only the press itself have no function to call.
        if (c.before)
            c.before(*this);
        PickUp(c.anchored ? m_A : m_M, c.state, c.gesture);
        EXPECT_FALSE(Moving());
        EXPECT_TRUE(m_Started.empty());
        // A refused press must not leave a move waiting for its first drag. (2, 1) is a point M
        // could validly be moved to, so nothing but the refusal keeps it in place.
        DragTo(Vector2{2, 1});
        EXPECT_EQ(m_M->GetPosition(), (Vector2{2, 0}));
        TearDown();
        SetUp();
    }
    // The same press with nothing held back does start one.
    MakeMoveScene();
    // This guards the loop above: were the press itself ineffective, all of its cases would pass
    // for the wrong reason. It also shows that no obstacle outlives the scene it was set in.
    PickUp(m_M);
    EXPECT_TRUE(Moving());
}

TEST_F(SelectionControllerTest, APartIsRemovedOnlyWhilePermission18IsSet)
{
    MakeMoveScene();
    const int32_t links = m_Controller->Structure().LinkCount();
    // The refusal is tried first, while M and its links are all there to be compared.
    m_Permissions->set_Permission18(false);
    EXPECT_FALSE(m_Movement->RemoveBridgePart(m_M));
    EXPECT_EQ(m_Controller->Structure().LinkCount(), links);
    // A refused removal has to leave the bridge as it was, so both the links and the joint are
    // checked.
    EXPECT_TRUE(m_Controller->Structure().FindRealJointAt(Vector2{2, 0}));
    m_Permissions->set_Permission18(true);
    // The same call on the same joint now succeeds, so the permission is read at each call and the
    // earlier refusal left nothing behind.
    EXPECT_TRUE(m_Movement->RemoveBridgePart(m_M));
    EXPECT_FALSE(m_Controller->Structure().FindRealJointAt(Vector2{2, 0}));
}
} // namespace GameTests
