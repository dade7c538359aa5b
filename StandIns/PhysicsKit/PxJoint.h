#pragma once
// Kit joints: a fixed joint between two actors of one scene (or an actor and the world), over a
// Bullet fixed constraint with force feedback. Its constraint carries the force the last step needed
// to hold it and breaks when that exceeds the break force or torque: the constraint stops acting and
// the scene's next fetch reports it through `onConstraintBreak`. Main thread, like the scene.
#include "StandIns/PhysicsKit/PxScene.h"

class btJointFeedback;
class btTypedConstraint;

namespace physx
{
class PxJoint;
PxJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                            PxRigidActor* actor1, const PxTransform& localFrame1);

class PxConstraint
{
public:
    // The linear force and the torque of the last step that held the joint ((0, 0, 0) before one).
    void getForce(PxVec3& linear, PxVec3& angular) const;
    void setBreakForce(PxReal linear, PxReal angular);
    void getBreakForce(PxReal& linear, PxReal& angular) const;
    bool isBroken() const { return m_Broken; }
    PxJoint* getExternalReference() const { return m_Joint; }

    // Kit internals: the scene's check after a step; true when the joint broke in it.
    bool CheckBreak(PxReal stepTime);
    btTypedConstraint* getBulletConstraint() const { return m_Constraint; }
    PxScene* getScene() const { return m_Scene; }
    bool involves(const PxRigidActor& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }

private:
    friend class PxJoint;
    friend class PxScene;
    friend PxJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor*, const PxTransform&, PxRigidActor*,
                                       const PxTransform&);
    PxJoint* m_Joint = nullptr;
    PxRigidActor* m_Actors[2] = {nullptr, nullptr};
    btTypedConstraint* m_Constraint = nullptr;
    btJointFeedback* m_Feedback = nullptr;
    PxScene* m_Scene = nullptr; // set while the constraint is in the scene's world
    PxReal m_BreakForce = 3.4e38f;
    PxReal m_BreakTorque = 3.4e38f;
    bool m_Broken = false;
};

class PxJoint
{
public:
    // Leaves the scene's world first.
    void release();
    PxConstraint* getConstraint() const { return const_cast<PxConstraint*>(&m_ConstraintPart); }
    void setBreakForce(PxReal force, PxReal torque) { m_ConstraintPart.setBreakForce(force, torque); }
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const;
    void* userData = nullptr;

private:
    friend PxJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor*, const PxTransform&, PxRigidActor*,
                                       const PxTransform&);
    explicit PxJoint(PxPhysics& physics) : m_Physics(physics) {}
    ~PxJoint();
    PxPhysics& m_Physics;
    PxConstraint m_ConstraintPart;
};

// Holds the two actors at their current relative pose (the frames in each actor's space); a null
// actor is the world. Null, after a message, unless the actors are in one scene and not both null.
PxJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                            PxRigidActor* actor1, const PxTransform& localFrame1);
} // namespace physx
