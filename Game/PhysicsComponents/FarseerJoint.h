#pragma once
// FarseerJoint: the base of the joint components. Each connects the rigid body of its own object (body)
// to connectedBody with one joint of the game's physics world. FarseerWorld decides when the joint
// exists: it calls CreateJoint when the component registers while a world exists and for every new world,
// and ClearJoint when the world goes or the component leaves. Anchors are given in the component's
// transform space and kept, from the first creation after each ClearJoint, in each body's frame (unit
// scale) with x divided by that side's mirror sign, so a mirrored object mirrors its joint. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class FarseerRigidbody;

class FarseerJoint : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FarseerJoint, QuarnEngine::MonoBehaviour)

public:
    // Finds body on the own object when unset, then lists the component with the world owner.
    void Register();
    // Takes the component off the world owner's list, when one exists.
    void Unregister();
    void OnEnable() { Register(); }
    void OnDisable() { Unregister(); }

    // The layer's joint, or null.
    virtual Ref<GamePhysics::Joint> get_Joint() = 0;
    // Builds the kind's joint for bodies that exist; a missing connectedBody raises NullReferenceException,
    // a body that cannot be made logs one error and gives null.
    virtual Ref<GamePhysics::Joint> CreateJoint() = 0;
    // Forgets the cached anchors (each kind also forgets its joint).
    virtual void ClearJoint() { anchorsCached = false; }

    bool IsCreated() { return static_cast<bool>(get_Joint()); }
    // The joint's break threshold (the largest float when never set); no joint: NullReferenceException.
    float get_BreakForce();
    void set_BreakForce(float value);
    // The reaction for the inverse of the simulation's fixed step; no joint: NullReferenceException.
    Vector2 GetReactionForce();
    float GetReactionTorque();

    bool anchorsCached = false;
    Vector2 localAnchorA{};
    Vector2 localAnchorB{};
    Ref<FarseerRigidbody> connectedBody;
    Ref<FarseerRigidbody> body;

protected:
    // The bodies and anchors in each body's frame (mirrored back), cached at the first call; false after one
    // logged error when a body cannot be made.
    struct JointBodies
    {
        Ref<GamePhysics::Body> a;
        Ref<GamePhysics::Body> b;
        Vector2 anchorA;
        Vector2 anchorB;
    };
    SCRIPT_HIDDEN bool PrepareBodies(Vector2 anchor, Vector2 connectedAnchor, JointBodies& bodies);
    // The component's and the connected body's mirror signs.
    float OwnMirrorSign();
    float ConnectedMirrorSign();
    // The joint's relative angle held across creations: captured at the first, then given to each later
    // one (mirrored with the object). Call after the joint is made, before it enters the world.
    SCRIPT_HIDDEN static void HoldReferenceAngle(GamePhysics::AngularJoint& joint, bool& stored, float& angle, float mirrorSign);
    static Vector2 Mirrored(Vector2 v, float mirrorSign) { return Vector2{v.x * mirrorSign, v.y}; }
    static Vector2 Rotated(Vector2 v, float radians);
};
} // namespace Brenvik
