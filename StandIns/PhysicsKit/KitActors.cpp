// The kit's actors over Bullet's rigid bodies: static and dynamic actors, their poses, shapes and
// compound, mass, damping, velocities, forces, kinematic targets, solver counts and sleep.
#include "StandIns/PhysicsKit/PxPhysics.h"
#include "StandIns/PhysicsKit/PxScene.h"
#include "StandIns/PhysicsKit/KitBullet.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <new>

namespace physx
{
using namespace KitBullet;

// Bullet keeps a body's origin at its centre of mass, while callers speak of the actor's pose. The
// rule throughout is body transform = actor pose * mass frame, and code that touches the body's
// transform or its child shapes has to convert between the two.
PxRigidActor::PxRigidActor(PxPhysics& physics, PxActorType::Enum type, const PxTransform& pose)
    : m_Physics(physics), m_Type(type)
{
    // The compound is made first because the body is built around it. It starts empty and
    // RebuildCompound fills it, so attaching shapes never swaps the body's collision shape.
    m_Compound = MakeBullet<btCompoundShape>();
    const bool dynamic = type == PxActorType::eRIGID_DYNAMIC;
    // Bullet treats zero mass as immovable, which is what makes an actor static. The null argument
    // means no motion state, so the start pose has to be given through m_startWorldTransform.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? 1.0f : 0.0f, nullptr, m_Compound,
                                                  dynamic ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBullet(pose);
    m_Body = MakeBullet<btRigidBody>(info);
    // The user pointer leads from a Bullet body back to its actor.
    m_Body->setUserPointer(this);
    // Bullet would otherwise put a resting body to sleep by itself; with this state only
    // putToSleep does.
    if (dynamic)
        m_Body->setActivationState(DISABLE_DEACTIVATION);
}

PxRigidActor::~PxRigidActor()
{
    // The body goes first because it still points at the compound.
    delete m_Body;
    delete m_Compound;
}

// Refused during a simulation step, in which case the actor stays fully usable. Otherwise it is
// undone from the outside in: scene, shapes, then the object and its memory.
void PxRigidActor::release()
{
    if (m_Scene != nullptr && m_Scene->isSimulating())
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxRigidActor::release: its scene is being simulated.");
        return;
    }
    // The scene has to let go before the destructor deletes m_Body, or its world would be left
    // with a dangling body.
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    for (PxU32 i = 0; i < m_ShapeCount; ++i)
    {
        // The back pointer is cleared first because the shape may outlive this actor if someone
        // else holds a reference. The release gives back the reference attachShape took.
        m_Shapes[i]->m_Actor = nullptr;
        m_Shapes[i]->release();
    }
    m_ShapeCount = 0;
    // The reference is copied out because m_Physics is gone once the destructor has run, and the
    // memory must be returned through the physics object, not with delete.
    PxPhysics& physics = m_Physics;
    this->~PxRigidActor();
    physics.deallocate(this);
}

PxTransform PxRigidActor::getGlobalPose() const
{
    // Undoes the mass frame. With a frame offset of (0, 1, 0), an unrotated actor at (5, 0, 0) has
    // its body at (5, 1, 0), and this gives (5, 0, 0) again.
    return FromBullet(m_Body->getWorldTransform()) * getMassFrame().getInverse();
}

void PxRigidActor::setGlobalPose(const PxTransform& pose)
{
    m_Body->setWorldTransform(ToBullet(pose * getMassFrame()));
    // Bullet keeps a second transform for interpolation; setting both leaves no older pose behind
    // to blend from.
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    if (m_Scene != nullptr)
        m_Scene->MarkQueryBoundsStale();
}

PxTransform PxRigidActor::getMassFrame() const
{
    // The downcast relies on the type tag alone, so an actor tagged eRIGID_DYNAMIC must really be
    // a PxRigidDynamic. Static actors have no mass frame of their own.
    return m_Type == PxActorType::eRIGID_DYNAMIC ? static_cast<const PxRigidDynamic*>(this)->getCMassLocalPose()
                                                 : PxTransform();
}

void PxRigidActor::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (value)
        m_ActorFlags.set(flag);
    else
        m_ActorFlags.clear(flag);
    // Gravity is stored in the Bullet body, so this flag has to be pushed there at once; the
    // others are just kept in m_ActorFlags.
    if (flag == PxActorFlag::eDISABLE_GRAVITY)
        ApplyGravity();
}

void PxRigidActor::ApplyGravity()
{
    const bool off = m_ActorFlags.isSet(PxActorFlag::eDISABLE_GRAVITY);
    int flags = m_Body->getFlags();
    // The Bullet flag stops the world from giving the body its own gravity when the body is added.
    // Without it a disabled actor would get gravity back on the next addRigidBody.
    flags = off ? (flags | BT_DISABLE_WORLD_GRAVITY) : (flags & ~BT_DISABLE_WORLD_GRAVITY);
    m_Body->setFlags(flags);
    // Outside a scene there is no gravity to take, so it is zero until this runs again with a
    // scene.
    const PxVec3 gravity = m_Scene != nullptr && !off ? m_Scene->getGravity() : PxVec3();
    m_Body->setGravity(ToBullet(gravity));
}

// The returned shape is borrowed: the actor holds its only reference. Only the first material is
// used, however many are passed.
PxShape* PxRigidActor::createShape(const PxGeometry& geometry, PxMaterial* const* materials, PxU16 materialCount,
                                   PxShapeFlags flags)
{
    if (materialCount == 0 || materials == nullptr || materials[0] == nullptr)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                        "PxRigidActor::createShape: a shape needs a material.");
        return nullptr;
    }
    PxShape* shape = m_Physics.createShape(geometry, *materials[0], true, flags);
    if (shape == nullptr)
        return nullptr;
    // Attaching takes a second reference, and the release below drops the creator's, leaving 1. If
    // attaching fails, that same release takes the count from 1 to 0.
    const bool attached = attachShape(*shape);
    // The actor's reference is the only one left; a shape that could not be attached ends here.
    shape->release();
    return attached ? shape : nullptr;
}

bool PxRigidActor::attachShape(PxShape& shape)
{
    PxFoundation& foundation = m_Physics.getFoundation();
    // m_Actor is set only for exclusive shapes, so a shared shape passes this test and can belong
    // to several actors.
    if (shape.m_Actor == this || (shape.m_Exclusive && shape.m_Actor != nullptr))
    {
        foundation.error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                         "PxRigidActor::attachShape: an exclusive shape can only be attached once.");
        return false;
    }
    // Checked before the write below, because m_Shapes has a fixed capacity.
    if (m_ShapeCount == kMaxShapes)
    {
        foundation.error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                         "PxRigidActor::attachShape: an actor holds at most %u shapes.", kMaxShapes);
        return false;
    }
    m_Shapes[m_ShapeCount++] = &shape;
    // detachShape and release each give this reference back, so an attached shape stays alive even
    // if its creator lets go.
    shape.acquireReference();
    if (shape.m_Exclusive)
        shape.m_Actor = this;
    RebuildCompound();
    return true;
}

void PxRigidActor::detachShape(PxShape& shape, bool)
{
    for (PxU32 i = 0; i < m_ShapeCount; ++i)
    {
        if (m_Shapes[i] != &shape)
            continue;
        // Moving the later entries down keeps their order. That matters because the first shape
        // decides both the trigger state and the body's material; swapping in the last one would
        // change them.
        for (PxU32 j = i + 1; j < m_ShapeCount; ++j)
            m_Shapes[j - 1] = m_Shapes[j];
        --m_ShapeCount;
        if (shape.m_Actor == this)
            shape.m_Actor = nullptr;
        // The compound must be rebuilt before the release: it still points at the shape's Bullet
        // shape, which the release may destroy.
        RebuildCompound();
        shape.release();
        return;
    }
}

// Reads in pages: at most size pointers from index start, returning how many were written. With 5
// shapes, size 2 and start 4 it writes one; a start past the end writes none. The pointers are
// borrowed.
PxU32 PxRigidActor::getShapes(PxShape** buffer, PxU32 size, PxU32 start) const
{
    PxU32 written = 0;
    for (PxU32 i = start; i < m_ShapeCount && written < size; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

// The first shape speaks for the whole actor, since Bullet's contact response flag belongs to the
// body. An actor without shapes is no trigger.
bool PxRigidActor::isTrigger() const
{
    return m_ShapeCount > 0 && m_Shapes[0]->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE);
}

// Must run after any change to the shape list or the mass frame, as the compound holds its own
// copies of the child poses.
void PxRigidActor::RebuildCompound()
{
    // Taking the last child each time means no remaining child has to change its index.
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    // Shapes sit in the mass frame, where Bullet's body is.
    const PxTransform fromMassFrame = getMassFrame().getInverse();
    for (PxU32 i = 0; i < m_ShapeCount; ++i)
        m_Compound->addChildShape(ToBullet(fromMassFrame * m_Shapes[i]->getLocalPose()), m_Shapes[i]->getBulletShape());
    // Worked out afresh on each rebuild, because a detach can bring another shape to the front.
    // With the flag set, Bullet still finds overlaps but does not push the bodies apart.
    int flags = m_Body->getCollisionFlags();
    if (isTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Body->setCollisionFlags(flags);
    if (m_Scene != nullptr)
        m_Scene->MarkQueryBoundsStale();
    // Friction and restitution belong to the body too, so they come from the first shape. With no
    // shapes left, the body keeps its last values.
    if (m_ShapeCount > 0)
    {
        PxMaterial* material = nullptr;
        m_Shapes[0]->getMaterials(&material, 1);
        if (material != nullptr)
        {
            m_Body->setFriction(material->getDynamicFriction());
            m_Body->setRestitution(material->getRestitution());
        }
    }
}

PxRigidDynamic::PxRigidDynamic(PxPhysics& physics, PxActorType::Enum type, const PxTransform& pose)
    : PxRigidActor(physics, type, pose)
{
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

// Carries m_Mass and m_Inertia into Bullet. The fields keep what the caller set even while a
// kinematic body runs with zero mass, so leaving the kinematic state restores them.
void PxRigidDynamic::ApplyMassProperties()
{
    if (IsKinematic())
    {
        // Moved by targets only: nothing the solver does may push it.
        m_Body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    else
    {
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
    }
    // Bullet keeps the inverse inertia in world space as well, and it has to be recomputed from
    // the new values and the current orientation.
    m_Body->updateInertiaTensor();
}

void PxRigidDynamic::setMass(PxReal mass)
{
    // Written as a negated comparison so that NaN is refused too; mass < 0 would let it through.
    // Zero is accepted.
    if (!(mass >= 0.0f))
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                        "PxRigidDynamic::setMass: mass must be non-negative.");
        return;
    }
    m_Mass = mass;
    ApplyMassProperties();
}

void PxRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    if (!(inertia.x >= 0.0f && inertia.y >= 0.0f && inertia.z >= 0.0f))
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                        "PxRigidDynamic::setMassSpaceInertiaTensor: components must be non-negative.");
        return;
    }
    m_Inertia = inertia;
    ApplyMassProperties();
}

void PxRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    // The pose must be read before m_MassFrame changes, since getGlobalPose uses it. Moving the
    // frame from (0, 0, 0) to (0, 1, 0) moves the body up by 1 and leaves the actor where it was.
    const PxTransform global = getGlobalPose();
    m_MassFrame = pose;
    m_Body->setWorldTransform(ToBullet(global * m_MassFrame));
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    // The children are placed relative to the mass frame, so they would shift with the body if
    // they were not laid out again.
    RebuildCompound();
}

void PxRigidDynamic::setLinearDamping(PxReal damping)
{
    m_LinearDamping = damping;
    // Bullet takes both dampings in one call, so the other one is passed again from its field.
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void PxRigidDynamic::setAngularDamping(PxReal damping)
{
    m_AngularDamping = damping;
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void PxRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    // Read before the flags change, so that setting the flag to the value it already has does not
    // file the body again or drop a pending target.
    const bool wasKinematic = IsKinematic();
    if (value)
        m_BodyFlags.set(flag);
    else
        m_BodyFlags.clear(flag);
    if (flag != PxRigidBodyFlag::eKINEMATIC || wasKinematic == value)
        return;
    m_HasKinematicTarget = false;
    // Bullet files static and kinematic bodies in another broad-phase group than dynamic ones; the
    // body is filed again under its new kind.
    btDiscreteDynamicsWorld* world = m_Scene != nullptr ? m_Scene->getBulletWorld() : nullptr;
    // It must leave the world before its collision flags change, and return only after, because
    // Bullet picks the group from those flags when the body is added.
    if (world != nullptr)
        world->removeRigidBody(m_Body);
    ApplyMassProperties();
    if (value)
    {
        // Speed gained while dynamic would otherwise stay on a body that only targets should move.
        m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    if (world != nullptr)
    {
        world->addRigidBody(m_Body);
        // Adding the body lets the world set its gravity, so the actor's own setting is applied
        // again afterwards.
        ApplyGravity();
    }
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    m_Body->setLinearVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

PxVec3 PxRigidDynamic::getLinearVelocity() const
{
    return FromBullet(m_Body->getLinearVelocity());
}

void PxRigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    m_Body->setAngularVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

PxVec3 PxRigidDynamic::getAngularVelocity() const
{
    return FromBullet(m_Body->getAngularVelocity());
}

void PxRigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    if (IsKinematic() || m_Scene == nullptr)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxRigidDynamic::addForce: the body is kinematic or not in a scene.");
        return;
    }
    switch (mode)
    {
    // Impulses and velocity changes act on the velocity at once, so they never show in
    // getPendingForce. The impulse is divided by the mass; the velocity change ignores it.
    case PxForceMode::eIMPULSE:
        m_Body->applyCentralImpulse(ToBullet(force));
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + ToBullet(force));
        break;
    // Bullet divides a force by the mass, so multiplying first gives the wanted acceleration: 3 on
    // a mass of 4 becomes a force of 12. It adds up with other forces until the step uses them.
    case PxForceMode::eACCELERATION:
        m_Body->applyCentralForce(ToBullet(force * m_Mass));
        break;
    case PxForceMode::eFORCE:
    default:
        m_Body->applyCentralForce(ToBullet(force));
        break;
    }
    if (autowake)
        wakeUp();
}

void PxRigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    if (IsKinematic() || m_Scene == nullptr)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxRigidDynamic::addTorque: the body is kinematic or not in a scene.");
        return;
    }
    switch (mode)
    {
    case PxForceMode::eIMPULSE:
        m_Body->applyTorqueImpulse(ToBullet(torque));
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() + ToBullet(torque));
        break;
    case PxForceMode::eACCELERATION:
    {
        // The torque that gives this angular acceleration: the inertia in world space times it.
        const PxQuat frame = FromBullet(m_Body->getWorldTransform()).q;
        // m_Inertia is a diagonal along the body's own axes, so the vector is turned into them,
        // scaled and turned back. With inertia (1, 2, 3) and a quarter turn about z, (1, 0, 0)
        // becomes (0, -1, 0), then (0, -2, 0), and ends as the torque (2, 0, 0).
        const PxVec3 local = frame.rotateInv(torque).multiply(m_Inertia);
        m_Body->applyTorque(ToBullet(frame.rotate(local)));
        break;
    }
    case PxForceMode::eFORCE:
    default:
        m_Body->applyTorque(ToBullet(torque));
        break;
    }
    if (autowake)
        wakeUp();
}

PxVec3 PxRigidDynamic::getPendingForce() const
{
    return FromBullet(m_Body->getTotalForce());
}

PxVec3 PxRigidDynamic::getPendingTorque() const
{
    return FromBullet(m_Body->getTotalTorque());
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& destination)
{
    if (!IsKinematic() || m_Scene == nullptr)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxRigidDynamic::setKinematicTarget: the body is not kinematic or not in a "
                                        "scene.");
        return;
    }
    // Only stored here; BeginStep moves the body. A second call before that step replaces the
    // first target.
    m_KinematicTarget = destination;
    m_HasKinematicTarget = true;
}

// True only between setKinematicTarget and the step that uses the target up; otherwise target is
// left untouched.
bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!m_HasKinematicTarget)
        return false;
    target = m_KinematicTarget;
    return true;
}

void PxRigidDynamic::setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations)
{
    m_PositionIterations = positionIterations;
    m_VelocityIterations = velocityIterations;
}

void PxRigidDynamic::getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

void PxRigidDynamic::setMaxAngularVelocity(PxReal velocity)
{
    // BeginStep enforces the limit, so a faster velocity set in between can be read back
    // unclamped.
    m_MaxAngularVelocity = velocity;
}

bool PxRigidDynamic::isSleeping() const
{
    return m_Body->getActivationState() == ISLAND_SLEEPING;
}

void PxRigidDynamic::putToSleep()
{
    m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->clearForces();
    // Forced, because Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION, the
    // state an awake body is in here. Velocities and forces are cleared first so that no old
    // motion returns on waking.
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

void PxRigidDynamic::wakeUp()
{
    // Returns to the constructor's state, so the body stays awake until putToSleep is called
    // again.
    m_Body->forceActivationState(DISABLE_DEACTIVATION);
}

void PxRigidDynamic::BeginStep()
{
    // A target is used once. It is an actor pose, so it goes through the mass frame like any other
    // pose given to the body.
    if (m_HasKinematicTarget)
    {
        m_Body->setWorldTransform(ToBullet(m_KinematicTarget * m_MassFrame));
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        m_HasKinematicTarget = false;
    }
    const btVector3 angular = m_Body->getAngularVelocity();
    const btScalar speed = angular.length();
    // Scales the vector so its direction stays: (0, 0, 14) with a limit of 7 is multiplied by 0.5
    // and becomes (0, 0, 7). The second test keeps the division from meeting a speed of zero.
    if (speed > m_MaxAngularVelocity && speed > 0.0f)
        m_Body->setAngularVelocity(angular * (m_MaxAngularVelocity / speed));
}
} // namespace physx
