// The bridge controller's model of the bridge: built from the live links, saved before a level-state
// change and loaded back after it (shifted once by the level's offset), the bridge's cost with its type
// counter, and the screen and bounds helpers.
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/LevelData/LevelData.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <vector>

namespace Brenvik
{
namespace BridgeModelDetail
{
// In model coordinates, an offset no longer than this counts as none: (0.0005, 0.0005) is about
// 0.0007 long, so the segments stay untouched.
constexpr float kNegligibleOffset = 0.001f;
} // namespace BridgeModelDetail
using namespace BridgeModelDetail;
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::SegmentMode;
using KolvaneProtocolBuffersModel::ShiftState;
using QuarnEngine::Object;
using Segments = System::Collections::Generic::List<PackedSegment>;

// Choosing the current tool again returns early, so a joint move in progress goes on and
// previousTool keeps its value. On a real switch the move is cancelled while the old tool is still
// current, and the ToolChanged handlers run last, when both fields are already updated.
void BridgeController::SelectTool(int32_t tool)
{
    if (tool == currentTool)
        return;
    m_Editing.CancelJointMove();
    previousTool = currentTool;
    currentTool = tool;
    NotifyChanged();
    if (Ref<System::Action<int32_t>> handlers = ToolChanged)
        handlers->Invoke(tool);
}

// Writes the live links into a new message and leaves bridgeModel alone. Null links and links that
// give no segment are left out.
Ref<BridgeModelMessage> BridgeController::BuildBridgeModel()
{
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    // The live links already stand at shifted positions; without this mark, loading the model back
    // would add the level's offset a second time.
    model->Shift = ShiftState::Shifted;
    // A joint in the middle of a move goes back first, so the model holds it where the move began.
    m_Editing.CancelJointMove();
    for (int32_t i = 0; i < links->Count(); ++i)
    {
        Ref<BridgeLink> link = (*links)[i];
        if (!link)
            continue;
        if (Ref<PackedSegment> segment = link->ToSegment())
            model->Segments->Add(segment);
    }
    return model;
}

// The model and the undo snapshot are taken together, since RestoreBridge puts them back as a
// pair.
void BridgeController::SaveBridgeModel()
{
    bridgeModel = BuildBridgeModel();
    if (undoHistory)
        undoHistory->TakeSnapshot();
}

// Not a plain getter: outside simulation and rebuilding, each call cancels a joint move, replaces
// bridgeModel and takes a new undo snapshot. During either state the stored model is returned as
// it is.
Ref<BridgeModelMessage> BridgeController::GetBridgeModel()
{
    if (!simulating && !rebuilding)
        SaveBridgeModel();
    return bridgeModel;
}

void BridgeController::RestoreBridge()
{
    if (bridgeModel)
    {
        LoadBridge(bridgeModel);
        // Comes after the load, so nothing the load does can alter the restored history.
        if (undoHistory && undoHistory->HasSnapshot())
            undoHistory->RestoreSnapshot();
    }
    // Set last, because LoadBridge ends by raising a bridge change.
    unchangedSinceRebuild = true;
}

// Takes the passed message over instead of copying it: its points are shifted, its list is sorted
// and its null entries are dropped in place, and bridgeModel then refers to that same object.
void BridgeController::LoadBridge(Ref<BridgeModelMessage> model)
{
    if (!model || !model->Segments)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("A bridge model without segments cannot be loaded"),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    ShiftBridgeModel(model);
    bridgeModel = model;
    // A state change's first event has torn the bridge down already: a second teardown of the empty
    // bridge would raise BridgeReset and report every surviving joint again.
    if (!rebuilding || links->Count() > 0)
        TearDown();
    Segments& segments = *model->Segments;
    // Stable: segments with one start keep their stored order, so a model always rebuilds the same way.
    std::vector<Ref<PackedSegment>> sorted;
    sorted.reserve(static_cast<size_t>(segments.Count()));
    for (int32_t i = 0; i < segments.Count(); ++i)
        if (segments[i])
            sorted.push_back(segments[i]);
    // CompareSegments reads both arguments without a null test, so the null entries had to be left
    // out before this sort.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Ref<PackedSegment>& a, const Ref<PackedSegment>& b)
                     { return CompareSegments(a, b) < 0; });
    segments.Clear();
    for (const Ref<PackedSegment>& segment : sorted)
        segments.Add(segment);
    // Two passes over the sorted list: drivable segments become links before all the others,
    // wherever they stand in it, and each group keeps the sorted order.
    for (const Ref<PackedSegment>& segment : sorted)
        if (SegmentModes::FromStored(segment->GetMode()) == SegmentMode::Drivable)
            m_Editing.CreateLinkFromSegment(segment);
    for (const Ref<PackedSegment>& segment : sorted)
        if (SegmentModes::FromStored(segment->GetMode()) != SegmentMode::Drivable)
            m_Editing.CreateLinkFromSegment(segment);
    RaiseBridgeChanged(true);
}

// Moves a model by the level's offset at most once. With an offset of (2, 0), a start at x = 1
// moves to 3, and loading the same message again leaves it at 3.
void BridgeController::ShiftBridgeModel(Ref<BridgeModelMessage> model)
{
    if (model->Shift == ShiftState::Shifted)
        return;
    // Marked before the offset is looked at, so a model met without a level or with a negligible
    // offset also counts as shifted and is not moved later.
    model->Shift = ShiftState::Shifted;
    const Vector2 offset = level ? level->get_ModelOffset() : Vector2{};
    if (offset.get_magnitude() <= kNegligibleOffset)
        return;
    for (int32_t i = 0; i < model->Segments->Count(); ++i)
    {
        Ref<PackedSegment> segment = (*model->Segments)[i];
        if (!segment)
            continue;
        const Vector2 start = segment->GetStart() + offset;
        const Vector2 end = segment->GetEnd() + offset;
        segment->SetStart(start.x, start.y);
        segment->SetEnd(end.x, end.y);
    }
}

// Judged by a freshly built model, so asking cancels a joint move, and links that give no segment
// count as absent.
bool BridgeController::IsBridgeEmpty()
{
    Ref<BridgeModelMessage> model = BuildBridgeModel();
    return !model || model->Segments->Count() == 0;
}

// Orders by the start's x, then its y; the ends play no part, so (1, 5) comes before (2, 0). The
// comparison is exact because a tolerance could make the order inconsistent, which a sort does not
// allow.
int32_t BridgeController::CompareSegments(Ref<PackedSegment> a, Ref<PackedSegment> b)
{
    const Vector2 p = a->GetStart();
    const Vector2 q = b->GetStart();
    if (p.x != q.x)
        return p.x < q.x ? -1 : 1;
    if (p.y != q.y)
        return p.y < q.y ? -1 : 1;
    return 0;
}

// Exact test: a segment from (0, 0) to (4, 0) lies on the baseline, one ending at (4, 0.001) does
// not.
bool BridgeController::SegmentOnBaseline(Ref<PackedSegment> segment)
{
    return segment->GetStart().y == 0.0f && segment->GetEnd().y == 0.0f;
}

// Follows the camera's ray to the plane at planeReference's z and converts the scene point met
// there to model coordinates. On failure it logs and returns (0, 0), which a caller cannot tell
// from a real hit on the model's origin.
Vector2 BridgeController::ScreenToModel(QuarnEngine::Vector3 screenPoint)
{
    const bool hasCamera = rayCamera && (rayCamera->targetCamera ||
                                         (rayCamera->GetComponent<QuarnEngine::Camera>()));
    if (!hasCamera || !planeReference)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("No camera rays or plane to map a screen point"),
                                     Ref<QuarnEngine::Object>(this));
        return Vector2{};
    }
    const QuarnEngine::Ray ray = rayCamera->ScreenPointToRay(QuarnEngine::Vector3{screenPoint.x, screenPoint.y, 0.0f});
    const QuarnEngine::Vector3 origin = ray.get_origin();
    const QuarnEngine::Vector3 direction = ray.get_direction();
    if (direction.z == 0.0f)
        return ModelUnits::ToModel(ModelUnits::ScenePoint(origin)).value; // a ray along the plane meets it nowhere else
    // Steps along the ray until z matches the plane: from z = -10 with a direction z of 0.5 to a
    // plane at z = 0, t is 20.
    const float t = (planeReference->get_position().z - origin.z) / direction.z;
    const QuarnEngine::Vector3 p = origin + direction * t;
    return ModelUnits::ToModel(ModelUnits::ScenePoint(p)).value;
}

// Works in scene coordinates with z dropped, so a ray tilted in z covers less than the given
// distance in the plane. Just hit or miss is returned; the hit point and normal are discarded.
bool BridgeController::RaycastAlong(Ref<FarseerCollider> collider, QuarnEngine::Ray ray, float distance)
{
    const QuarnEngine::Vector3 origin = ray.get_origin();
    const QuarnEngine::Vector3 end = ray.GetPoint(distance);
    Vector2 point{};
    Vector2 normal{};
    return collider->RayCast(ScriptRuntime::Out<Vector2>(point), ScriptRuntime::Out<Vector2>(normal),
                             Vector2{origin.x, origin.y}, Vector2{end.x, end.y});
}

// Starts as a zero-size box at the object's position, so that point is always inside the result,
// and an object without colliders yields just that point.
QuarnEngine::Bounds BridgeController::GetColliderBounds(Ref<QuarnEngine::GameObject> gameObject)
{
    QuarnEngine::Bounds bounds{gameObject->get_transform()->get_position(), QuarnEngine::Vector3{}};
    Ref<System::Array<FarseerCollider>> colliders = gameObject->GetComponentsInChildren<FarseerCollider>();
    for (int32_t i = 0; colliders && i < colliders->Length(); ++i)
        bounds.Encapsulate(colliders->Data()[i]->GetBounds());
    return bounds;
}
} // namespace Brenvik
