// The bridge controller's script calls by their names, each answered by the part that owns it: the
// structure, the editing or the simulation.
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Simulation/SimulatedObject.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"

#include <limits>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::PackedSegment;

// Runs the same search as FindRealJointAt and keeps only whether it gave a joint. The exclude
// joint goes along with the point, so a caller can ask about a spot without the joint it already
// holds there counting as the answer.
bool BridgeController::JointExistsAt(Vector2 point, Ref<BridgeJoint> exclude)
{
    return static_cast<bool>(m_Structure.FindRealJointAt(point, exclude));
}

Ref<BridgeJoint> BridgeController::FindRealJointAt(Vector2 point)
{
    return m_Structure.FindRealJointAt(point);
}

// The point is collected in a local and copied out after the search, so jointPoint is written on
// each call, also when no joint is returned. As the local starts at (0, 0), a search that leaves
// it alone hands out (0, 0): test the returned joint before using the point.
Ref<BridgeJoint> BridgeController::FindNearestJoint(Vector2 point, float maxDistance,
                                                    ScriptRuntime::Out<Vector2> jointPoint)
{
    Vector2 found{};
    Ref<BridgeJoint> joint = m_Structure.FindNearestJoint(point, maxDistance, found);
    jointPoint = found;
    return joint;
}

// Works as FindNearestJoint does: linkPoint is written on each call and means something only when
// the returned link is not null.
Ref<BridgeLink> BridgeController::FindNearestLink(Vector2 point, float maxDistance,
                                                  ScriptRuntime::Out<Vector2> linkPoint)
{
    Vector2 found{};
    Ref<BridgeLink> link = m_Structure.FindNearestLink(point, maxDistance, found);
    linkPoint = found;
    return link;
}

Ref<System::Object> BridgeController::FindNearestJointPart(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> jointPoint)
{
    // Infinity as the limit keeps the distance cut-off from ruling out a joint. Going through
    // FindNearestJoint also keeps its rule that the out point is written even when nothing is
    // found.
    return FindNearestJoint(bridgePoint, std::numeric_limits<float>::infinity(), jointPoint);
}

Ref<System::Object> BridgeController::FindNearestLinkPoint(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> linkPoint)
{
    return FindNearestLink(bridgePoint, std::numeric_limits<float>::infinity(), linkPoint);
}

Ref<BridgeLink> BridgeController::FindLinkBetween(Vector2 a, Vector2 b)
{
    return m_Structure.FindLinkBetween(a, b);
}

Ref<BridgeController::Joints> BridgeController::GetJoints(bool preview)
{
    return m_Structure.GetJoints(preview);
}

Ref<BridgeController::Links> BridgeController::GetLinks(bool preview)
{
    return m_Structure.GetLinks(preview);
}

int32_t BridgeController::get_LinkCount()
{
    return m_Structure.LinkCount();
}

int32_t BridgeController::get_PreviewLinkCount()
{
    return m_Structure.PreviewLinkCount();
}

Ref<System::Collections::Generic::List<BridgeElement>> BridgeController::GetElements(bool includeAnchored)
{
    return m_Structure.GetElements(includeAnchored);
}

void BridgeController::RegisterJoint(Ref<BridgeJoint> joint)
{
    m_Structure.RegisterJoint(joint);
}

void BridgeController::UnregisterJoint(Ref<BridgeJoint> joint)
{
    m_Structure.UnregisterJoint(joint);
}

void BridgeController::RegisterLink(Ref<BridgeLink> link)
{
    m_Structure.RegisterLink(link);
}

void BridgeController::UnregisterLink(Ref<BridgeLink> link)
{
    m_Structure.UnregisterLink(link);
}

int32_t BridgeController::ComputeCost()
{
    // The counter is made for this one call and dropped with it, so counts from an earlier call
    // cannot mix in and the caller gets the sum alone. Callers that also want the counter use the
    // overload that takes one.
    return m_Structure.ComputeCost(ScriptRuntime::New<LinkTypeCounter>(), BridgeStructure::CostScope::Real);
}

int32_t BridgeController::ComputeCost(Ref<LinkTypeCounter> counter)
{
    // The counter belongs to the caller, who still holds it after the sum is returned.
    return m_Structure.ComputeCost(counter, BridgeStructure::CostScope::Real);
}

int32_t BridgeController::ComputeCostWithPreview(Ref<LinkTypeCounter> counter)
{
    // Differs from the overload above in the scope alone. Keep the two apart: a cost meant for
    // what really stands must not use WithPreview.
    return m_Structure.ComputeCost(counter, BridgeStructure::CostScope::WithPreview);
}

Ref<BridgeJoint> BridgeController::FindJointAt(JointSearch search, Ref<BridgeJoint> exclude, Vector2 point)
{
    return m_Editing.FindJointAt(search, exclude, point);
}

Ref<BridgeJoint> BridgeController::CreateJoint(bool preview, Vector2 point)
{
    return m_Editing.CreateJoint(preview, point);
}

Ref<BridgeLink> BridgeController::CreateLink(LinkPlacement placement)
{
    return m_Editing.CreateLink(placement);
}

Ref<BridgeLink> BridgeController::PlaceLink(LinkPlacement placement)
{
    return m_Editing.PlaceLink(placement);
}

Ref<BridgeLink> BridgeController::CreateLinkFromSegment(Ref<PackedSegment> segment)
{
    return m_Editing.CreateLinkFromSegment(segment);
}

Ref<QuarnEngine::GameObject> BridgeController::SelectLinkPrefab(LinkType type, bool drivable, bool continues)
{
    return m_Editing.SelectLinkPrefab(type, drivable, continues);
}

bool BridgeController::DecideDrivable(Ref<PackedSegment> segment)
{
    return m_Editing.DecideDrivable(segment);
}

void BridgeController::SpawnJointEffect(Vector2 point)
{
    m_Editing.SpawnJointEffect(point);
}

// The answer is a refusal value and not a bool, so a caller can tell why a link is turned down.
// Both points have the same type, and so would the compiler accept them in either order.
LinkRefusal BridgeController::ValidateLink(LinkType type, Ref<BridgeLink> exclude, bool includePreview, Vector2 pointA,
                                           Vector2 pointB)
{
    return m_Editing.ValidateLink(type, exclude, includePreview, pointA, pointB);
}

bool BridgeController::IsWithinLength(LinkType type, float length)
{
    return m_Editing.IsWithinLength(type, length);
}

bool BridgeController::LinkLimitReached()
{
    return m_Editing.LinkLimitReached();
}

// The outer and inner names differ: SceneObjectA is answered by the editing part's
// SceneJointMovement(), so a search for one name does not lead to the other. Callers should come
// through here and not read the sceneObjectA field themselves.
Ref<SelectionController> BridgeController::get_SceneObjectA()
{
    return m_Editing.SceneJointMovement();
}

// The counterpart of get_SceneObjectA, answered by SceneSelectionMode(); the controller's field
// for it is called selectionMode, not sceneObjectB.
Ref<SelectionMode> BridgeController::get_SceneObjectB()
{
    return m_Editing.SceneSelectionMode();
}

void BridgeController::RemoveLink(Ref<BridgeLink> link, bool record)
{
    m_Editing.RemoveLink(link, record);
}

// The record flag comes first here but last in RemoveLink and RemoveElementAt.
bool BridgeController::RemoveLinkBetween(bool record, Vector2 a, Vector2 b)
{
    return m_Editing.RemoveLinkBetween(record, a, b);
}

// This call, RemoveJointLinks and RemoveLinkGrouped take a RemovalUndo where RemoveLink takes a
// bool, so the caller has to name the undo handling it wants.
void BridgeController::RemoveElement(Ref<BridgeElement> element, RemovalUndo undo)
{
    m_Editing.RemoveElement(element, undo);
}

void BridgeController::RemoveElementAt(Ref<BridgeElement> element, Vector2 position, bool record)
{
    m_Editing.RemoveElementAt(element, position, record);
}

void BridgeController::RemoveJointLinks(Ref<BridgeJoint> joint, RemovalUndo undo)
{
    m_Editing.RemoveJointLinks(joint, undo);
}

void BridgeController::RemoveLinkGrouped(Ref<BridgeLink> link, RemovalUndo undo)
{
    m_Editing.RemoveLinkGrouped(link, undo);
}

void BridgeController::ClearPreview()
{
    m_Editing.ClearPreview();
}

void BridgeController::ClearBridge()
{
    m_Editing.ClearBridge();
}

void BridgeController::BeginUndoGroup(bool continuePrevious)
{
    m_Editing.BeginUndoGroup(continuePrevious);
}

void BridgeController::EndUndoGroup()
{
    m_Editing.EndUndoGroup();
}

void BridgeController::Undo()
{
    m_Editing.Undo();
}

bool BridgeController::CanUndo()
{
    return m_Editing.CanUndo();
}

void BridgeController::StartSimulation()
{
    m_Simulation.Start();
}

void BridgeController::StopSimulation()
{
    m_Simulation.Stop();
}

// Asks the simulation and does not return the linksCanBreak setting directly, so the answer may
// depend on more than that one field. Code deciding whether a link breaks should call this.
bool BridgeController::LinksMayBreak()
{
    return m_Simulation.LinksMayBreak();
}

void BridgeController::RegisterSimulatedObject(Ref<SimulatedObject> simulated)
{
    m_Simulation.RegisterSimulatedObject(simulated);
}

void BridgeController::UnregisterSimulatedObject(Ref<SimulatedObject> simulated)
{
    m_Simulation.UnregisterSimulatedObject(simulated);
}

// Works from plain lengths and not from a link, so a force can be asked for without one standing.
// Both lengths are floats: passing the current length before the rest length compiles and asks a
// different question.
float BridgeController::LinkForce(LinkType type, float restLength, float currentLength)
{
    return m_Simulation.LinkForce(type, restLength, currentLength);
}

void BridgeController::LimitBodySpeed(Ref<FarseerRigidbody> body)
{
    m_Simulation.LimitBodySpeed(body);
}

// Takes no strength: only the place and reach vary by call, while explosionStrength is a setting
// of the controller.
void BridgeController::Blast(Vector2 center, float radius)
{
    m_Simulation.Blast(center, radius);
}
} // namespace Brenvik
