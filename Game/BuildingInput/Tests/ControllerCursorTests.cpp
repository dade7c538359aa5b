// The building cursor: its radius in centimetres, the joint, link and object snapping at the edges of the
// radius, the joint skip and the one-call radius scale, following the plane outside building, and the
// input gate's two settling frames; the areas below reaching it as their picker and on-screen cursor.
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/CursorFollower.h"

#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Camera/CameraCursor.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Tests/BuildingInputTestScripts.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/UiState/UiStateModel.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace ControllerCursorTests
{
using Brenvik::ControllerCursor;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Puts a cursor in a level scene together with the components it looks up: the bridge site, object
// registry, permissions, blocker, input gate and overlay. A test places the pointer, sets the
// state it is about, calls UpdateCursor itself and then reads the highlight and the cursor's
// position. Setup leaves an empty log, so a test counts just its own errors.
class ControllerCursorTest : public CameraScene<PointerSceneFixture>
{
public:
    // The centre of the 1920 x 1080 screen chosen in SetUp.
    static constexpr Vector2 kPointer{960.0f, 540.0f};

    void SetUp() override
    {
        CameraScene<PointerSceneFixture>::SetUp();
        UseScreen(1920, 1080);
        Build(true);
        MakeCameraRig(-10.0f, 90.0f);
        Ref<QuarnEngine::GameObject> level = Make("level");
        level->AddComponent<Brenvik::UiStateModel>();
        m_Site = level->AddComponent<TestBridgeSite>();
        m_Objects = level->AddComponent<Brenvik::EditorObjectRegistry>();
        m_Permissions = level->AddComponent<Brenvik::TutorialPermissions>();
        m_Blocker = level->AddComponent<Brenvik::BuildInputBlocker>();
        m_Gate = level->AddComponent<Brenvik::EditorInteractionState>();
        m_Overlay = level->AddComponent<Brenvik::OverlayState>();
        // The cursor comes after the components it refers to, and the frames below let it resolve
        // them. A reference it can't find is logged as an error, which the check on the log would
        // catch.
        m_Cursor = Make("cursor")->AddComponent<ControllerCursor>();
        RunFrames(3);
        Point(kPointer);
        EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0);
        // Cleared after the check, so that the counts in the tests start from zero.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The references are dropped before the base fixture takes the scene down, so none of them
        // holds on to a component past its scene.
        m_Site = nullptr;
        m_Objects = nullptr;
        m_Permissions = nullptr;
        m_Blocker = nullptr;
        m_Gate = nullptr;
        m_Overlay = nullptr;
        m_Cursor = nullptr;
        CameraScene<PointerSceneFixture>::TearDown();
    }
    static void Point(Vector2 at) { Brenvik::VirtualPointer::get_Instance()->SetPoint(at.x, at.y); }
    // The plane's point shown this many radii right of the pointer.
    Vector2 RadiiRight(float radii)
    {
        // The offset is made in pixels and then projected, so a distance in radii stays right
        // whatever the camera or screen density. At a radius of 38.5 pixels, 0.9 radii is 34.65
        // pixels right of kPointer; a negative number goes left. It uses the radius of the moment,
        // so the input mode must be set first.
        const Vector3 w = m_Cursor->ProjectToPlane(kPointer + Vector2{radii * m_Cursor->get_SnapRadiusPixels(), 0.0f});
        return Vector2{w.x, w.y};
    }
    Ref<System::Object> Picked() { return PointerSceneFixture::m_Selection->get_Picked(); }
    Ref<Brenvik::LevelEditorObject> AddObject(int kind, Vector2 world)
    {
        Ref<QuarnEngine::GameObject> go = Make("placed");
        // Placed before the component is added, so the object is already where it belongs when the
        // component wakes.
        go->get_transform()->set_position(Vector3{world.x, world.y, 0.0f});
        Ref<Brenvik::LevelEditorObject> placed = go->AddComponent<Brenvik::LevelEditorObject>();
        placed->kind = Brenvik::EditorObjectKinds::FromNumber(kind);
        return placed;
    }

    Ref<TestBridgeSite> m_Site;
    Ref<Brenvik::EditorObjectRegistry> m_Objects;
    Ref<Brenvik::TutorialPermissions> m_Permissions;
    Ref<Brenvik::BuildInputBlocker> m_Blocker;
    Ref<Brenvik::EditorInteractionState> m_Gate;
    Ref<Brenvik::OverlayState> m_Overlay;
    Ref<ControllerCursor> m_Cursor;
};

TEST(ControllerCursorRadius, IsTheCentimetresTimesTheFactorInDotsWithATenPixelFloor)
{
    struct Case
    {
        float centimetres, factor, dotsPerCentimeter, pixels;
    };
    // Centimetres times factor times density: 0.7 * 1.1 * 50 = 38.5. At 10 dots the same setting
    // gives 7.7, which the floor lifts to 10, while 1.4 * 10 = 14 stays above the floor.
    const Case cases[] = {{0.7f, 1.1f, 50.0f, 38.5f}, {0.7f, 1.0f, 50.0f, 35.0f}, {0.7f, 1.1f, 10.0f, 10.0f},
                          {1.4f, 1.0f, 10.0f, 14.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.centimetres << " cm x " << c.factor << " at " << c.dotsPerCentimeter);
        EXPECT_NEAR(ControllerCursor::SnapRadiusFor(c.centimetres, c.factor, c.dotsPerCentimeter), c.pixels, 1e-4f);
    }
}

TEST_F(ControllerCursorTest, ThePadModeWidensTheRadiusByItsFactor)
{
    // The mode is set outright, so the result does not hang on the one the fixture starts in. The
    // pad's radius is then measured against the mouse's, which keeps the platform's density out of
    // the expectation.
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    const float mouse = m_Cursor->get_SnapRadiusPixels();
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
    EXPECT_NEAR(m_Cursor->get_SnapRadiusPixels(), std::max(mouse * 1.1f, 10.0f), 1e-3f);
}

TEST_F(ControllerCursorTest, SnapsToAJointWithinTheRadiusElseToALinkWithinFourFifthsOfIt)
{
    struct Case
    {
        const char* what;
        float jointRadii;  // 0: no joint
        float linkRadii;   // the link's nearest point; 0: no link
        bool skipJoints;
        float radiusScale;
        const char* picked; // "joint", "link" or ""
    };
    // The pairs lie close to either side of each limit: one radius for a joint, 0.8 of it for a
    // link. A joint within reach wins even over a nearer link (0.9 against 0.1), and one out of
    // reach leaves the link its chance. Doubling the radius brings a joint at 1.5 within 2.
    const Case cases[] = {
        {"joint at 0.9 r", 0.9f, 0.0f, false, 1.0f, "joint"},
        {"joint at 1.2 r", 1.2f, 0.0f, false, 1.0f, ""},
        {"link point at 0.79 r", 0.0f, 0.79f, false, 1.0f, "link"},
        {"link point at 0.81 r", 0.0f, 0.81f, false, 1.0f, ""},
        {"joint at 1.2 r, link at 0.5 r", 1.2f, 0.5f, false, 1.0f, "link"},
        {"joint before link", 0.9f, 0.1f, false, 1.0f, "joint"},
        {"joints skipped", 0.1f, 0.5f, true, 1.0f, "link"},
        {"joints skipped, no link", 0.1f, 0.0f, true, 1.0f, ""},
        {"joint at 1.5 r, radius doubled", 1.5f, 0.0f, false, 2.0f, "joint"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All four lists are emptied, so a row sees its own joint and link and nothing from the
        // row before.
        m_Site->joints.clear();
        m_Site->jointParts.clear();
        m_Site->links.clear();
        m_Site->linkParts.clear();
        Ref<TestBridgePart> joint, link;
        if (c.jointRadii > 0.0f)
            joint = m_Site->AddJoint(RadiiRight(c.jointRadii));
        if (c.linkRadii > 0.0f)
        {
            const Vector2 x = RadiiRight(c.linkRadii);
            // The line reaches 3 units up and down from x, so the point nearest to the pointer is
            // x itself and not an end of the link.
            link = m_Site->AddLink(Vector2{x.x, x.y - 3.0f}, Vector2{x.x, x.y + 3.0f}); // vertical, nearest at x
        }
        // Without this, a highlight left by the previous row could pass for this row's result.
        PointerSceneFixture::m_Selection->SetPicked(nullptr);
        m_Cursor->UpdateCursor(c.skipJoints, c.radiusScale);
        const std::string picked = std::string(c.picked);
        EXPECT_EQ(Picked().Get(), picked == "joint"  ? static_cast<System::Object*>(joint.Get())
                                  : picked == "link" ? static_cast<System::Object*>(link.Get())
                                                     : nullptr);
        const Vector3 at = m_Cursor->get_Position();
        // A snapped cursor stands on the joint or on the link's nearest point, a free one under
        // the pointer. These points are worked out after the call, so they match where the parts
        // were placed only if the radius is back to its normal size.
        const Vector2 expected = picked == "joint" ? RadiiRight(c.jointRadii)
                               : picked == "link"  ? RadiiRight(c.linkRadii)
                                                   : RadiiRight(0.0f);
        EXPECT_NEAR(at.x, expected.x, 1e-3f);
        EXPECT_NEAR(at.y, expected.y, 1e-3f);
        // The parts and the building plane lie at z = 0, so what remains is the cursor's own
        // offset.
        EXPECT_NEAR(at.z, m_Cursor->depthOffset, 1e-6f);
        EXPECT_EQ(m_Cursor->snapRadiusCentimetres, 0.7f) << "the scale lasts one call";
    }
    EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0);
}

TEST_F(ControllerCursorTest, OutsideBuildingOrWhileTheGateSettlesItFollowsThePlaneWithoutTouchingTheHighlight)
{
    Ref<TestBridgePart> joint = m_Site->AddJoint(RadiiRight(0.0f));
    // A part that is not on the site serves as the highlight to keep. The cursor could not have
    // picked it itself, so finding it again proves that the highlight was neither cleared nor
    // replaced.
    Ref<System::Object> before = ScriptRuntime::New<TestBridgePart>();
    PointerSceneFixture::m_Selection->SetPicked(before);
    for (Brenvik::LevelState state : {Brenvik::LevelState::kSimulation, Brenvik::LevelState::kPaused})
    {
        SCOPED_TRACE(state);
        m_States->ChangeState(state, true);
        // Five pixels are still well within the joint's reach, since the radius is never under
        // ten. The cursor must nevertheless stand at the pointer's plane point and not on the
        // joint.
        Point(kPointer + Vector2{5.0f, 0.0f});
        m_Cursor->UpdateCursor(false, 1.0f);
        EXPECT_EQ(Picked().Get(), before.Get());
        const Vector3 plane = m_Cursor->ProjectToPlane(kPointer + Vector2{5.0f, 0.0f});
        EXPECT_NEAR(m_Cursor->get_Position().x, plane.x, 1e-4f);
        EXPECT_NEAR(m_Cursor->get_Position().z, plane.z + m_Cursor->depthOffset, 1e-4f);
    }
    m_States->ChangeState(Brenvik::LevelState::kAltBuilding, true);
    Point(kPointer);
    m_Cursor->UpdateCursor(false, 1.0f);
    // The same joint is taken as soon as building is allowed, so it was the state that held the
    // cursor back above and not the distance.
    EXPECT_EQ(Picked().Get(), static_cast<System::Object*>(joint.Get())) << "kAltBuilding builds";

    PointerSceneFixture::m_Selection->SetPicked(before);
    // Closes the gate for two frames: it is shut in both rounds of the loop and open after the
    // second frame. Updates made in between must leave the highlight alone.
    m_Gate->RecordInterruption();
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(m_Gate->get_IsInputAllowed());
        m_Cursor->UpdateCursor(false, 1.0f);
        EXPECT_EQ(Picked().Get(), before.Get());
        RunFrame();
        // The pointer is put back after the frame, as a frame may move it and the next update must
        // again have the joint in reach.
        Point(kPointer);
    }
    EXPECT_TRUE(m_Gate->get_IsInputAllowed());
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_EQ(Picked().Get(), static_cast<System::Object*>(joint.Get()));
    // The flag shuts the gate by itself, at once and without a new interruption.
    m_Gate->blocked = true;
    EXPECT_FALSE(m_Gate->get_IsInputAllowed());
}

TEST_F(ControllerCursorTest, ObjectsOfKindFourAreTakenOnlyInThePadModeTheLaterOfEqualDistances)
{
    // Under the pointer, 10 pixels away once the camera's depth is counted: inside the radius.
    Ref<Brenvik::LevelEditorObject> other = AddObject(3, RadiiRight(0.0f));
    Ref<Brenvik::LevelEditorObject> first = AddObject(4, RadiiRight(0.0f));
    // All three objects share one point, so distance can't decide between them. The one of kind 3
    // must be passed over, and of the two of kind 4 the one added later wins.
    Ref<Brenvik::LevelEditorObject> second = AddObject(4, RadiiRight(0.0f));
    // Makes sure that the registry holds all three, so the result below is a real choice.
    ASSERT_EQ(m_Objects->get_Count(), 3);
    // The cursor offers the object to the selection in both building states; the selection takes a
    // portal only in the editor level's building state (kAltBuilding).
    m_States->ChangeState(Brenvik::LevelState::kAltBuilding, true);
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
    Point(kPointer);
    EXPECT_EQ(m_Cursor->NearestObject(kPointer).Get(), second.Get());
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_EQ(PointerSceneFixture::m_Selection->selected.Get(), static_cast<System::Object*>(second.Get()));

    // Emptied before the mode changes, so that an object selected later could come only from the
    // next update.
    PointerSceneFixture::m_Selection->SetSelected(nullptr);
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    Point(kPointer);
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_FALSE(PointerSceneFixture::m_Selection->selected) << "objects are the pad's";

    m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
    m_Cursor->UpdateCursor(false, 1.0f);
    ASSERT_TRUE(PointerSceneFixture::m_Selection->selected);
    // About 966 pixels from the objects, far outside the radius. The assertion before it matters:
    // there must be a selection for this update to clear.
    Point(Vector2{100.0f, 100.0f});
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_FALSE(PointerSceneFixture::m_Selection->selected) << "nothing within the radius clears it";

    m_States->ChangeState(Brenvik::LevelState::kBuilding, true);
    Point(kPointer);
    m_Cursor->UpdateCursor(false, 1.0f);
    // Here the cursor and the selection part ways: the cursor snaps to the object's position even
    // though nothing becomes selected.
    const Vector3 at = second->get_Position();
    EXPECT_NEAR(m_Cursor->get_Position().x, at.x, 1e-4f) << "the cursor still goes to the object in kBuilding";
    EXPECT_NEAR(m_Cursor->get_Position().y, at.y, 1e-4f);
    EXPECT_FALSE(PointerSceneFixture::m_Selection->selected) << "which the selection refuses there";
}

TEST_F(ControllerCursorTest, ABlockedInputOrAMoveOfAnotherPartClearsTheHighlight)
{
    Ref<TestBridgePart> joint = m_Site->AddJoint(RadiiRight(0.0f));
    m_Cursor->UpdateCursor(false, 1.0f);
    ASSERT_EQ(Picked().Get(), static_cast<System::Object*>(joint.Get()));
    // The joint is still under the pointer and was highlighted a moment ago, so losing it is the
    // blocker's doing.
    m_Blocker->blocked = true;
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_FALSE(Picked());
    m_Blocker->blocked = false;

    // While a move is running, a part is highlighted only if the mover's selected part is also the
    // one moved. With two different parts the joint stays dark although it is in reach; once both
    // are the joint, it lights up again.
    PointerSceneFixture::m_Mover->moving = true;
    PointerSceneFixture::m_Mover->movedPart = joint;
    PointerSceneFixture::m_Mover->selectedPart = ScriptRuntime::New<TestBridgePart>();
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_FALSE(Picked());
    PointerSceneFixture::m_Mover->selectedPart = joint;
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_EQ(Picked().Get(), static_cast<System::Object*>(joint.Get()));

    m_Overlay->state = Brenvik::OverlayStates::kSuspended;
    // The joint was highlighted just before, so it is cleared by hand. What the update is tested
    // for is that it takes no new part while the overlay is suspended.
    PointerSceneFixture::m_Selection->SetPicked(nullptr);
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_FALSE(Picked()) << "the suspended overlay stops snapping to parts";
}

TEST_F(ControllerCursorTest, TheFollowerTakesEveryNewPositionAndClearHoverKeepsAnEditingHighlight)
{
    Ref<QuarnEngine::GameObject> go = Make("follower");
    Ref<Brenvik::CursorFollower> follower = go->AddComponent<Brenvik::CursorFollower>();
    RunFrames(2);
    // In simulation the cursor does not snap, so it follows the pointer over the whole 40 pixels
    // and gives the follower a real move to copy.
    m_States->ChangeState(Brenvik::LevelState::kSimulation, true);
    Point(kPointer + Vector2{40.0f, 0.0f});
    m_Cursor->UpdateCursor(false, 1.0f);
    // The follower gets one frame to take over the new position before it is read.
    RunFrames(1);
    const Vector3 at = go->get_transform()->get_position();
    EXPECT_NEAR(at.x, m_Cursor->get_Position().x, 1e-4f);
    EXPECT_NEAR(at.z, m_Cursor->get_Position().z, 1e-4f);

    Ref<System::Object> part = ScriptRuntime::New<TestBridgePart>();
    struct Case
    {
        Brenvik::LevelState state;
        bool editPermission;
        bool kept;
    };
    // The highlight survives ClearHover when both hold: a building state and the permission. The
    // last two rows each take one of them away, and either is enough to lose it.
    const Case cases[] = {{Brenvik::LevelState::kBuilding, true, true},
                          {Brenvik::LevelState::kAltBuilding, true, true},
                          {Brenvik::LevelState::kBuilding, false, false},
                          {Brenvik::LevelState::kSimulation, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.editPermission);
        m_States->ChangeState(c.state, true);
        // All permissions are cleared first, so the single one set next is what decides the row.
        m_Permissions->SetAll(false);
        m_Permissions->set_Permission19(c.editPermission);
        // Picked anew in every row, because the row before may have cleared it.
        PointerSceneFixture::m_Selection->SetPicked(part);
        m_Cursor->ClearHover();
        EXPECT_EQ(static_cast<bool>(Picked()), c.kept);
    }
}

TEST_F(ControllerCursorTest, TheHighlightAnnouncesEachRealChangeOnce)
{
    int changes = 0;
    // Joined after setup and before the joint exists, so the count covers nothing but this test's
    // updates: one when the joint is taken, none for the repeat, and a second when the pointer
    // leaves it.
    PointerSceneFixture::m_Selection->AddChangeListener(
        Ostrevan::ChangeCallback::FromLambda([&changes](Ostrevan::IChangeSource*) { ++changes; }));
    Ref<TestBridgePart> joint = m_Site->AddJoint(RadiiRight(0.0f));
    m_Cursor->UpdateCursor(false, 1.0f);
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_EQ(changes, 1) << "the same part again is no change";
    Point(Vector2{100.0f, 100.0f});
    m_Cursor->UpdateCursor(false, 1.0f);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(Picked());
}

TEST_F(ControllerCursorTest, TheAreasBelowFindItPickThroughItAndMoveItWithTheCamera)
{
    Ref<Brenvik::IControllerCursor> found = Brenvik::ControllerCursorLookup::Find();
    ASSERT_TRUE(found);
    // Compares the interface pointers, so the cursor is cast to the interface first. With several
    // bases, an object's address may differ from that of its interface part.
    EXPECT_EQ(found.Get(), static_cast<Brenvik::IControllerCursor*>(m_Cursor.Get()));

    // A pick answers what a snap would take, and leaves the highlight and the position alone.
    Ref<TestBridgePart> joint = m_Site->AddJoint(RadiiRight(-0.9f));
    Ref<TestBridgePart> link = m_Site->AddLink(RadiiRight(1.5f) - Vector2{0.0f, 3.0f}, RadiiRight(1.5f) + Vector2{0.0f, 3.0f});
    const Vector3 before = m_Cursor->get_Position();
    PointerSceneFixture::m_Selection->SetPicked(nullptr);
    EXPECT_EQ(found->TargetAt(kPointer).Get(), static_cast<System::Object*>(joint.Get()));
    EXPECT_EQ(found->TargetAt(kPointer + Vector2{1.3f * m_Cursor->get_SnapRadiusPixels(), 0.0f}).Get(),
              static_cast<System::Object*>(link.Get()));
    EXPECT_FALSE(found->TargetAt(Vector2{100.0f, 100.0f}));
    EXPECT_FALSE(Picked());
    EXPECT_EQ(m_Cursor->get_Position(), before);

    // A camera move updates it: outside building it follows the pointer, and its screen position is the
    // pointer's.
    m_States->ChangeState(Brenvik::LevelState::kSimulation, true);
    Point(kPointer + Vector2{40.0f, 0.0f});
    // The test does not call UpdateCursor here, so the new position must come from the pulse.
    Brenvik::CameraCursor::PulseForCameraMove();
    const Vector3 plane = m_Cursor->ProjectToPlane(kPointer + Vector2{40.0f, 0.0f});
    EXPECT_NEAR(m_Cursor->get_Position().x, plane.x, 1e-4f);
    const Vector2 shown = Brenvik::CameraCursor::ScreenPosition();
    // The cursor stands depthOffset off the plane, and a point off the plane need not project back
    // to the same pixel, so two pixels of difference are allowed.
    EXPECT_NEAR(shown.x, kPointer.x + 40.0f, 2.0f);
    EXPECT_NEAR(shown.y, kPointer.y, 2.0f);
}

// The pointer input controller finds the scene's cursor when it starts and updates it as the mouse
// moves, presses and releases.
class PointerCursorTest : public PointerSceneFixture
{
};

TEST_F(PointerCursorTest, MouseMovesPressesAndReleasesUpdateTheCursor)
{
    // The cursor has to exist before Build starts the pointer controller, which looks for it then.
    Ref<TestCursor> cursor = Make("cursor")->AddComponent<TestCursor>();
    Build(true);
    Play("0.00 mouse 200 150 0 0 0 0\n"
         "0.10 mouse 260 150 0 0 0 0\n");
    // Taken after the plain move, so the press and the release in the next script must add at
    // least two updates of their own. The bound is open upwards because other frames may update
    // the cursor as well.
    const int moved = cursor->updates;
    Play("0.00 mouse 260 150 1 0 0 0\n"
         "0.10 mouse 260 150 0 0 0 0\n");
    EXPECT_GE(cursor->updates, moved + 2) << "the press and the release";
    EXPECT_FALSE(cursor->lastSkipJoints);
    EXPECT_EQ(cursor->lastRadiusScale, 1.0f);
}

class BareCursorTest : public MenuSceneFixture
{
};

TEST_F(BareCursorTest, UnresolvedReferencesAreLoggedOnceEachAndAnUpdateFailsWithoutChangingThePosition)
{
    // Drops whatever the scene's setup has logged, so the count below belongs to the cursor.
    m_Log.Clear();
    Ref<ControllerCursor> cursor = Make("lonely cursor")->AddComponent<ControllerCursor>();
    RunFrames(3);
    // Of the twelve references none is in this scene but the level state's broadcaster, found by type.
    const int logged = CountOf(m_Log, LogType::Error);
    // A lower bound, so the test does not depend on exactly how many references go unfound. The
    // check after three more frames is the strict one: looking again must not log again.
    EXPECT_GE(logged, 10);
    RunFrames(3);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), logged) << "logged once";
    bool raised = false;
    try
    {
        cursor->UpdateCursor(false, 1.0f);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        // Any other managed exception leaves raised false and fails the check below.
        raised = e.Is<System::NullReferenceException>();
    }
    EXPECT_TRUE(raised);
    // The position is still the zero vector it started with, so the update failed before it wrote
    // one.
    EXPECT_EQ(cursor->get_Position(), (Vector3{}));
}
} // namespace ControllerCursorTests
} // namespace GameTests
