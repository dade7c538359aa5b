/*
 * Builds a link between two joints, keeps it stretched between them, measures its load and breaks
 * it. Initialize sets length, weight and strength before it attaches to the joints. In a step,
 * UpdateLink turns the spring force into a smoothed stress, which decides between Break and
 * Realign; the same cached force reaches the two joints through JointForceOn with opposite signs.
 * Stepping uses the joints' moving positions, while comparing and saving use their stored grid
 * positions. On teardown the joints must be released before the fields are cleared, since they
 * subtract half the link's weight.
 */
#include "Game/Bridge/BridgeLink.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/BridgeData/VehicleSurfaceSettings.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Random.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
namespace BridgeLinkDetail
{
using Joints = System::Array<BridgeJoint>;
constexpr float kRadiansToDegrees = 57.29578f;
// Distances in model units that an end must move before Place acts; drivable links follow moves a
// fifth the size of the default.
constexpr float kDrivableMinMove = 0.01f;
constexpr float kDefaultMinMove = 0.05f;
constexpr float kPointTolerance = 1e-10f; // squared distance under which two points are one
constexpr float kBreakTorque = 0.2f;

Ref<System::String> LinkText(const char* text)
{
    return System::String::FromUtf8(text);
}
// The direction from one model point to the other, in degrees from the x axis.
float DegreesAlong(Vector2 start, Vector2 end)
{
    const Vector2 delta = end - start;
    // atan2 keeps the quadrant: from (0, 0) to (-1, 1) gives 135 degrees, and two equal points
    // give 0.
    return std::atan2(delta.y, delta.x) * kRadiansToDegrees;
}
} // namespace BridgeLinkDetail
using namespace BridgeLinkDetail;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::Vector2Message;
using QuarnEngine::Object;
using QuarnEngine::Vector3;

void BridgeLink::Ctor()
{
    ValidityChanged = ScriptRuntime::New<GameEvent>();
    joints = Joints::New(2);
    lengthDivisor = 1;
    lengthUnit = 1.0f;
    BridgeElement::Ctor();
}

void BridgeLink::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    FindSurfaceSettings();
    // A link that is still alive must not be initialised again on enabling: it would take a new id
    // and add a second step handler.
    if (!alive)
        ElementInitialize();
}

void BridgeLink::FindSurfaceSettings()
{
    if (!surfaceSettings && VehicleSurfaceSettings::DoesInstanceExist())
        surfaceSettings = VehicleSurfaceSettings::get_Instance();
}

int32_t BridgeLink::CurrentStep()
{
    return SimulationStepper::DoesInstanceExist() ? SimulationStepper::instance->get_stepCount() : 0;
}

void BridgeLink::ElementInitialize()
{
    BridgeElement::ElementInitialize();
    id = ++linkCounter;
    xScale = 1.0f;
    if (!collider)
        collider = get_gameObject()->GetComponent<FarseerCollider>();
    if (SimulationStepper::DoesInstanceExist())
    {
        // The bound action is kept in a field so that ElementDeinitialize can take the same one
        // off the event.
        m_ApplyPendingBreak = System::Action<>::Bind<&BridgeLink::ApplyPendingBreak>(this);
        SimulationStepper::get_Instance()->afterStepPhase1 += m_ApplyPendingBreak;
    }
    SubscribeCollisionResolved(true);
}

void BridgeLink::ElementDeinitialize()
{
    // Without a controller there is no structure to unregister from, so the link lets go of its
    // joints itself. This comes before ClearRuntimeFields, which replaces the joints array and
    // zeroes the weight that DetachLink subtracts.
    if (HasController())
        controller->Structure().UnregisterLink(Ref<BridgeLink>(this));
    else
        DetachFromJoints();
    if (m_ApplyPendingBreak && SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase1 -= m_ApplyPendingBreak;
    m_ApplyPendingBreak = nullptr;
    SubscribeCollisionResolved(false);
    ClearRuntimeFields();
    BridgeElement::ElementDeinitialize();
}

// Drops the joints without calling DetachLink, so their attachment records have to be dealt with
// elsewhere: ElementDeinitialize does so beforehand, and BridgeJoint::RestartAsPreview empties a
// joint's list on its own side.
void BridgeLink::ClearRuntimeFields()
{
    id = 0;
    surfaceSettings = nullptr;
    IsBroken = false;
    IsDrivable = false;
    LinkType = Brenvik::LinkType::None;
    xScale = 0.0f;
    quantisedLength = 0.0f;
    joints = Joints::New(2);
    restLength = 0.0f;
    weight = 0.0f;
    lengthDivisor = 1;
    lengthUnit = 1.0f;
    lastStart = Vector2{};
    lastEnd = Vector2{};
    cachedJointForce = Vector2{};
    smoothedStress = 0.0f;
    forceStep = 0;
    maxForceSquared = 0.0f;
    stress = 0.0f;
    isValid = false;
    breakRequested = false;
    controller = nullptr;
}

void BridgeLink::Initialize(Brenvik::LinkType type, Ref<BridgeJoint> joint0, Ref<BridgeJoint> joint1,
                            KolvaneProtocolBuffersModel::SegmentMode mode, bool isPreview, bool startsInvalid)
{
    PrepareChange();
    preview = isPreview;
    // The swap comes before the type is stored or looked up, so weight, strength and price all
    // follow Road.
    if (type == LinkType::Beam)
    {
        QuarnEngine::Debug::Log(LinkText("A link of type 1 is built as type 2"), Ref<QuarnEngine::Object>(this));
        type = LinkType::Road;
    }
    LinkType = type;
    useSecondPrefabSet = HasController() ? controller->useSecondPrefabSet : true;
    // A missing joint is logged but does not stop the setup: the link goes on with zero length and
    // zero weight, and attaches to the joint it has.
    if (!joint0 || !joint1)
        QuarnEngine::Debug::LogError(LinkText("A link is missing a joint"), Ref<QuarnEngine::Object>(this));
    joints->Data()[0] = joint0;
    joints->Data()[1] = joint1;
    // The order matters: the weight needs the length, and AttachLink reads the weight. With a mass
    // per length of 2 and joints 3 apart, the weight is 6 and each joint gains 3.
    restLength = joint0 && joint1 ? (GetJointPosition(1) - GetJointPosition(0)).get_magnitude() : 0.0f;
    weight = HasController() ? controller->GetMassPerLength(type) * restLength : 0.0f;
    if (joint0)
        joint0->AttachLink(Ref<BridgeLink>(this), 0);
    if (joint1)
        joint1->AttachLink(Ref<BridgeLink>(this), 1);
    if (HasController())
        controller->Structure().RegisterLink(Ref<BridgeLink>(this));
    IsDrivable = mode == KolvaneProtocolBuffersModel::SegmentMode::Drivable;
    // startsInvalid counts for previews alone; a built link starts valid.
    isValid = preview ? !startsInvalid : true;
    SetLayer(false);
    const float maxForce = HasController() ? controller->GetMaxForce(type) : 0.0f;
    // Kept squared so that ComputeStress can compare without a square root. Without a controller
    // it is 0, which ComputeStress takes as a link that bears no stress.
    maxForceSquared = maxForce * maxForce;
    NotifyChanged();
    changed->Raise();
}

void BridgeLink::set_IsValid(bool value)
{
    // Listeners hear of real changes only, and by then the field already holds the new value.
    if (value == isValid)
        return;
    isValid = value;
    ValidityChanged->Raise();
    NotifyChanged();
    changed->Raise();
}

void BridgeLink::PlaceBetween(bool force, Vector2 start, Vector2 end)
{
    Place(force, start, end);
}

bool BridgeLink::Place(bool force, Vector2 start, Vector2 end)
{
    const float minMove =
        IsDrivable ? kDrivableMinMove : (HasController() ? controller->minPlacementMove : kDefaultMinMove);
    const float sx = start.x - lastStart.x, sy = start.y - lastStart.y;
    const float ex = end.x - lastEnd.x, ey = end.y - lastEnd.y;
    // Both ends must be within the limit for the move to be skipped. The distance is taken from
    // the last placement, not the last call, so slow drift adds up: with a limit of 0.05, moves of
    // 0.02 are skipped twice and the third, at 0.06, is placed.
    if (!force && sx * sx + sy * sy < minMove * minMove && ex * ex + ey * ey < minMove * minMove)
        return false;
    Ref<QuarnEngine::Transform> transform = get_transform();
    // A live body is moved instead of the transform, but the scale is written to the transform
    // either way.
    if (body && body->get_hasBody())
        body->SetPositionAndRotation(ModelUnits::ToScene(start), DegreesAlong(start, end), force);
    else
        MoveTransform(*transform, start, end);
    Stretch(*transform, start, end);
    return true;
}

void BridgeLink::RestartPreview(Vector2 start, Vector2 end, float depth)
{
    // What the link's removal clears and its next initialisation sets; it keeps its controller.
    Ref<BridgeController> owner = controller;
    ClearRuntimeFields();
    controller = owner;
    FindSurfaceSettings();
    id = ++linkCounter;
    xScale = 1.0f;
    Ref<QuarnEngine::Transform> transform = get_transform();
    // Sets the depth first, because MoveTransform keeps whatever z it finds.
    transform->set_position(ModelUnits::ToScenePoint(start, depth));
    transform->set_rotation(QuarnEngine::Quaternion::get_identity());
    MoveTransform(*transform, start, end);
    Stretch(*transform, start, end);
    // The body restarts last, once the transform has its final position and rotation.
    if (body)
        body->RestartAtTransform();
}

void BridgeLink::MoveTransform(QuarnEngine::Transform& transform, Vector2 start, Vector2 end)
{
    // The transform keeps its depth: links are spread in z so overlapping ones draw in a fixed order.
    const Vector2 scenePosition = ModelUnits::ToScene(start);
    const float z = transform.get_position().z;
    transform.set_position(Vector3{scenePosition.x, scenePosition.y, z});
    transform.set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, DegreesAlong(start, end)));
}

void BridgeLink::Stretch(QuarnEngine::Transform& transform, Vector2 start, Vector2 end)
{
    lastStart = start;
    lastEnd = end;
    const float length = (end - start).get_magnitude();
    // Counts whole length units, then divides; the cast keeps the fraction. A length of 2.6 with
    // unit 0.5 and divisor 2 is 5.2 units, rounded to 5, which gives 2.5.
    quantisedLength = static_cast<float>(QuarnEngine::Mathf::RoundToInt(length / lengthUnit)) / lengthDivisor;
    const Vector3 scale = transform.get_localScale();
    transform.set_localScale(Vector3{ModelUnits::ToScene(length), scale.y, scale.z});
}

void BridgeLink::Realign()
{
    BridgeJoint* first = JointAt(0);
    BridgeJoint* second = JointAt(1);
    if (first == nullptr || second == nullptr)
        return;
    // The scale changes only when the link moved, so it is read back only then.
    if (Place(false, first->StepModelPosition(), second->StepModelPosition()))
        xScale = get_transform()->get_localScale().x;
}

void BridgeLink::UpdateLink()
{
    if (!HasController())
    {
        QuarnEngine::Debug::LogError(LinkText("A link was updated without a bridge controller"),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    // A broken link has let go of the joints that carried its weight, so gravity is applied to its
    // own body here.
    if (IsBroken)
    {
        if (body && body->get_hasBody())
        {
            body->AddForce(ModelUnits::ToScene(Vector2{0.0f, -controller->gravity * weight}));
            controller->Simulation().LimitBodySpeed(body);
        }
    }
    else
    {
        UpdateStress();
        if (IsDrivable)
            CarryVehicles();
    }
    // Break empties both joint slots, so a link broken earlier does not enter this block and
    // cannot break twice.
    if (alive && JointAt(0) != nullptr && JointAt(1) != nullptr)
    {
        // Stress is a ratio of squared forces, so 1 is exactly the maximum force. An overloaded
        // link is realigned like any other while breaking is switched off.
        if (smoothedStress > 1.0f && controller->Simulation().LinksMayBreak())
            Break();
        else
            Realign();
    }
    NotifyChanged();
    changed->Raise();
}

void BridgeLink::Break()
{
    if (!HasController())
        return;
    OstrevanAudio::AudioController::PlayAt(LinkText(LevelNames::kLinkBreakSound), get_transform());
    // The link turns dynamic first, since the velocity and torque below are given to a dynamic
    // body only.
    SetDynamic(true);
    // The joints' velocities must be read before DetachFromJoints empties the slots. A missing
    // joint counts as still: (4, 0) and (0, 2) give a mean of (2, 1).
    Vector2 meanVelocity{};
    for (int32_t i = 0; i < 2; ++i)
        if (Ref<BridgeJoint> joint = GetJoint(i))
            meanVelocity = meanVelocity + joint->GetVelocity();
    if (IsDynamic() && body->get_hasBody())
        body->set_velocity(ModelUnits::ToScene(meanVelocity * 0.5f)); // the mean, in scene units
    // May destroy a joint that loses its last link here, so the joints are not used after this.
    DetachFromJoints();
    SetLayer(true);
    // Gives the piece a random spin between -0.2 and 0.2: a draw of 0.75 gives 0.1.
    if (IsDynamic() && body->get_hasBody() && SimulationStepper::DoesInstanceExist())
        if (Ref<System::Random> random = SimulationStepper::get_Instance()->random)
            body->AddTorque(static_cast<float>(random->NextDouble()) * 2.0f * kBreakTorque - kBreakTorque);
    // Set before the event and the controller call, so both find the link already broken.
    IsBroken = true;
    broken->Raise();
    controller->OnLinkBroken(Ref<BridgeLink>(this));
}

void BridgeLink::ApplyPendingBreak()
{
    // A request waits in the flag until the stepper's event calls this. The link may have broken
    // in the meantime, and Break does not test for that itself: it would play the sound and raise
    // the event again.
    if (!breakRequested)
        return;
    breakRequested = false;
    if (!IsBroken)
        Break();
}

void BridgeLink::DetachFromJoints()
{
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<BridgeJoint> joint = joints->Data()[i];
        // The slot is emptied before the joint is told, because DetachLink may destroy the joint
        // and nothing reached from there should find it here. A second call meets empty slots and
        // does nothing.
        joints->Data()[i] = nullptr;
        if (joint)
            joint->DetachLink(Ref<BridgeLink>(this));
    }
}

Ref<BridgeJoint> BridgeLink::GetJoint(int32_t index)
{
    return (*joints)[index];
}

Vector2 BridgeLink::GetJointPosition(int32_t index)
{
    return BridgeJoint::ModelPosition(Ref<QuarnEngine::Component>(GetJoint(index).Get()));
}

Vector2 BridgeLink::GridPosition(int32_t index)
{
    // The stored position, which FixedStep leaves alone, unlike GetJointPosition, which reads the
    // transform. The joint must exist; callers here test that first.
    return GetJoint(index)->GetPosition();
}

Vector2 BridgeLink::GetDelta()
{
    return GetJointPosition(1) - GetJointPosition(0);
}

float BridgeLink::GetCurrentLength()
{
    return GetDelta().get_magnitude();
}

float BridgeLink::GetSlack()
{
    if (IsBroken)
        return 0.0f;
    const float slack = restLength - GetCurrentLength();
    // Half of the missing length: a rest length of 5 at a current length of 4.2 gives 0.4. A
    // stretched link has none.
    return slack > 0.0f ? slack * 0.5f : 0.0f;
}

QuarnEngine::Matrix4x4 BridgeLink::LinkMatrix()
{
    // Link space has x along the link from joint 0 and y across it, with axes of length 1, so
    // local coordinates are distances. For a link pointing along x, positive y points down.
    const Vector2 d = GetDelta().get_normalized();
    const Vector3 origin = GetJoint(0)->get_transform()->get_position();
    QuarnEngine::Matrix4x4 m{};
    m.SetColumn(0, QuarnEngine::Vector4{d.x, d.y, 0.0f, 0.0f});
    // direction x (0, 0, 1)
    m.SetColumn(1, QuarnEngine::Vector4{d.y, -d.x, 0.0f, 0.0f});
    m.SetColumn(2, QuarnEngine::Vector4{0.0f, 0.0f, 1.0f, 0.0f});
    m.SetColumn(3, QuarnEngine::Vector4{origin.x, origin.y, origin.z, 1.0f});
    return m;
}

QuarnEngine::Matrix4x4 BridgeLink::LinkMatrix2D()
{
    const Vector2 d = GetDelta().get_normalized();
    // The origin is in model units here, where LinkMatrix uses the joint's scene position with its
    // depth.
    const Vector2 origin = GetJointPosition(0);
    QuarnEngine::Matrix4x4 m{};
    m.SetColumn(0, QuarnEngine::Vector4{d.x, d.y, 0.0f, 0.0f});
    m.SetColumn(1, QuarnEngine::Vector4{d.y, -d.x, 0.0f, 0.0f});
    m.SetColumn(2, QuarnEngine::Vector4{0.0f, 0.0f, 1.0f, 0.0f});
    m.SetColumn(3, QuarnEngine::Vector4{origin.x, origin.y, 0.0f, 1.0f});
    return m;
}

Vector2 BridgeLink::ToLinkSpace(Vector2 point)
{
    // The inverse takes a model point into link space. For joints at (2, 1) and (6, 1), the point
    // (3, 3) becomes (1, -2).
    const Vector3 local = LinkMatrix2D().get_inverse().MultiplyPoint(Vector3{point.x, point.y, 0.0f});
    return Vector2{local.x, local.y};
}

bool BridgeLink::ContainsPoint(Vector2 point, float tolerance)
{
    const Vector2 local = ToLinkSpace(point);
    // A length of 4 and a tolerance of 0.2 accept x from -0.01 to just under 4.01, and y up to
    // 0.21 on either side.
    return local.x >= -0.01f && local.x < GetCurrentLength() + 0.01f && std::fabs(local.y) <= tolerance + 0.01f;
}

bool BridgeLink::PointsEqual(Vector2 a, Vector2 b)
{
    // Compares squares, so the limit amounts to a distance of 0.00001.
    return (a - b).get_sqrMagnitude() < kPointTolerance;
}

bool BridgeLink::CrossesLink(Vector2 start, Vector2 end)
{
    if (!GetJoint(0) || !GetJoint(1))
        return false;
    const Vector2 p1 = GridPosition(0);
    const Vector2 p2 = GridPosition(1);
    // The helper tests the ends of its first segment against its second, so it runs both ways
    // round: an end of the new segment lying on the middle of this link is found by the second
    // call.
    return CrossesAtSharedEnd(p1, p2, start, end) || CrossesAtSharedEnd(start, end, p1, p2);
}

bool BridgeLink::CrossesAtSharedEnd(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2)
{
    if (!HasController())
        return false;
    // u and v tell whether p1 and p2 coincide with an end of the other segment. When both do, the
    // segments cover each other in the same or the opposite direction.
    const bool u = PointsEqual(p1, q1) || PointsEqual(p1, q2);
    const bool v = PointsEqual(p2, q1) || PointsEqual(p2, q2);
    if (u && v)
        return true;
    const float angle = Vector2::Angle(p2 - p1, q2 - q1);
    // Folds the angle so that direction does not matter: 170 degrees counts as 10. Segments at the
    // limit or steeper are not reported.
    const float m = std::min(angle, 180.0f - angle);
    if (m >= controller->crossingAngleLimit)
        return false;
    const float distance = controller->crossingDistance;
    // A shared end lies at distance zero and would count as too close, so only ends that are not
    // shared are tested.
    return (!u && EndTooClose(p1, q1, q2, distance)) || (!v && EndTooClose(p2, q1, q2, distance));
}

bool BridgeLink::EndTooClose(Vector2 x, Vector2 s1, Vector2 s2, float crossingDistance)
{
    // x = s1 + s d + r (d.y, -d.x): s along the segment, r across it in units of its length.
    const Vector2 d = s2 - s1;
    const float dd = d.get_sqrMagnitude();
    if (dd <= 0.0f)
        return false;
    const Vector2 e = x - s1;
    // For a segment from (0, 0) to (4, 0) and x at (1, 0.5), dd is 16, s is 0.25 and r is -0.125,
    // which times the length 4 is a distance of 0.5. Points beyond either end do not count.
    const float s = (e.x * d.x + e.y * d.y) / dd;
    const float r = (e.x * d.y - e.y * d.x) / dd;
    if (s < 0.0f || s > 1.0f)
        return false;
    return std::fabs(r) * std::sqrt(dd) < crossingDistance;
}

bool BridgeLink::MatchesSegment(Ref<PackedSegment> segment)
{
    if (!GetJoint(0) || !GetJoint(1))
        return false;
    const Vector2 start = segment->GetStart();
    const Vector2 end = segment->GetEnd();
    // The ends may match in either order, since a segment drawn the other way is the same link.
    if (PointsEqual(start, GridPosition(0)) && PointsEqual(end, GridPosition(1)))
        return true;
    return PointsEqual(end, GridPosition(0)) && BridgeStructure::PointsCoincide(GridPosition(1), start);
}

Ref<PackedSegment> BridgeLink::ToSegment()
{
    if (!GetJoint(0) || !GetJoint(1))
    {
        QuarnEngine::Debug::LogError(LinkText("A link without both joints has no segment"),
                                     Ref<QuarnEngine::Object>(this));
        return nullptr;
    }
    // Grid positions keep the movement of a running simulation out of the segment.
    const Vector2 start = GridPosition(0);
    const Vector2 end = GridPosition(1);
    return ScriptRuntime::New<PackedSegment>(LinkTypes::ToKind(LinkType), Vector2Message::FromVector(start.x, start.y),
                                             Vector2Message::FromVector(end.x, end.y),
                                             SegmentModes::ToStored(SegmentModes::Of(IsDrivable)));
}

Vector2 BridgeLink::ComputeSpringForce()
{
    BridgeJoint* first = JointAt(0);
    BridgeJoint* second = JointAt(1);
    if (IsBroken || first == nullptr || second == nullptr)
        return Vector2{};
    // The joints' positions of this step: a dynamic joint's body stands where its transform was written.
    const Vector2 a = first->StepModelPosition();
    const Vector2 b = second->StepModelPosition();
    const Vector2 delta{b.x - a.x, b.y - a.y};
    // Stored before the length test, so a link of zero length also leaves this step's delta
    // behind.
    cachedDelta = delta;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (length == 0.0f)
    {
        if (LinkType != LinkType::Rope)
            QuarnEngine::Debug::LogError(LinkText("A link has zero length"), Ref<QuarnEngine::Object>(this));
        return Vector2{};
    }
    // Dividing by the length makes f a factor for delta: a force of 10 over delta (3, 4) gives f 2
    // and the vector (6, 8). A positive force pushes the joints apart, a negative one pulls them
    // together. The controller must exist, which JointForceOn checks.
    const float f = controller->Simulation().LinkForce(LinkType, restLength, length) / length;
    return Vector2{delta.x * f, delta.y * f};
}

Vector2 BridgeLink::GetJointForce(Ref<BridgeJoint> joint)
{
    return JointForceOn(joint.Get());
}

Vector2 BridgeLink::JointForceOn(const BridgeJoint* joint)
{
    if (!HasController())
        return Vector2{};
    // Null is ruled out first, because it would match an empty slot.
    const int32_t index = joint == nullptr ? -1 : joint == JointAt(0) ? 0 : joint == JointAt(1) ? 1 : -1;
    if (index < 0)
    {
        QuarnEngine::Debug::LogError(LinkText("A link was asked for its force on a joint that is not its own"),
                                     Ref<QuarnEngine::Object>(this));
        return Vector2{};
    }
    const int32_t step = CurrentStep();
    // The first request in a step computes the force and the rest reuse it, so both joints get the
    // same vector with opposite signs.
    if (forceStep < step || step == 0) // outside a simulation nothing is cached
    {
        cachedJointForce = ComputeSpringForce();
        forceStep = step;
    }
    return index == 1 ? cachedJointForce : Vector2{-cachedJointForce.x, -cachedJointForce.y};
}

int32_t BridgeLink::IndexOfJoint(Ref<BridgeJoint> joint)
{
    if (joint && joint.Get() == JointAt(0))
        return 0;
    if (joint && joint.Get() == JointAt(1))
        return 1;
    return -1;
}

void BridgeLink::ComputeStress()
{
    BridgeJoint* first = JointAt(0);
    // A zero limit means no stress, and also keeps the division below from dividing by zero.
    if (first == nullptr || maxForceSquared <= 0.0f)
    {
        stress = 0.0f;
        return;
    }
    const Vector2 force = JointForceOn(first);
    // Half the maximum force gives 0.25, not 0.5. Either joint would serve, as squaring drops the
    // sign.
    stress = (force.x * force.x + force.y * force.y) / maxForceSquared;
}

void BridgeLink::UpdateStress()
{
    if (!controller->simulating)
    {
        smoothedStress = 0.0f;
        return;
    }
    ComputeStress();
    const float w = controller->stressSmoothing;
    // A running mean in which the old value weighs w and the new one 1. With w 3, an old 0.4 and a
    // new 1.2 give 0.6; with w 0 the new stress is taken as it is. A short peak therefore need not
    // break the link.
    smoothedStress = (w * smoothedStress + stress) / (w + 1.0f);
}

int32_t BridgeLink::GetCost()
{
    if (!HasController() || !LinkTypes::IsBuildable(LinkType))
        return 0;
    const int32_t rounded =
        QuarnEngine::Mathf::RoundToInt(controller->GetPricePerLength(LinkType) * (restLength + 1.0f));
    // Integer division drops to a multiple of 50: a price of 100 per length and a rest length of
    // 2.3 give 330, which becomes 300.
    return rounded / 50 * 50;
}

void BridgeLink::SetLayer(bool isBroken)
{
    const char* name = nullptr;
    if (isBroken)
    {
        const int32_t detail = HasController() ? controller->detailLevel : 0;
        name = detail >= 0 && detail <= 2 ? LevelNames::kBrokenLinkLayers[detail] : nullptr;
    }
    else
        name = IsDrivable ? LevelNames::kDrivableLinkLayer : LevelNames::kStructuralLinkLayer;
    // A name the tag manager does not know gives the default layer, as an out-of-range detail level does.
    const int32_t layer = name != nullptr ? std::max(0, QuarnEngine::LayerMask::NameToLayer(LinkText(name))) : 0;
    get_gameObject()->set_layer(layer);
    // An existing fixture has its filter applied again, after the object has its new layer.
    if (collider && collider->get_hasFixture())
        collider->ApplyLayerFilter();
}

bool BridgeLink::IsActive()
{
    return HasController() && alive;
}

// Hands out a plain pointer without taking a reference, for the code that runs in every step. The
// index must be 0 or 1, and the result is null for an empty slot.
BridgeJoint* BridgeLink::JointAt(int32_t index)
{
    return joints->Data()[index].Get();
}
} // namespace Brenvik
