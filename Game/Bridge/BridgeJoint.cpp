/*
 * Turns a joint's attached links into a mass, and in a step into a force and a velocity for its
 * body. AttachLink and DetachLink move half a link's weight in and out of linkMass, and UpdateMass
 * hands the sum to the body. FixedStep calls ComputeStep, which asks the live links for their
 * force and the other joint's velocity, then writes the result together with what AddImpulse has
 * gathered. Positions and velocities are kept in model units and converted where they meet the
 * transform or the body.
 */
#include "Game/Bridge/BridgeJoint.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
using Attachments = System::Collections::Generic::List<JointAttachment>;
using Links = System::Collections::Generic::List<BridgeLink>;
using QuarnEngine::Object;

void BridgeJoint::Ctor()
{
    attachments = ScriptRuntime::New<Attachments>();
    pendingVelocity = Vector2{};
    BridgeElement::Ctor();
}

void BridgeJoint::Start()
{
    if (anchored)
        Initialize();
}

void BridgeJoint::Initialize()
{
    // A repeat call must stop here, because the code below empties attachments and registers the
    // joint again.
    if (initialised)
        return;
    ElementInitialize();
    if (!collider)
        collider = get_gameObject()->GetComponent<FarseerCollider>();
    position = ModelPosition(Ref<QuarnEngine::Component>(this));
    ownMass = HasController() ? controller->jointMass : 0.0f;
    attachments->Clear();
    pendingVelocity = Vector2{};
    if (HasController())
        controller->Structure().RegisterJoint(Ref<BridgeJoint>(this));
    if (preview)
        SetDynamic(false);
    UpdateMass();
}

void BridgeJoint::Deinitialize()
{
    // Unregistering goes through the controller, so it has to come before the pointer is cleared.
    if (HasController())
        controller->Structure().UnregisterJoint(Ref<BridgeJoint>(this));
    controller = nullptr;
    pendingVelocity = Vector2{};
    linkMass = 0.0f;
    mass = 0.0f;
    BridgeElement::ElementDeinitialize();
}

bool BridgeJoint::IsRegistered()
{
    return HasController() && initialised;
}

void BridgeJoint::SetLinkMass(float value)
{
    linkMass = value;
    UpdateMass();
}

void BridgeJoint::UpdateMass()
{
    const float total = linkMass + ownMass;
    // mass keeps the sum, held at zero or above, while the body gets 1 when the sum is not
    // positive. With linkMass 3 and ownMass 0.5 both get 3.5; with both at 0, mass is 0 and the
    // body gets 1.
    mass = total > 0.0f ? total : 0.0f;
    if (IsDynamic())
        body->set_mass(total > 0.0f ? total : 1.0f);
}

void BridgeJoint::AttachLink(Ref<BridgeLink> link, int32_t endIndex)
{
    Ref<JointAttachment> record = ScriptRuntime::New<JointAttachment>();
    record->link = link;
    record->endIndex = endIndex;
    attachments->Add(record);
    // A link of weight 4 adds 2 here and 2 at its other joint. DetachLink subtracts half of
    // get_Weight again, so the weight must be set before attaching and be the same on leaving, or
    // linkMass drifts.
    linkMass += link->get_Weight() * 0.5f;
    UpdateMass();
}

void BridgeJoint::DetachLink(Ref<BridgeLink> link)
{
    int32_t found = -1;
    for (int32_t i = 0; i < attachments->Count() && found < 0; ++i)
        if (Object::op_Equality((*attachments)[i]->link, link))
            found = i;
    if (found < 0)
    {
        QuarnEngine::Debug::LogWarning(
            System::String::FromUtf8("A joint was asked to let go of a link it does not hold"),
            Ref<QuarnEngine::Object>(this));
        return;
    }
    // The record goes before the count is tested below, so a joint that loses its last link sees
    // zero.
    attachments->RemoveAt(found);
    linkMass -= link->get_Weight() * 0.5f;
    UpdateMass();
    // A joint exists only for its links, unless the level placed it. A link the engine destroys (with
    // its scene, say) leaves the joint to the engine as well: returning a joint the engine may be
    // tearing down to its pool would re-parent an object that is going.
    if (attachments->Count() == 0 && !anchored && !link->IsGoingWithItsObject())
        DestroyElement(true);
}

// Builds a new list on each call, so a caller can detach links while walking it. Records whose
// link is gone are skipped, so it may be shorter than get_AttachmentCount.
Ref<Links> BridgeJoint::GetLinks()
{
    Ref<Links> links = ScriptRuntime::New<Links>(attachments->Count());
    for (int32_t i = 0; i < attachments->Count(); ++i)
        if ((*attachments)[i]->link)
            links->Add((*attachments)[i]->link);
    return links;
}

int32_t BridgeJoint::get_AttachmentCount()
{
    return attachments->Count();
}

Vector2 BridgeJoint::ModelPosition(Ref<QuarnEngine::Component> component)
{
    const QuarnEngine::Vector3 p = component->get_transform()->get_position();
    return ModelUnits::ToModel(Vector2{p.x, p.y});
}

Vector2 BridgeJoint::CurrentModelPosition()
{
    if (IsDynamic() && body->get_hasBody())
        return ModelUnits::ToModel(body->get_position());
    return ModelPosition(Ref<QuarnEngine::Component>(this));
}

Vector2 BridgeJoint::StepModelPosition()
{
    // Step 0 stands for no simulation and is not treated as cached. In step 7 the first caller
    // reads the position and stores 7, later callers in that step get the stored vector, and step
    // 8 reads again.
    const int32_t step = SimulationStepper::DoesInstanceExist() ? SimulationStepper::instance->get_stepCount() : 0;
    if (step == 0 || step != m_StepPositionStep)
    {
        m_StepPosition = CurrentModelPosition();
        m_StepPositionStep = step;
    }
    return m_StepPosition;
}

void BridgeJoint::SetPosition(Vector2 p)
{
    position = p;
    get_transform()->set_position(ModelUnits::ToScenePoint(p));
}

void BridgeJoint::RestartAsPreview(Vector2 point)
{
    attachments->Clear();
    linkMass = 0.0f;
    pendingVelocity = Vector2{};
    Ref<QuarnEngine::Transform> transform = get_transform();
    transform->set_position(ModelUnits::ToScenePoint(point));
    transform->set_rotation(QuarnEngine::Quaternion::get_identity());
    if (body)
        body->RestartAtTransform();
    position = ModelPosition(Ref<QuarnEngine::Component>(this));
    ownMass = HasController() ? controller->jointMass : 0.0f;
    UpdateMass();
}

Vector2 BridgeJoint::GetVelocity()
{
    // An anchored or kinematic joint counts as standing still, so links damp their other joint
    // towards zero velocity.
    if (anchored || !IsDynamic())
        return Vector2{};
    return ModelUnits::ToModel(body->get_velocity());
}

void BridgeJoint::SetVelocity(Vector2 v)
{
    if (!anchored && IsDynamic() && body->get_hasBody())
        body->set_velocity(ModelUnits::ToScene(v));
}

void BridgeJoint::AddForceWorld(Vector2 force)
{
    if (IsDynamic() && body->get_hasBody())
        body->AddForce(force);
}

void BridgeJoint::AddForceModel(Vector2 force)
{
    if (IsDynamic() && body->get_hasBody())
        body->AddForce(ModelUnits::ToScene(force));
}

void BridgeJoint::AddImpulse(QuarnEngine::Vector3 impulse)
{
    // Impulse over mass is a change of velocity: 6 on a mass of 3 gives 2 before conversion.
    // Impulses add up until FixedStep uses them; zero mass is left out because of the division.
    if (IsDynamic() && mass > 0.0f)
        pendingVelocity = pendingVelocity + ModelUnits::ToModel(Vector2{impulse.x / mass, impulse.y / mass});
}

Vector2 BridgeJoint::ComputeStep(ScriptRuntime::Out<Vector2> velocity)
{
    if (anchored)
    {
        velocity = Vector2{};
        return Vector2{};
    }
    // Plain float arithmetic and raw pointers: this runs for every joint in every step.
    const Vector2 v = GetVelocity();
    // The share of the relative velocity along a link that survives one step. Damping 5 with a
    // step of 0.02 gives exp(-0.1), about 0.905. The controller is needed from here on, which
    // FixedStep checks beforehand.
    const float k = std::exp(-controller->jointDamping * SimulationStepper::GetFixedDeltaTime());
    float sumX = 0.0f, sumY = 0.0f, forceX = 0.0f, forceY = 0.0f;
    int32_t n = 0;
    const int32_t count = attachments->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        JointAttachment& record = *(*attachments)[i];
        BridgeLink* link = record.link.Get();
        if (link == nullptr || !link->alive || link->IsBroken) // alive: cleared before a link goes
            continue;
        const Vector2 u = link->JointForceOn(this);
        // A slack rope neither pulls nor damps.
        if (link->LinkType == LinkType::Rope && u.x == 0.0f && u.y == 0.0f)
            continue;
        BridgeJoint* other = link->JointAt(1 - record.endIndex);
        const Vector2 w = other != nullptr ? other->GetVelocity() : Vector2{};
        const float rx = v.x - w.x, ry = v.y - w.y;
        const Vector2 d = link->get_StepDelta();
        const float dd = d.x * d.x + d.y * d.y;
        // Projects the relative velocity r onto the link. With r (3, 4) and d (2, 0), dd is 4, t
        // is 1.5 and p is (3, 0), which leaves (0, 4) across the link. A link without length gives
        // t 0, so nothing is damped.
        const float t = dd > 0.0f ? (rx * d.x + ry * d.y) / dd : 0.0f;
        // Since w + r equals v, the terms below come down to p * (k - 1): motion along the link
        // shrinks and motion across it stays. With p.x 3 and k 0.9 the x term is -0.3.
        const float px = d.x * t, py = d.y * t;
        // (w + p k + q) - v with q = r - p
        sumX += w.x + px * k + (rx - px) - v.x;
        sumY += w.y + py * k + (ry - py) - v.y;
        ++n;
        forceX += u.x;
        forceY += u.y;
    }
    if (IsDynamic())
    {
        const Vector2 bodyVelocity = body->get_velocity();
        float sx = ModelUnits::ToModel(bodyVelocity.x), sy = ModelUnits::ToModel(bodyVelocity.y);
        const float speed = std::sqrt(sx * sx + sy * sy);
        // The cap bounds the drag force, not the body's velocity. A velocity of (6, 8) has speed
        // 10; with jointMaxStep 5 it counts as (3, 4), keeping its direction.
        if (speed > controller->jointMaxStep)
        {
            sx *= controller->jointMaxStep / speed;
            sy *= controller->jointMaxStep / speed;
        }
        forceX -= sx * mass * controller->jointForceScale;
        forceY -= sy * mass * controller->jointForceScale;
    }
    forceY -= controller->gravity / controller->gravityDivisor * mass;
    // Forces are summed but velocity changes are averaged: two links asking for -0.3 and -0.1
    // change the velocity by -0.2. With no live link it stays v.
    if (n > 0)
    {
        sumX /= static_cast<float>(n);
        sumY /= static_cast<float>(n);
    }
    velocity = Vector2{v.x + sumX, v.y + sumY};
    return Vector2{forceX, forceY};
}

void BridgeJoint::FixedStep()
{
    if (!IsDynamic() || !HasController())
        return;
    Vector2 next{};
    const Vector2 force = ComputeStep(ScriptRuntime::Out(next));
    AddForceModel(force);
    // The gathered impulses go on top of the damped velocity, so they are not damped in the step
    // that applies them. Clearing them afterwards makes them count once.
    SetVelocity(next + pendingVelocity);
    pendingVelocity = Vector2{};
}

int32_t BridgeJoint::GetCost()
{
    if (anchored || !HasController())
        return 0;
    return controller->jointPrice;
}

void BridgeJoint::RemoveOutwardComponent(Vector2& v, Vector2 direction)
{
    const Vector2 n = direction.get_normalized();
    // Only motion along the direction is removed: with direction (2, 0), a v of (3, 4) becomes (0,
    // 4), while (-3, 4) has a negative d and stays as it is.
    const float d = n.x * v.x + n.y * v.y;
    if (d > 0.0f)
        v = v - n * d;
}

void BridgeJoint::FlattenLocalPosition()
{
    const QuarnEngine::Vector3 local = get_transform()->get_localPosition();
    get_transform()->set_localPosition(QuarnEngine::Vector3{local.x, local.y, 0.0f});
}
} // namespace Brenvik
