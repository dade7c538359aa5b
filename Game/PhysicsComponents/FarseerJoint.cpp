/*
 * Gives the joint components their shared work: listing themselves with the world owner, turning
 * anchors into body frames and reading the joint's forces. A kind's CreateJoint calls
 * PrepareBodies first, which caches the anchors and makes sure that both bodies exist, then builds
 * its joint from the result. Anchors and reference angles are stored with the mirror sign divided
 * out and multiplied by the current sign at each creation, so one stored value serves both
 * orientations.
 */
#include "Game/PhysicsComponents/FarseerJoint.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/PhysicsComponents/SimulationClock.h"
#include "Game/PhysicsComponents/TransformMirror.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
void FarseerJoint::Register()
{
    if (!body)
        body = get_gameObject()->GetComponent<FarseerRigidbody>();
    FarseerWorld::get_Instance()->AddJoint(Ref<FarseerJoint>(this));
}

void FarseerJoint::Unregister()
{
    if (FarseerWorld::DoesInstanceExist())
        FarseerWorld::get_Instance()->RemoveJoint(Ref<FarseerJoint>(this));
}

namespace
{
GamePhysics::Joint& RequireJoint(Ref<GamePhysics::Joint> joint)
{
    if (!joint)
        ScriptRuntime::ThrowNullReference();
    return *joint;
}

// Reactions are asked for with steps per second, not the step length: a step of 0.02 gives 50.
float InverseFixedStep()
{
    return 1.0f / SimulationClock::StepLength(SimulationClock::Instance());
}
} // namespace

float FarseerJoint::get_BreakForce()
{
    return RequireJoint(get_Joint()).get_BreakForce();
}

void FarseerJoint::set_BreakForce(float value)
{
    RequireJoint(get_Joint()).set_BreakForce(value);
}

Vector2 FarseerJoint::GetReactionForce()
{
    GamePhysics::Joint& joint = RequireJoint(get_Joint());
    return joint.GetReactionForce(InverseFixedStep());
}

float FarseerJoint::GetReactionTorque()
{
    GamePhysics::Joint& joint = RequireJoint(get_Joint());
    return joint.GetReactionTorque(InverseFixedStep());
}

float FarseerJoint::OwnMirrorSign()
{
    return TransformMirror::SignOf(get_transform());
}

float FarseerJoint::ConnectedMirrorSign()
{
    return TransformMirror::SignOf(connectedBody->get_transform());
}

bool FarseerJoint::PrepareBodies(Vector2 anchor, Vector2 connectedAnchor, JointBodies& bodies)
{
    if (!connectedBody)
        ScriptRuntime::ThrowNullReference();
    if (!body)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("A joint has no rigid body on its object."),
                                     Ref<QuarnEngine::Object>(this));
        return false;
    }
    const float own = OwnMirrorSign();
    const float connected = ConnectedMirrorSign();
    Ref<QuarnEngine::Transform> transform = get_transform();
    // Both anchors start from this object's transform, the connected one too. WorldToBodyFrame
    // reads transforms, not bodies, so this can run before EnsureBody. Later creations reuse the
    // result even if the objects have moved apart since.
    if (!anchorsCached)
    {
        anchorsCached = true;
        const Vector2 a = body->WorldToBodyFrame(transform->TransformPoint({anchor.x, anchor.y, 0.0f}));
        const Vector2 b =
            connectedBody->WorldToBodyFrame(transform->TransformPoint({connectedAnchor.x, connectedAnchor.y, 0.0f}));
        // With a sign of -1, an x of 2 is stored as -2. Mirrored below turns it back into 2, or
        // leaves -2 once the object is no longer mirrored.
        localAnchorA = Vector2{a.x / own, a.y};
        localAnchorB = Vector2{b.x / connected, b.y};
    }
    // EnsureBody can return without having made a body, so the bodies are checked again below.
    body->EnsureBody();
    connectedBody->EnsureBody();
    bodies.a = body->get_body();
    bodies.b = connectedBody->get_body();
    if (!bodies.a || !bodies.b)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("A joint's rigid body has no body in the physics world."),
                                     Ref<QuarnEngine::Object>(this));
        return false;
    }
    bodies.anchorA = Mirrored(localAnchorA, own);
    bodies.anchorB = Mirrored(localAnchorB, connected);
    return true;
}

// An angle of 0.5 captured under a sign of -1 is stored as -0.5. A later creation under a sign of
// 1 gets -0.5, and one under -1 gets 0.5 again.
void FarseerJoint::HoldReferenceAngle(GamePhysics::AngularJoint& joint, bool& stored, float& angle, float mirrorSign)
{
    if (stored)
    {
        joint.set_ReferenceAngle(mirrorSign * angle);
        return;
    }
    stored = true;
    angle = joint.get_ReferenceAngle() / mirrorSign;
    // Given now, so that the joint keeps this angle even if the bodies turn before it enters the world.
    joint.set_ReferenceAngle(mirrorSign * angle);
}

Vector2 FarseerJoint::Rotated(Vector2 v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector2{c * v.x - s * v.y, s * v.x + c * v.y};
}
} // namespace Brenvik
