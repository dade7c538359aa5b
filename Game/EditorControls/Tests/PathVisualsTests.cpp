// The link and path visuals: the drag line's length and angle from its anchor to the pointer; one box
// collider per path segment; the end arrow's outward direction, a middle point hiding it; and the path's
// extension beyond its first or last point, with a point no longer in the path logged and left alone.
#include "Game/EditorControls/PathVisuals/ConnectionDragLine.h"
#include "Game/EditorControls/PathVisuals/ExtendPathButton.h"
#include "Game/EditorControls/PathVisuals/PathColliderChain.h"
#include "Game/EditorControls/PathVisuals/PathEndArrow.h"
#include "Game/EditorHandles/PathPointHandle.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Tests/LogCounting.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <utility>
#include <vector>

namespace GameTests
{
namespace PathVisualsTests
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

class PathVisualsTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
    }
    // Each call makes new ShapePoint objects with no owning component. Two lists built from equal
    // positions therefore share no point objects, which matters to code that looks a point up by
    // reference.
    static Ref<System::Collections::Generic::List<Brenvik::ShapePoint>> Points(std::vector<Vector2> positions)
    {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::ShapePoint>>();
        for (Vector2 p : positions)
            list->Add(ScriptRuntime::New<Brenvik::ShapePoint>(Ref<QuarnEngine::Component>(), p));
        return list;
    }
    // Copies the positions out in path order, so that a whole path can be compared with an
    // expected vector in one check.
    static std::vector<Vector2> Positions(const Ref<Brenvik::PolylineShape>& shape)
    {
        std::vector<Vector2> out;
        for (int32_t i = 0; i < shape->points->Count(); ++i)
            out.push_back((*shape->points)[i]->position);
        return out;
    }
};

TEST_F(PathVisualsTest, TheDragLineRunsFromItsAnchorToThePointer)
{
    Ref<GameObject> ui = Make("canvas");
    Ref<QuarnEngine::Canvas> canvas = ui->AddComponent<QuarnEngine::Canvas>();
    Ref<GameObject> anchorObject = Make("anchor", ui);
    Ref<QuarnEngine::RectTransform> anchor = anchorObject->AddComponent<QuarnEngine::RectTransform>();
    anchor->set_position(Vector3{400.0f, 300.0f, 0.0f});
    Ref<GameObject> lineObject = Make("line", anchorObject);
    // The line object is never activated in this test; its set-up is run by hand below.
    lineObject->SetActive(false);
    Ref<QuarnEngine::RectTransform> line = lineObject->AddComponent<QuarnEngine::RectTransform>();
    // The width of 10 is there to be overwritten by each update, while the height of 3 must
    // survive all of them.
    line->set_sizeDelta(Vector2{10.0f, 3.0f});
    Ref<Brenvik::ConnectionDragLine> drag = lineObject->AddComponent<Brenvik::ConnectionDragLine>();
    // Called directly because the object is inactive. It has to find the anchor on the parent
    // object, which the next check confirms before any line is measured.
    drag->OnInitialize();
    ASSERT_EQ(drag->anchor.Get(), anchor.Get());
    drag->canvas = canvas;
    struct Case
    {
        const char* what;
        Vector2 finger;
        float length;
        Vector3 right;
    };
    // Each expectation is the pointer minus the anchor at (400, 300). For (400, 350) that is (0,
    // 50), so the length is 50 and the line's right axis is (0, 1). On the anchor itself the
    // difference is zero and has no direction, and the line must then lie along +x with no length.
    const Case cases[] = {
        {"on the anchor", {400.0f, 300.0f}, 0.0f, {1.0f, 0.0f, 0.0f}},
        {"straight above", {400.0f, 350.0f}, 50.0f, {0.0f, 1.0f, 0.0f}},
        {"straight below", {400.0f, 280.0f}, 20.0f, {0.0f, -1.0f, 0.0f}},
        {"to the left", {370.0f, 300.0f}, 30.0f, {-1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        drag->UpdateLine(c.finger);
        EXPECT_NEAR(line->get_sizeDelta().x, c.length, 1e-3f);
        EXPECT_FLOAT_EQ(line->get_sizeDelta().y, 3.0f) << "the height is kept";
        const Vector3 right = line->get_right();
        EXPECT_NEAR(right.x, c.right.x, 1e-5f);
        EXPECT_NEAR(right.y, c.right.y, 1e-5f);
    }
}

TEST_F(PathVisualsTest, APathOfTwoPointsGetsOneOverlappingBoxAlongIt)
{
    Ref<GameObject> path = Make("path");
    // The path is assembled while inactive, so the shape and the chain under it are both in place
    // when it is switched on.
    path->SetActive(false);
    path->AddComponent<Brenvik::LevelEditorObject>()->kind = Brenvik::EditorObjectKindId::Path;
    Ref<Brenvik::PolylineShape> shape = path->AddComponent<Brenvik::PolylineShape>();
    Ref<GameObject> chainObject = Make("colliders", path);
    Ref<Brenvik::PathColliderChain> chain = chainObject->AddComponent<Brenvik::PathColliderChain>();
    path->SetActive(true);
    Settle();
    EXPECT_EQ(chainObject->get_transform()->get_childCount(), 0) << "no points, no segments";

    // One segment from (0, 0) to (4, 0): its object sits at the midpoint (2, 0) with its right
    // axis along the segment. The box is 4.5 long, half a unit more than the segment's 4, and 2
    // thick.
    shape->SetPoints(Points({{0.0f, 0.0f}, {4.0f, 0.0f}}), false);
    ASSERT_EQ(chainObject->get_transform()->get_childCount(), 1);
    Ref<QuarnEngine::Transform> segment = chainObject->get_transform()->GetChild(0);
    EXPECT_EQ(segment->get_localPosition(), (Vector3{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(segment->get_right(), (Vector3{1.0f, 0.0f, 0.0f}));
    Ref<Brenvik::FarseerBoxCollider> box = segment->GetComponent<Brenvik::FarseerBoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, (Vector2{4.5f, 2.0f}));

    // Three points make two segments. The count is read with no Settle after SetPoints, so the
    // segment of the earlier path must already have left the parent by then, or there would be
    // three children.
    shape->SetPoints(Points({{0.0f, 0.0f}, {0.0f, 3.0f}, {4.0f, 3.0f}}), false);
    EXPECT_EQ(chainObject->get_transform()->get_childCount(), 2) << "made afresh on each change";
}

TEST_F(PathVisualsTest, TheEndArrowPointsOutwardFromAnEndAndAMiddlePointHasNone)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2> points;
        int32_t index;
        bool shown;
        Vector2 direction;
    };
    // The direction runs from the nearest point at a different position to the end itself, with
    // length 1: (0, 0) minus (4, 0) gives (-1, 0). Neighbours lying on the end are passed over:
    // for index 2 of (0, 0), (4, 0), (4, 0) the point at index 1 gives a zero vector, so (0, 0) is
    // used and the result is (1, 0). An index of -1 stands for a point that is not in the path and
    // is refused like a middle point.
    const Case cases[] = {
        {"the first point", {{0, 0}, {4, 0}}, 0, true, {-1, 0}},
        {"the last point", {{0, 0}, {0, 4}}, 1, true, {0, 1}},
        {"a middle point", {{0, 0}, {4, 0}, {8, 0}}, 1, false, {}},
        {"the last point with its neighbour on it", {{0, 0}, {4, 0}, {4, 0}}, 2, true, {1, 0}},
        {"the first point with its neighbour on it", {{4, 4}, {4, 4}, {4, 0}}, 0, true, {0, 1}},
        {"no point of the path", {{0, 0}, {4, 0}}, -1, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector2 direction{};
        // The return value says whether there is an arrow; the direction is checked only when
        // there is one.
        EXPECT_EQ(Brenvik::PathEndArrow::OutwardDirection(Points(c.points), c.index, direction), c.shown);
        if (c.shown)
            EXPECT_EQ(direction, c.direction);
    }
}

TEST_F(PathVisualsTest, ExtendingAddsAGridPointBeyondTheEndAndAPointNotInThePathChangesNothing)
{
    Ref<GameObject> path = Make("path");
    path->SetActive(false);
    Ref<Brenvik::LevelEditorObject> owner = path->AddComponent<Brenvik::LevelEditorObject>();
    Ref<Brenvik::PolylineShape> shape = path->AddComponent<Brenvik::PolylineShape>();
    Ref<GameObject> ui = Make("point ui");
    // This object stays inactive throughout, so the button's references are set by hand below and
    // OnClick is called directly.
    ui->SetActive(false);
    Ref<FixedHandle> selection = ui->AddComponent<FixedHandle>();
    selection->owner = owner;
    Ref<Brenvik::PathPointHandle> handle = ui->AddComponent<Brenvik::PathPointHandle>();
    Ref<Brenvik::ExtendPathButton> button = ui->AddComponent<Brenvik::ExtendPathButton>();
    button->target = selection;
    button->path = shape;
    button->pointHandle = handle;
    struct Case
    {
        const char* what;
        int32_t at;
        std::vector<Vector2> after;
    };
    // The new point continues the end segment outward and goes in at that end of the list. The
    // segment from (0, 0) to (3, 4) is 5 long; beyond the first point this gives (0, 0) - (3, 4) =
    // (-3, -4) at index 0, and beyond the last (3, 4) + (3, 4) = (6, 8) at the end.
    const Case cases[] = {
        {"the first point", 0, {{-3, -4}, {0, 0}, {3, 4}}},
        {"the last point", 1, {{0, 0}, {3, 4}, {6, 8}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh two-point path, since the click adds to the list.
        shape->points = Points({{0, 0}, {3, 4}});
        // The handle must hold the very object in the list, so it is taken from the list after the
        // list is replaced.
        handle->point = (*shape->points)[c.at];
        button->OnClick();
        EXPECT_EQ(Positions(shape), c.after);
    }

    shape->points = Points({{0, 0}, {3, 4}});
    // This point has the same position as the path's last one but is a different object. The click
    // must not take it for that end, so the lookup has to go by reference and not by position.
    handle->point = ScriptRuntime::New<Brenvik::ShapePoint>(Ref<QuarnEngine::Component>(shape), Vector2{3, 4});
    // The capture begins just before the click, so the one error counted is the one the click
    // logs.
    LogCapture log;
    button->OnClick();
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_EQ(Positions(shape), (std::vector<Vector2>{{0, 0}, {3, 4}}));
}
} // namespace PathVisualsTests
} // namespace GameTests
