// The editing handles over a selected level object: the launch pad handle's angle and speed, the turn
// handle's sweep limit, the resize handle's edges and their minimum size, the path point handle's double
// click, the rotation handles' angles, every cancel putting the saved values back, drags the tool refused
// or never began editing nothing, hovers leaving a handle, placing before the selection source has
// initialised, and the overlay panel's handles by kind, their names, their placement only in the editing
// state and their rebuild after a geometry rebuild.
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/EditorHandles/AngleHandle.h"
#include "Game/EditorHandles/HandleOverlayPanel.h"
#include "Game/EditorHandles/LaunchPadHandle.h"
#include "Game/EditorHandles/PathPointHandle.h"
#include "Game/EditorHandles/ResizeHandle.h"
#include "Game/EditorHandles/SnapAnchorHandle.h"
#include "Game/EditorHandles/StepRotationHandle.h"
#include "Game/EditorHandles/TurnHandle.h"
#include "Game/Events/GeometryEvents.h"
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelEditor/Tests/HandleToolScene.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Timelines/RotationMover.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cmath>
#include <string>

namespace GameTests
{
using Brenvik::LevelEditorObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using PointerEventData = QuarnEngine::UI::PointerEventData;
using Brenvik::LevelState;

namespace
{
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

// The point at distance r from the origin whose signed angle from up is degrees (counter-clockwise).
Vector2 FromUp(float degrees, float r)
{
    return Vector2{-std::sin(degrees * kRadiansPerDegree) * r, std::cos(degrees * kRadiansPerDegree) * r};
}

// The point at distance r whose signed angle from the x axis is degrees.
Vector2 FromRight(float degrees, float r)
{
    return Vector2{std::cos(degrees * kRadiansPerDegree) * r, std::sin(degrees * kRadiansPerDegree) * r};
}

class EditorHandleTest : public HandleToolScene
{
public:
    void SetUp() override
    {
        HandleToolScene::SetUp();
        MakeHandleScene();
        m_Owner = Place(kRock, Vector3{});
        m_Ui = Make("Object UI");
        m_Source = m_Ui->AddComponent<FixedHandle>();
        m_Source->owner = m_Owner;
    }
    template <class T> Ref<T> AddHandle(const char* name)
    {
        Ref<QuarnEngine::GameObject> host = Make(name, m_Ui);
        Ref<T> handle = host->AddComponent<T>();
        Settle();
        return handle;
    }
    static Ref<PointerEventData> Event(Vector2 position, int32_t clicks = 1,
                                       PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>();
        data->set_position(position);
        data->set_pressPosition(position);
        data->set_button(button);
        data->set_clickCount(clicks);
        return data;
    }
    template <class T> void DragTo(const Ref<T>& handle, Vector2 from, Vector2 to, bool end = true)
    {
        handle->OnBeginDrag(Event(from));
        handle->OnDrag(Event(to));
        if (end)
            handle->OnEndDrag(Event(to));
    }

    Ref<LevelEditorObject> m_Owner;
    Ref<QuarnEngine::GameObject> m_Ui;
    Ref<FixedHandle> m_Source;
};
} // namespace

TEST_F(EditorHandleTest, LaunchPadHandleTurnsPointerPositionsIntoAngleAndSpeed)
{
    Ref<Brenvik::LaunchPad> pad = m_Owner->get_gameObject()->AddComponent<Brenvik::LaunchPad>();
    Ref<Brenvik::LaunchPadHandle> handle = AddHandle<Brenvik::LaunchPadHandle>("pad handle");
    ASSERT_EQ(handle->target.Get(), pad.Get());
    struct Case
    {
        const char* name;
        Vector2 pointer;
        float angle;
        float speed;
    };
    const Case cases[] = {
        {"on the origin", Vector2{0.0f, 0.0f}, 0.0f, 1.0f},
        {"120 degrees off up", FromUp(120.0f, 6.0f), 85.0f, 50.5f},
        {"120 degrees the other way", FromUp(-120.0f, 6.0f), -85.0f, 50.5f},
        {"20 units up", Vector2{0.0f, 20.0f}, 0.0f, 100.0f},
        {"30 degrees, 2 units", FromUp(30.0f, 2.0f), 30.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        DragTo(handle, Vector2{}, c.pointer);
        EXPECT_EQ(pad->launchAngle, c.angle) << c.name;
        EXPECT_NEAR(pad->launchSpeed, c.speed, 1e-3f) << c.name;
        EXPECT_FALSE(handle->dragging) << c.name;
    }
    struct Rounding
    {
        float signedAngle;
        float angle;
    };
    const Rounding roundings[] = {{84.5f, 84.0f}, {85.5f, 85.0f}, {-85.5f, -85.0f}, {0.5f, 0.0f}, {1.5f, 2.0f}, {-2.5f, -2.0f}};
    for (const Rounding& r : roundings)
        EXPECT_EQ(Brenvik::LaunchPadHandle::LaunchAngleFor(r.signedAngle), r.angle) << r.signedAngle;
}

TEST_F(EditorHandleTest, LaunchPadHandleCancelRestoresAndRefusedOrUnbegunDragsEditNothing)
{
    Ref<Brenvik::LaunchPad> pad = m_Owner->get_gameObject()->AddComponent<Brenvik::LaunchPad>();
    pad->launchAngle = 10.0f;
    pad->launchSpeed = 40.0f;
    Ref<Brenvik::LaunchPadHandle> handle = AddHandle<Brenvik::LaunchPadHandle>("pad handle");

    DragTo(handle, Vector2{}, Vector2{0.0f, 20.0f}, false);
    EXPECT_EQ(pad->launchSpeed, 100.0f);
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(m_Owner.Get()));
    CancelByGesture();
    EXPECT_EQ(pad->launchAngle, 10.0f);
    EXPECT_EQ(pad->launchSpeed, 40.0f);
    EXPECT_FALSE(handle->dragging);

    handle->OnDrag(Event(Vector2{0.0f, 20.0f}));
    EXPECT_EQ(pad->launchSpeed, 40.0f) << "a step without a begin";
    handle->OnBeginDrag(Event(Vector2{}, 1, PointerEventData::InputButton::Right));
    handle->OnDrag(Event(Vector2{0.0f, 20.0f}, 1, PointerEventData::InputButton::Right));
    EXPECT_EQ(pad->launchSpeed, 40.0f) << "a right-button drag";

    m_Owner->get_gameObject()->AddComponent<Brenvik::RotationMover>();
    Ref<Brenvik::TurnHandle> turn = AddHandle<Brenvik::TurnHandle>("turn handle");
    turn->OnBeginDrag(Event(Vector2{}));
    handle->OnEndDrag(Event(Vector2{}));
    EXPECT_EQ(Mode(), Brenvik::EditorMode::Moving) << "an end without a begin on the same handle";
    turn->OnEndDrag(Event(Vector2{}));
    EXPECT_EQ(Mode(), Brenvik::EditorMode::Idle);

    SetState(LevelState::kAltBuilding);
    DragTo(handle, Vector2{}, Vector2{0.0f, 20.0f});
    EXPECT_EQ(pad->launchSpeed, 40.0f) << "the tool refused the drag in the building state";
    EXPECT_FALSE(handle->dragging);
}

TEST_F(EditorHandleTest, TurnHandleKeepsTheSweepWithinItsLimits)
{
    Ref<Brenvik::RotationMover> mover = m_Owner->get_gameObject()->AddComponent<Brenvik::RotationMover>();
    Ref<Brenvik::TurnHandle> handle = AddHandle<Brenvik::TurnHandle>("turn handle");
    ASSERT_EQ(handle->target.Get(), mover.Get());
    struct Case
    {
        const char* name;
        int32_t sweep;
        float pointerDegrees;
        int32_t expected;
    };
    const Case cases[] = {
        {"268 plus 5", 268, 273.0f, 270},
        {"-270 minus 5", -270, -275.0f, -270},
        {"90 plus 10", 90, 100.0f, 100},
        {"10 minus 20", 10, -10.0f, -10},
    };
    for (const Case& c : cases)
    {
        mover->angle = c.sweep;
        DragTo(handle, Vector2{}, FromRight(c.pointerDegrees, 6.8f));
        EXPECT_EQ(mover->angle, c.expected) << c.name;
    }
}

TEST_F(EditorHandleTest, TurnAndAngleCancelsRestoreAndPoseThePartsAgain)
{
    Ref<Brenvik::RotationMover> mover = m_Owner->get_gameObject()->AddComponent<Brenvik::RotationMover>();
    Ref<QuarnEngine::GameObject> part = Make("part", m_Owner->get_gameObject());
    part->SetActive(false);
    Ref<Brenvik::MoverEntry> entry = ScriptRuntime::New<Brenvik::MoverEntry>();
    entry->body = part->AddComponent<Brenvik::FarseerRigidbody>();
    Ref<Brenvik::TurnHandle> turn = AddHandle<Brenvik::TurnHandle>("turn handle");
    Ref<Brenvik::AngleHandle> start = AddHandle<Brenvik::AngleHandle>("angle handle");
    mover->entries->Add(entry);
    mover->startAngle = 30;
    mover->angle = 90;

    DragTo(turn, Vector2{}, FromRight(150.0f, 6.8f), false);
    EXPECT_EQ(mover->angle, 120);
    CancelByTap();
    EXPECT_EQ(mover->angle, 90);
    EXPECT_FALSE(turn->dragging);

    DragTo(start, Vector2{}, FromRight(200.0f, 9.0f), false);
    EXPECT_EQ(mover->startAngle, 200);
    part->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, 5.0f));
    CancelByGesture();
    EXPECT_EQ(mover->startAngle, 30);
    EXPECT_NEAR(part->get_transform()->get_eulerAngles().z, 30.0f, 1e-3f) << "the parts are posed again";
    EXPECT_FALSE(start->dragging);
}

TEST_F(EditorHandleTest, RotationHandlesSnapTheirAngles)
{
    m_Owner->get_gameObject()->AddComponent<Brenvik::RotationMover>();
    Ref<Brenvik::AngleHandle> start = AddHandle<Brenvik::AngleHandle>("angle handle");
    Ref<Brenvik::RotationMover> mover = start->rotationMover;
    ASSERT_TRUE(mover);
    struct Case
    {
        const char* name;
        Vector2 pointer;
        int32_t expected;
    };
    const Case cases[] = {
        {"on the centre", Vector2{}, 90},
        {"-1.4 degrees", FromRight(-1.4f, 9.0f), 359},
        {"-90 degrees", FromRight(-90.0f, 9.0f), 270},
        {"45 degrees", FromRight(45.0f, 3.0f), 45},
    };
    for (const Case& c : cases)
    {
        DragTo(start, Vector2{}, c.pointer);
        EXPECT_EQ(mover->startAngle, c.expected) << c.name;
    }
    EXPECT_EQ(Brenvik::AngleHandle::StartAngleFor(-0.5f), 0);
    EXPECT_EQ(Brenvik::AngleHandle::StartAngleFor(-1.4f), 359);
    EXPECT_EQ(Brenvik::AngleHandle::StartAngleFor(359.5f), 0);

    Ref<Brenvik::StepRotationHandle> step = AddHandle<Brenvik::StepRotationHandle>("step handle");
    Ref<QuarnEngine::Transform> turned = m_Owner->get_transform();
    DragTo(step, Vector2{}, FromUp(-135.0f, 6.8f));
    EXPECT_NEAR(turned->get_localEulerAngles().z, 0.0f, 1e-3f) << "the handle's own direction keeps the rotation";
    DragTo(step, Vector2{}, FromUp(-45.0f, 6.8f));
    EXPECT_NEAR(turned->get_localEulerAngles().z, 90.0f, 1e-3f);
    DragTo(step, Vector2{}, FromUp(45.0f, 6.8f), false);
    EXPECT_NEAR(turned->get_localEulerAngles().z, 180.0f, 1e-3f);
    CancelByGesture();
    EXPECT_NEAR(turned->get_localEulerAngles().z, 90.0f, 1e-3f) << "a cancel restores the rotation";
}

TEST_F(EditorHandleTest, ResizeHandleEdgesKeepTheBoxAtLeastThreeUnits)
{
    struct Case
    {
        const char* name;
        Brenvik::ResizeEdge edge;
        Vector2 size;
        Vector2 drag;
        Vector2 position;
        Vector2 resized;
    };
    const Case cases[] = {
        {"right edge of 4 wide, 5 left", Brenvik::ResizeEdge::Right, Vector2{4, 4}, Vector2{-5, 0}, Vector2{0, 0}, Vector2{3, 4}},
        {"left edge of 4 wide, 5 right", Brenvik::ResizeEdge::Left, Vector2{4, 4}, Vector2{5, 0}, Vector2{1, 0}, Vector2{3, 4}},
        {"left edge of 4 wide, 4 left", Brenvik::ResizeEdge::Left, Vector2{4, 4}, Vector2{-4, 0}, Vector2{-3, 0}, Vector2{7, 4}},
        {"bottom edge of 6 high, 3 up", Brenvik::ResizeEdge::Bottom, Vector2{4, 6}, Vector2{0, 3}, Vector2{0, 3}, Vector2{4, 3}},
        {"bottom edge of 4 high, 3 up", Brenvik::ResizeEdge::Bottom, Vector2{4, 4}, Vector2{0, 3}, Vector2{0, 0}, Vector2{4, 4}},
        {"top edge of 6 high, 6 down", Brenvik::ResizeEdge::Top, Vector2{4, 6}, Vector2{0, -6}, Vector2{0, 0}, Vector2{4, 3}},
    };
    Ref<Brenvik::ResizeHandle> handle = AddHandle<Brenvik::ResizeHandle>("edge handle");
    Ref<QuarnEngine::Transform> box = m_Owner->get_transform();
    for (const Case& c : cases)
    {
        box->set_position(Vector3{});
        box->set_localScale(Vector3{c.size.x, c.size.y, 1.0f});
        handle->edge = c.edge;
        const Vector2 from = handle->EdgeMidpoint();
        DragTo(handle, from, from + c.drag);
        EXPECT_EQ(box->get_position(), (Vector3{c.position.x, c.position.y, 0.0f})) << c.name;
        EXPECT_EQ(box->get_localScale(), (Vector3{c.resized.x, c.resized.y, 1.0f})) << c.name;
    }
    box->set_position(Vector3{});
    box->set_localScale(Vector3{4.0f, 4.0f, 1.0f});
    handle->edge = Brenvik::ResizeEdge::Right;
    DragTo(handle, Vector2{4.0f, 2.0f}, Vector2{10.0f, 2.0f}, false);
    EXPECT_EQ(box->get_localScale(), (Vector3{9.0f, 4.0f, 1.0f})) << "the edge on the grid of 3";
    CancelByTap();
    EXPECT_EQ(box->get_localScale(), (Vector3{4.0f, 4.0f, 1.0f})) << "a cancel restores the scale";
    EXPECT_EQ(box->get_position(), (Vector3{}));
    handle->OnDrag(Event(Vector2{10.0f, 2.0f}));
    EXPECT_EQ(box->get_localScale(), (Vector3{4.0f, 4.0f, 1.0f})) << "no step after the cancel";
}

TEST_F(EditorHandleTest, PathPointHandleDragsItsPointAndADoubleClickRemovesIt)
{
    Ref<LevelEditorObject> path = MakeLine({Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}, Vector2{10.0f, 10.0f}});
    m_Source->owner = path;
    Ref<Brenvik::PathPointHandle> handle = AddHandle<Brenvik::PathPointHandle>("point handle");
    handle->point = PointOf(path, 2);
    DragTo(handle, Vector2{10.0f, 10.0f}, Vector2{14.2f, 10.0f});
    EXPECT_EQ(PointOf(path, 2)->position, (Vector2{14.0f, 10.0f}));
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(path.Get()));

    handle->OnPointerClick(Event(Vector2{}, 1));
    EXPECT_EQ(ShapeOf(path)->points->Count(), 3) << "a single click";
    handle->OnPointerClick(Event(Vector2{}, 2, PointerEventData::InputButton::Right));
    EXPECT_EQ(ShapeOf(path)->points->Count(), 3) << "a right double click";
    handle->OnPointerClick(Event(Vector2{}, 2));
    EXPECT_EQ(ShapeOf(path)->points->Count(), 2);
    handle->point = PointOf(path, 1);
    handle->OnPointerClick(Event(Vector2{}, 2));
    EXPECT_EQ(ShapeOf(path)->points->Count(), 2) << "two points stay";
}

TEST_F(EditorHandleTest, SnapAnchorHandleMovesItsOwnerThroughTheMoveTool)
{
    Ref<Brenvik::SnapAnchor> anchor = ScriptRuntime::New<Brenvik::SnapAnchor>();
    anchor->offset = Vector3{1.0f, 0.0f, 0.0f};
    Ref<Brenvik::SnapAnchorHandle> handle = AddHandle<Brenvik::SnapAnchorHandle>("anchor handle");
    handle->anchor = anchor;
    DragTo(handle, Vector2{1.0f, 0.0f}, Vector2{5.4f, 2.6f});
    EXPECT_EQ(m_Owner->get_transform()->get_position(), (Vector3{4.0f, 3.0f, 0.0f})) << "the anchor on the grid";
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(m_Owner.Get()));
    EXPECT_EQ(Mode(), Brenvik::EditorMode::Idle);
}

TEST_F(EditorHandleTest, LeavingAHandleMovesTheFocusUnlessOntoItsOwner)
{
    Ref<Brenvik::LaunchPadHandle> handle = AddHandle<Brenvik::LaunchPadHandle>("pad handle");
    Ref<LevelEditorObject> other = Place(kRock, Vector3{20.0f, 0.0f, 0.0f});
    struct Case
    {
        const char* name;
        Ref<QuarnEngine::GameObject> onto;
        System::Object* focused;
    };
    const Case cases[] = {
        {"onto its owner", m_Owner->get_gameObject(), m_Owner.Get()},
        {"onto another object", other->get_gameObject(), other.Get()},
        {"onto empty space", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        m_Selection->SetFocused(m_Owner);
        Ref<PointerEventData> exit = Event(Vector2{});
        QuarnEngine::UI::RaycastResult hit{};
        hit.gameObject = c.onto;
        exit->set_pointerCurrentRaycast(hit);
        handle->OnPointerExit(exit);
        EXPECT_EQ(m_Selection->get_Focused().Get(), c.focused) << c.name;
    }
}

namespace
{
class HandleOverlayPanelTest : public EditorHandleTest
{
public:
    void SetUp() override
    {
        m_PreviousScreen = SetCameraScreenSizeSource([] { return Vector2f(800.0f, 600.0f); });
        EditorHandleTest::SetUp();
        Ref<QuarnEngine::GameObject> rig = Make("camera rig");
        rig->SetActive(false);
        rig->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
        m_Camera = rig->AddComponent<QuarnEngine::Camera>();
        m_Camera->set_orthographic(true);
        m_Camera->set_orthographicSize(50.0f);
        rig->AddComponent<Brenvik::CameraViewController>();
        rig->AddComponent<Brenvik::GameCamera>();
        rig->SetActive(true);
        // The panel finds the game camera above it, as a scene's resolver would find it elsewhere.
        m_Ui->get_transform()->SetParent(rig->get_transform(), false);
        m_Ui->AddComponent<QuarnEngine::Canvas>()->set_worldCamera(m_Camera);

        m_Prefabs = Make("handle prefabs");
        m_Prefabs->SetActive(false);
        m_Container = Make("handles", m_Ui)->get_transform();
        Ref<QuarnEngine::GameObject> host = Make("panel", m_Ui);
        host->SetActive(false);
        m_Panel = host->AddComponent<Brenvik::HandleOverlayPanel>();
        m_Panel->container = m_Container;
        m_Panel->pathPointHandlePrefab = Prefab<Brenvik::PathPointHandle>("point prefab");
        m_Panel->edgeHandlePrefab = Prefab<Brenvik::ResizeHandle>("edge prefab");
        m_Panel->elementHandlePrefab = Prefab<Brenvik::SnapAnchorHandle>("anchor prefab");
        m_Panel->singleHandlePrefab = Prefab<Brenvik::LaunchPadHandle>("single prefab");
    }
    void TearDown() override
    {
        EditorHandleTest::TearDown();
        SetCameraScreenSizeSource(m_PreviousScreen);
    }
    template <class T> Ref<QuarnEngine::GameObject> Prefab(const char* name)
    {
        Ref<QuarnEngine::GameObject> prefab = Make(name, m_Prefabs);
        prefab->AddComponent<T>();
        return prefab;
    }
    void Enable()
    {
        m_Panel->get_gameObject()->SetActive(true);
        Settle();
    }
    template <class T> Ref<T> HandleAt(int32_t index)
    {
        return m_Container->GetChild(index)->get_gameObject()->GetComponent<T>();
    }

    CameraScreenSizeSource m_PreviousScreen = nullptr;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<QuarnEngine::GameObject> m_Prefabs;
    Ref<QuarnEngine::Transform> m_Container;
    Ref<Brenvik::HandleOverlayPanel> m_Panel;
};
} // namespace

TEST_F(HandleOverlayPanelTest, ARectangleGetsFourEdgeHandlesPlacedOnlyWhileEditing)
{
    m_Owner->kind = Brenvik::EditorObjectKindId::Box;
    m_Owner->get_transform()->set_localScale(Vector3{4.0f, 6.0f, 1.0f});
    Enable();
    ASSERT_EQ(m_Panel->get_HandleCount(), 4);
    ASSERT_EQ(m_Container->get_childCount(), 4);
    for (int32_t edge = 0; edge < 4; ++edge)
        EXPECT_EQ(static_cast<int32_t>(HandleAt<Brenvik::ResizeHandle>(edge)->edge), edge);
    EXPECT_EQ(m_Container->GetChild(2)->get_gameObject()->get_name()->ToUtf8(), "Edge Top");

    RunFrame();
    ASSERT_TRUE(m_Panel->canvas);
    ASSERT_TRUE(m_Panel->cameraController);
    ASSERT_TRUE(m_Panel->cameraController->targetCamera);
    ASSERT_TRUE(HandleAt<Brenvik::ResizeHandle>(1)->IsSourceReady());
    const Vector3 right = m_Container->GetChild(1)->get_localPosition();
    EXPECT_NEAR(right.x, 4.0f, 1e-3f);
    EXPECT_NEAR(right.y, 3.0f, 1e-3f);
    EXPECT_EQ(right.z, 0.0f);

    SetState(LevelState::kAltBuilding);
    m_Owner->get_transform()->set_position(Vector3{10.0f, 0.0f, 0.0f});
    RunFrame();
    EXPECT_NEAR(m_Container->GetChild(1)->get_localPosition().x, 4.0f, 1e-3f) << "kept outside the editing state";
    SetState(LevelState::kStopped);
    RunFrame();
    EXPECT_NEAR(m_Container->GetChild(1)->get_localPosition().x, 14.0f, 1e-3f);
}

TEST_F(HandleOverlayPanelTest, APathGetsOneNamedHandlePerPointAndAGeometryRebuildRemakesThem)
{
    Ref<LevelEditorObject> path = MakeLine({Vector2{0, 0}, Vector2{5, 0}, Vector2{10, 0}, Vector2{10, 5}, Vector2{10, 10}});
    m_Source->owner = path;
    Enable();
    ASSERT_EQ(m_Panel->get_HandleCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_Container->GetChild(i)->get_gameObject()->get_name()->ToUtf8(), "Point " + std::to_string(i + 1));
        EXPECT_EQ(HandleAt<Brenvik::PathPointHandle>(i)->point.Get(), PointOf(path, i).Get());
    }
    ShapeOf(path)->points->RemoveAt(4);
    ShapeOf(path)->points->RemoveAt(3);
    Brenvik::GeometryEvents::RaiseGeometryRebuilt();
    EXPECT_EQ(m_Panel->get_HandleCount(), 3);
    EXPECT_EQ(m_Container->get_childCount(), 3);
}

TEST_F(HandleOverlayPanelTest, OtherKindsGetTheirHandlesAndNoOwnerLeavesThePanelEmpty)
{
    m_Owner->kind = kFixed;
    m_Owner->parts->Add(ScriptRuntime::New<Brenvik::SnapAnchor>());
    m_Owner->parts->Add(ScriptRuntime::New<Brenvik::SnapAnchor>());
    Enable();
    ASSERT_EQ(m_Panel->get_HandleCount(), 2);
    EXPECT_EQ(HandleAt<Brenvik::SnapAnchorHandle>(1)->anchor.Get(), (*m_Owner->parts)[1].Get());
    EXPECT_EQ(m_Container->GetChild(1)->get_gameObject()->get_name()->ToUtf8(), "Anchor 2");

    m_Owner->kind = Brenvik::EditorObjectKindId::StandingC;
    m_Panel->Rebuild();
    EXPECT_EQ(m_Panel->get_HandleCount(), 1);

    m_Source->owner = nullptr;
    m_Panel->Rebuild();
    EXPECT_EQ(m_Panel->get_HandleCount(), 0);
    EXPECT_EQ(m_Container->get_childCount(), 0);
}

TEST_F(HandleOverlayPanelTest, HandlesBeforeTheirSourceInitialisedStayWhereTheyAre)
{
    m_Owner->kind = Brenvik::EditorObjectKindId::Box;
    Ref<Brenvik::ResizeHandle> edge = AddHandle<Brenvik::ResizeHandle>("edge");
    Ref<Brenvik::LaunchPadHandle> pad = AddHandle<Brenvik::LaunchPadHandle>("pad");
    Ref<Brenvik::TurnHandle> turn = AddHandle<Brenvik::TurnHandle>("turn");
    m_Source->initialized = false;
    const Vector3 away{7.0f, 7.0f, 0.0f};
    for (Ref<QuarnEngine::Transform> placed : {edge->get_transform(), pad->get_transform(), turn->get_transform()})
    {
        placed->set_localPosition(away);
        ScriptRuntime::As<Brenvik::IScreenOverlay>(Ref<System::Object>(placed->get_gameObject()->GetComponent(
            ScriptRuntime::TypeOf<Brenvik::IScreenOverlay>()).Get()))->UpdateScreenPosition(m_Camera, m_Camera);
        EXPECT_EQ(placed->get_localPosition(), away);
    }
    m_Source->initialized = true;
    edge->UpdateScreenPosition(m_Camera, m_Camera);
    EXPECT_NEAR(edge->get_transform()->get_localPosition().y, 0.5f, 1e-3f) << "the left edge's midpoint of a unit box";
}
} // namespace GameTests
