// Vehicles on drivable links: each step the link pushes sunken vehicle bodies back out, holds them up,
// damps them along its normal and passes the reaction to its joints; the solved impulses of the link
// body's contacts are spread onto the joints too. Model units across and along the link, scene units for
// body positions, velocities and forces.
#include "Game/Bridge/BridgeLink.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/Simulation/BridgeContact.h"
#include "Game/Bridge/Simulation/SimulatedObject.h"
#include "Game/BridgeData/VehicleSurfaceSettings.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
namespace BridgeLinkVehiclesDetail
{
// A push-out leaves the body this far (model units) inside the kept distance, so it is not pushed again
// at once by rounding.
constexpr float kPushOutMargin = 0.01f;

float SignOf(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

// A scene point in the link frame, in model units: x along the link from joint 0, y across it.
Vector2 InLinkFrame(const QuarnEngine::Matrix4x4& inverse, Vector2 scenePoint)
{
    const QuarnEngine::Vector3 local = inverse.MultiplyPoint3x4(QuarnEngine::Vector3{scenePoint.x, scenePoint.y, 0});
    return ModelUnits::ToModel(Vector2{local.x, local.y});
}

// Moves the body across the link by distance (model units) and takes away its speed along the normal
// relative to the link.
void PushAcross(FarseerRigidbody& body, Vector2 unitNormal, float distance, Vector2 linkVelocity)
{
    body.set_position(body.get_position() + unitNormal * ModelUnits::ToScene(distance));
    Vector2 relative = ModelUnits::ToModel(body.get_velocity()) - linkVelocity;
    relative = relative - unitNormal * Vector2::Dot(relative, unitNormal);
    body.set_velocity(ModelUnits::ToScene(relative + linkVelocity));
}

// How far to push a body at across distance g whose reference point lies at gReference, 0 for none.
float PushOutDistance(float g, float gReference, float radius, float fraction)
{
    if (SignOf(g) != SignOf(gReference))
        return SignOf(gReference) * radius - g; // passed through: back to the reference side, one radius off
    const float kept = (1.0f - fraction) * radius;
    if (std::fabs(g) >= kept)
        return 0.0f;
    return SignOf(g) * (kept - std::fabs(g) + kPushOutMargin);
}
} // namespace BridgeLinkVehiclesDetail
using namespace BridgeLinkVehiclesDetail;
using QuarnEngine::Object;
using ResolvedHandler = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>,
                                       GamePhysics::ContactImpulse>;

void BridgeLink::CarryVehicles()
{
    // Most links of a long bridge have no vehicle over them: passing over those costs no frame, no inverse
    // and no script call a contact. With every contact beyond the link's ends the full test below changes
    // nothing, so leaving it out changes nothing.
    if (HasController() && controller->Simulation().GetContactBroadPhase().Covers(*controller->simulatedObjects))
    {
        BridgeJoint* first = JointAt(0);
        BridgeJoint* second = JointAt(1);
        if (first != nullptr && second != nullptr &&
            !controller->Simulation().GetContactBroadPhase().MayLieAlong(ModelUnits::ToScene(first->StepModelPosition()),
                                                            ModelUnits::ToScene(second->StepModelPosition())))
            return;
    }
    const QuarnEngine::Matrix4x4 frame = LinkMatrix();
    const QuarnEngine::Vector4 normalColumn = frame.GetColumn(1);
    const Vector2 unitNormal = Vector2{normalColumn.x, normalColumn.y}.get_normalized();
    SupportVehicles(frame, frame.get_inverse(), unitNormal, LinkVelocity(), GetDelta().get_sqrMagnitude());
}

void BridgeLink::SupportVehicles(QuarnEngine::Matrix4x4 linkMatrix, QuarnEngine::Matrix4x4 inverseLinkMatrix,
                                 Vector2 unitNormal, Vector2 linkVelocity, float squaredLength)
{
    if (!HasController() || squaredLength <= 0.0f || JointAt(0) == nullptr || JointAt(1) == nullptr)
        return;
    const QuarnEngine::Vector4 normalColumn = linkMatrix.GetColumn(1);
    const Vector2 supportDirection{normalColumn.x, normalColumn.y};
    const float damping = surfaceSettings ? surfaceSettings->normalDamping : 0.0f;
    Ref<System::Collections::Generic::List<SimulatedObject>> objects = controller->simulatedObjects;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        Ref<BridgeContact> vehicle = ScriptRuntime::As<BridgeContact>((*objects)[i].Get());
        if (!vehicle)
            continue;
        Ref<FarseerRigidbody> body = vehicle->GetBody();
        if (!body || !body->get_hasBody())
            continue;
        Vector2 local = InLinkFrame(inverseLinkMatrix, body->get_position());
        const float a = local.x;
        if (a < 0.0f || a * a > squaredLength)
            continue;
        if (controller->pushOutEnabled)
        {
            const QuarnEngine::Vector3 reference = vehicle->GetReferencePoint();
            const float gReference = InLinkFrame(inverseLinkMatrix, Vector2{reference.x, reference.y}).y;
            const float push =
                PushOutDistance(local.y, gReference, vehicle->contactRadius, controller->pushOutFraction);
            if (push != 0.0f)
            {
                PushAcross(*body, unitNormal, push, linkVelocity);
                local = InLinkFrame(inverseLinkMatrix, body->get_position());
            }
        }
        const float g = local.y;
        const float support = vehicle->SupportForce(std::fabs(g));
        if (support > 0.0f)
            vehicle->onBridge = true;
        if (support <= 0.0f)
            continue;
        const float side = SignOf(g);
        const Vector2 relative = ModelUnits::ToModel(body->get_velocity()) - linkVelocity;
        const Vector2 dampingForce = unitNormal * (ModelUnits::ToScene(Vector2::Dot(relative, unitNormal)) * -damping);
        const Vector2 supportForce = supportDirection * ModelUnits::ToScene(support * side);
        const Vector2 force = (supportForce + dampingForce) * vehicle->forceScale;
        vehicle->surfaceNormal = unitNormal * side;
        vehicle->timeCounter = 0.0f;
        body->AddForce(force);
        vehicle->lastSupportForce = force.get_magnitude();
        // The reaction goes by the square of the vehicle's place along the link.
        const Vector2 reaction = supportForce * (-vehicle->forceScale / controller->gravityDivisor);
        const float farShare = a * a / squaredLength;
        JointAt(1)->AddForceWorld(reaction * farShare);
        JointAt(0)->AddForceWorld(reaction * (1.0f - farShare));
    }
}

Vector2 BridgeLink::LinkVelocity()
{
    Vector2 sum{};
    for (int32_t i = 0; i < 2; ++i)
        if (BridgeJoint* joint = JointAt(i))
            sum = sum + joint->GetVelocity();
    return sum * 0.5f;
}

Vector2 BridgeLink::ImpactImpulse(Vector2 normal, float normalImpulse, float normalMass, float impactFactor)
{
    if (normalMass <= 0.0f || impactFactor <= 0.0f)
        return Vector2{};
    const float velocityChange = std::max(normalImpulse / normalMass, 0.0f);
    return normal * (std::pow(velocityChange, 1.0f / impactFactor) * normalMass);
}

void BridgeLink::OnCollisionResolved(Ref<GamePhysics::Fixture> ownFixture, Ref<GamePhysics::Fixture>,
                                     Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulses)
{
    if (!HasController() || IsBroken || JointAt(0) == nullptr || JointAt(1) == nullptr || !body ||
        !contact)
        return;
    const Vector2 delta = GetDelta();
    const float squaredLength = delta.get_sqrMagnitude();
    if (squaredLength <= 0.0f)
        return;
    const Vector2 direction = delta.get_normalized();
    const Vector2 normal{impulses.normalX, impulses.normalY};
    // The solver's normal points from the first fixture to the second: the link's own share is the other way.
    const float ownSign = contact->get_FixtureA().Get() == ownFixture.Get() ? -1.0f : 1.0f;
    const float normalImpulses[2] = {impulses.normalImpulse0, impulses.normalImpulse1};
    const float normalMasses[2] = {impulses.normalMass0, impulses.normalMass1};
    Vector2 toJoint0{};
    Vector2 toJoint1{};
    for (int32_t i = 0; i < std::min(impulses.count, 2); ++i)
    {
        const Vector2 impulse =
            ImpactImpulse(normal, normalImpulses[i], normalMasses[i], controller->impactFactor) * ownSign;
        const Vector2 point = contact->GetWorldPoint(i);
        const float a = ModelUnits::ToModel(body->WorldToBodyFrame(QuarnEngine::Vector3{point.x, point.y, 0.0f}).x);
        if (a < 0.0f || a * a > squaredLength)
            continue;
        const Vector2 along = direction * Vector2::Dot(impulse, direction);
        const Vector2 across = impulse - along;
        const float farShare = a * a / squaredLength;
        toJoint1 = toJoint1 + across * farShare + along * 0.5f;
        toJoint0 = toJoint0 + across * (1.0f - farShare) + along * 0.5f;
    }
    const float divisor = controller->gravityDivisor;
    JointAt(0)->AddImpulse(QuarnEngine::Vector3{toJoint0.x / divisor, toJoint0.y / divisor, 0.0f});
    JointAt(1)->AddImpulse(QuarnEngine::Vector3{toJoint1.x / divisor, toJoint1.y / divisor, 0.0f});
}

void BridgeLink::SubscribeCollisionResolved(bool subscribe)
{
    if (!body)
        return;
    if (subscribe && !m_OnCollisionResolved)
    {
        m_OnCollisionResolved = ResolvedHandler::Bind<&BridgeLink::OnCollisionResolved>(this);
        Ostrevan::AtomicCallbackList::Subscribe(body->CollisionResolved, m_OnCollisionResolved);
    }
    else if (!subscribe && m_OnCollisionResolved)
    {
        Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionResolved, m_OnCollisionResolved);
        m_OnCollisionResolved = nullptr;
    }
}
} // namespace Brenvik
