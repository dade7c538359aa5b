/*
 * Runs a PhysX-style scene on a Bullet dynamics world and turns Bullet's contact manifolds into
 * trigger, contact and joint-break events. simulate starts two chained tasks: RunStep moves the
 * world, then FinishStep compares the new overlaps and touches with those of the previous step and
 * fills the event arrays. fetchResults hands these arrays to the callback on the calling thread.
 * m_Simulating stays set from simulate until a successful fetchResults, and actors cannot be added
 * or removed in that time. m_StepDone publishes the finished arrays from the task thread to the
 * fetching one.
 */
#include "StandIns/PhysicsKit/PxScene.h"

#include "StandIns/PhysicsKit/PxJoint.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <utility>
#include <new>
#include <thread>

namespace physx
{
namespace
{
PxFilterObjectAttributes AttributesOf(const PxRigidActor& actor)
{
    PxFilterObjectAttributes attributes = actor.getType() == PxActorType::eRIGID_DYNAMIC
                                              ? PxFilterObjectFlag::eRIGID_DYNAMIC
                                              : PxFilterObjectFlag::eRIGID_STATIC;
    if (actor.isTrigger())
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// Makes room for needed elements in a kit array of trivially copyable T (doubling, 16 at first).
template <class T>
void Reserve(PxPhysics& physics, T*& array, PxU32 count, PxU32& capacity, PxU32 needed, const char* typeName)
{
    // The arrays only grow. With capacity 16 and needed 40, grown goes 16, 32, 64, so the new
    // block has room for 64 elements.
    if (needed <= capacity)
        return;
    PxU32 grown = capacity == 0 ? 16 : capacity;
    while (grown < needed)
        grown *= 2;
    T* block = static_cast<T*>(physics.allocate(sizeof(T) * grown, typeName, __LINE__));
    // Before the first growth the array has no elements to copy, so memcpy is skipped. The old
    // block is given back only after its contents are in the new one.
    if (count > 0)
        std::memcpy(static_cast<void*>(block), array, sizeof(T) * count);
    physics.deallocate(array);
    array = block;
    capacity = grown;
}

PxFilterData FilterDataOf(const PxRigidActor& actor)
{
    // The broad phase pairs whole bodies, so the first shape's filter data stands for the actor.
    // An actor without a shape gets default filter data.
    const PxShape* shape = actor.getFirstShape();
    return shape != nullptr ? shape->getSimulationFilterData() : PxFilterData();
}

PxFilterObjectAttributes AttributesOf(const PxRigidActor& actor, const PxShape& shape)
{
    // The trigger bit of the whole actor is masked out first, so that only this shape's own flag
    // decides it in the per-shape filter call of CollectTouches.
    PxFilterObjectAttributes attributes = AttributesOf(actor) & ~PxFilterObjectAttributes(PxFilterObjectFlag::eTRIGGER);
    if (shape.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE))
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// The actor's shape that Bullet's compound child index names (the first shape for another index).
PxShape* ShapeAt(const PxRigidActor& actor, int index)
{
    PxShape* shape = nullptr;
    // Bullet leaves the child index at -1 when the body's shape is not a compound, which falls
    // back to shape 0 here. An index past the last shape takes the same path. The result stays
    // null if the actor has no shape, and callers must check for that.
    if (index < 0 || actor.getShapes(&shape, 1, static_cast<PxU32>(index)) != 1)
        actor.getShapes(&shape, 1, 0);
    return shape;
}

PxVec3 KitVector(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}
} // namespace

PxU32 PxContactPair::extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const
{
    // Copies the smaller of the two counts: with 6 contacts and room for 4, the first 4 are copied
    // and 4 is returned. With a contactCount of 0, points may be null and is not read.
    const PxU32 count = contactCount < bufferSize ? contactCount : bufferSize;
    for (PxU32 i = 0; i < count; ++i)
        userBuffer[i] = points[i];
    return count;
}

// Broad-phase pairs go through the scene's filter shader.
struct PxScene::PairFilter : btOverlapFilterCallback
{
    explicit PairFilter(const PxScene& scene) : m_Scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        // Bullet stores the collision object in the proxy's client pointer, and the object's user
        // pointer holds the PxRigidActor. The static casts rely on exactly these types having been
        // stored.
        const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        const PxRigidActor* actorA = static_cast<const PxRigidActor*>(a->getUserPointer());
        const PxRigidActor* actorB = static_cast<const PxRigidActor*>(b->getUserPointer());
        // A body without an actor has no filter data to give the shader, so the pair is let
        // through. FinishStep and CollectTouches skip such bodies, so the pair still causes no
        // event.
        if (actorA == nullptr || actorB == nullptr)
            return true;
        return m_Scene.FilterPair(*actorA, *actorB);
    }
    const PxScene& m_Scene;
};

// The world's step, on a dispatcher thread.
class PxScene::StepTask final : public PxLightCpuTask
{
public:
    explicit StepTask(PxScene& scene) : m_Scene(scene) {}
    // Runs on a thread of the dispatcher, so the filter shader, which Bullet reaches through
    // PairFilter during the step, is called there too.
    void run() override { m_Scene.RunStep(); }
    const char* getName() const override { return "PxScene.step"; }

private:
    PxScene& m_Scene;
};

// After the step: marks the results ready; its release hands the caller's completion task on.
class PxScene::FinishTask final : public PxLightCpuTask
{
public:
    explicit FinishTask(PxScene& scene) : m_Scene(scene) {}
    void run() override { m_Scene.FinishStep(); }
    const char* getName() const override { return "PxScene.finish"; }

private:
    PxScene& m_Scene;
};

bool PxSceneDesc::isValid() const
{
    // The comparison with zero also turns down a NaN threshold, since a comparison with NaN is
    // false.
    return filterShader != nullptr && cpuDispatcher != nullptr && bounceThresholdVelocity >= 0.0f &&
           solverPositionIterations >= 1 && solverVelocityIterations >= 1;
}

PxScene::PxScene(PxPhysics& physics, const PxSceneDesc& desc)
    : m_Physics(physics), m_TaskManager(desc.cpuDispatcher), m_FilterShader(desc.filterShader),
      m_FilterShaderData(desc.filterShaderData), m_FilterShaderDataSize(desc.filterShaderDataSize),
      m_Callback(desc.simulationEventCallback), m_BroadPhaseType(desc.broadPhaseType), m_FrictionType(desc.frictionType),
      m_Flags(desc.flags), m_Gravity(desc.gravity), m_BounceThreshold(desc.bounceThresholdVelocity)
{
    // The collision configuration is borrowed from PxPhysics and handed back in the destructor.
    // The other Bullet objects belong to the scene.
    m_Configuration = physics.takeSceneConfiguration();
    m_Dispatcher = new btCollisionDispatcher(m_Configuration);
    // The same Bullet broad phase is made for each broadPhaseType. The type only decides whether
    // addBroadPhaseRegion accepts regions.
    m_Broadphase = new btDbvtBroadphase();
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_World = new btDiscreteDynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(btVector3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    m_World->getSolverInfo().m_numIterations = static_cast<int>(desc.solverPositionIterations);
    m_PairFilter = new (physics.allocate(sizeof(PairFilter), "PxScene.PairFilter", __LINE__)) PairFilter(*this);
    // Once a callback is set, Bullet asks it instead of testing its own collision groups and
    // masks, so the filter shader alone decides for pairs of actors.
    m_World->getPairCache()->setOverlapFilterCallback(m_PairFilter);
    m_StepTask = new (physics.allocate(sizeof(StepTask), "PxScene.StepTask", __LINE__)) StepTask(*this);
    m_FinishTask = new (physics.allocate(sizeof(FinishTask), "PxScene.FinishTask", __LINE__)) FinishTask(*this);
}

PxScene::~PxScene()
{
    // removeActor refuses to work during a simulation and would leave the count unchanged, so this
    // loop ends only if m_Simulating is false. release checks that first. Taking the last actor
    // each time avoids moving the others.
    while (m_ActorCount > 0)
        removeActor(*m_Actors[m_ActorCount - 1]);
    // The world goes first because it refers to the solver, the broad phase and the dispatcher.
    // The pair filter must outlive the world too, since the pair cache holds a pointer to it.
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_Dispatcher;
    m_Physics.keepSceneConfiguration(m_Configuration);
    // These objects were built with placement new in memory from PxPhysics, so each needs an
    // explicit destructor call before its block is returned. A plain delete would go to the wrong
    // allocator.
    m_PairFilter->~PairFilter();
    m_Physics.deallocate(m_PairFilter);
    m_StepTask->~StepTask();
    m_Physics.deallocate(m_StepTask);
    m_FinishTask->~FinishTask();
    m_Physics.deallocate(m_FinishTask);
    m_Physics.deallocate(m_Actors);
    m_Physics.deallocate(m_Regions);
    m_Physics.deallocate(m_Overlaps);
    m_Physics.deallocate(m_PreviousOverlaps);
    m_Physics.deallocate(m_Events);
    m_Physics.deallocate(m_Touches);
    m_Physics.deallocate(m_PreviousTouches);
    m_Physics.deallocate(m_Points);
    m_Physics.deallocate(m_ContactEvents);
    m_Physics.deallocate(m_Joints);
    m_Physics.deallocate(m_Broken);
}

void PxScene::release()
{
    if (m_Simulating)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxScene::release: the scene is still being simulated.");
        return;
    }
    // The reference is copied to a local because m_Physics can't be read once the destructor has
    // run, and the scene's own block must still be freed through it.
    PxPhysics& physics = m_Physics;
    physics.forgetScene();
    this->~PxScene();
    physics.deallocate(this);
}

void PxScene::setGravity(const PxVec3& gravity)
{
    m_Gravity = gravity;
    m_World->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
}

void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32 client)
{
    if (client == 0)
        m_Callback = callback;
}

PxSimulationEventCallback* PxScene::getSimulationEventCallback(PxU32 client) const
{
    return client == 0 ? m_Callback : nullptr;
}

void PxScene::setSolverIterationCounts(PxU32 position, PxU32 velocity)
{
    (void)velocity; // Bullet's sequential impulse solver has one iteration count
    // Zero is raised to 1 so that the solver still makes a pass over the constraints.
    m_World->getSolverInfo().m_numIterations = static_cast<int>(position < 1 ? 1 : position);
}

bool PxScene::addActor(PxRigidActor& actor)
{
    if (actor.m_Scene != nullptr || m_Simulating)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxScene::addActor: the actor is already in a scene, or the scene is being "
                                        "simulated.");
        return false;
    }
    Reserve(m_Physics, m_Actors, m_ActorCount, m_ActorCapacity, m_ActorCount + 1, "PxScene.Actors");
    m_Actors[m_ActorCount++] = &actor;
    // The scene pointer marks the actor as taken, which is what the check above tests, so an actor
    // can be in one scene at a time. removeActor clears it again.
    actor.m_Scene = this;
    m_World->addRigidBody(actor.getBulletBody());
    // Must follow addRigidBody: Bullet gives a dynamic body the world's gravity when it is added,
    // which would overwrite a value set on the body before that.
    actor.ApplyGravity();
    m_QueryBoundsStale = true;
    return true;
}

void PxScene::removeActor(PxRigidActor& actor)
{
    if (m_Simulating)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxScene::removeActor: the scene is being simulated.");
        return;
    }
    // An overlap or a touch with a removed actor is forgotten without an event.
    for (PxU32 i = 0; i < m_OverlapCount;)
    {
        // The last entry fills the gap and i stays put, so the moved entry is tested as well. Only
        // the current array needs cleaning: the next FinishStep swaps it into the previous one and
        // compares against that, so no lost event can reach a removed actor.
        if (m_Overlaps[i].trigger == &actor || m_Overlaps[i].other == &actor)
            m_Overlaps[i] = m_Overlaps[--m_OverlapCount];
        else
            ++i;
    }
    for (PxU32 i = 0; i < m_TouchCount;)
    {
        if (m_Touches[i].actors[0] == &actor || m_Touches[i].actors[1] == &actor)
            m_Touches[i] = m_Touches[--m_TouchCount];
        else
            ++i;
    }
    // Bullet's constraints must leave the world while the body still exists.
    for (PxU32 i = 0; i < m_JointCount;)
    {
        // RemoveJoint shifts the later joints down and shortens the array, so i must not advance
        // after it, or the next joint would be skipped.
        if (m_Joints[i]->involves(actor))
            RemoveJoint(*m_Joints[i]);
        else
            ++i;
    }
    for (PxU32 i = 0; i < m_ActorCount; ++i)
    {
        if (m_Actors[i] != &actor)
            continue;
        // The last actor moves into the free slot, so removal changes the order in which getActors
        // lists the actors.
        m_Actors[i] = m_Actors[--m_ActorCount];
        m_World->removeRigidBody(actor.getBulletBody());
        actor.m_Scene = nullptr;
        return;
    }
}

PxU32 PxScene::getNbActors(PxActorTypeFlags types) const
{
    PxU32 count = 0;
    for (PxU32 i = 0; i < m_ActorCount; ++i)
    {
        const bool dynamic = m_Actors[i]->getType() == PxActorType::eRIGID_DYNAMIC;
        if (types.isSet(dynamic ? PxActorTypeFlag::eRIGID_DYNAMIC : PxActorTypeFlag::eRIGID_STATIC))
            ++count;
    }
    return count;
}

PxU32 PxScene::getActors(PxActorTypeFlags types, PxRigidActor** buffer, PxU32 size, PxU32 start) const
{
    PxU32 seen = 0;
    PxU32 written = 0;
    for (PxU32 i = 0; i < m_ActorCount && written < size; ++i)
    {
        const bool dynamic = m_Actors[i]->getType() == PxActorType::eRIGID_DYNAMIC;
        if (!types.isSet(dynamic ? PxActorTypeFlag::eRIGID_DYNAMIC : PxActorTypeFlag::eRIGID_STATIC))
            continue;
        // start counts matching actors, not array slots. For the list static, dynamic, dynamic
        // with types set to dynamic and start 1, the first match is skipped and the actor in slot
        // 2 is written. The loop ends early once size actors are written.
        if (seen++ >= start)
            buffer[written++] = m_Actors[i];
    }
    return written;
}

PxU32 PxScene::addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool)
{
    if (m_BroadPhaseType != PxBroadPhaseType::eMBP)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                        "PxScene::addBroadPhaseRegion: only the multi-box broad phase has regions.");
        return kInvalidRegion;
    }
    Reserve(m_Physics, m_Regions, m_RegionCount, m_RegionCapacity, m_RegionCount + 1, "PxScene.Regions");
    // The handle is the slot index. Removal only clears the live mark and slots are not reused, so
    // other handles stay valid and an old handle does not come to mean a new region.
    m_Regions[m_RegionCount] = Region{region, true};
    return m_RegionCount++;
}

bool PxScene::removeBroadPhaseRegion(PxU32 handle)
{
    if (handle >= m_RegionCount || !m_Regions[handle].live)
        return false;
    m_Regions[handle].live = false;
    return true;
}

PxU32 PxScene::getNbBroadPhaseRegions() const
{
    PxU32 count = 0;
    for (PxU32 i = 0; i < m_RegionCount; ++i)
        count += m_Regions[i].live ? 1 : 0;
    return count;
}

PxU32 PxScene::getBroadPhaseRegions(PxBroadPhaseRegionInfo* buffer, PxU32 size, PxU32 start) const
{
    PxU32 seen = 0;
    PxU32 written = 0;
    for (PxU32 i = 0; i < m_RegionCount && written < size; ++i)
    {
        // The order of the two tests matters: a removed region ends the condition before seen is
        // raised, so start counts live regions only.
        if (!m_Regions[i].live || seen++ < start)
            continue;
        PxBroadPhaseRegionInfo& info = buffer[written++];
        info = PxBroadPhaseRegionInfo();
        info.region = m_Regions[i].region;
        info.active = true;
    }
    return written;
}

void PxScene::getSimulationStatistics(PxSimulationStatistics& stats) const
{
    stats = PxSimulationStatistics();
    for (PxU32 i = 0; i < m_ActorCount; ++i)
    {
        if (m_Actors[i]->getType() != PxActorType::eRIGID_DYNAMIC)
        {
            ++stats.nbStaticBodies;
            continue;
        }
        const PxRigidDynamic& body = *static_cast<const PxRigidDynamic*>(m_Actors[i]);
        const bool kinematic = body.getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
        // A kinematic body is counted only as kinematic, not as dynamic as well. The active counts
        // below cover the awake part of these same totals.
        ++(kinematic ? stats.nbKinematicBodies : stats.nbDynamicBodies);
        if (!body.isSleeping())
            ++(kinematic ? stats.nbActiveKinematicBodies : stats.nbActiveDynamicBodies);
    }
    // A broken joint stays in m_Joints until it is removed, so it has to be left out here by
    // asking the joint.
    for (PxU32 i = 0; i < m_JointCount; ++i)
        stats.nbActiveConstraints += m_Joints[i]->isBroken() ? 0 : 1;
}

void PxScene::AddJoint(PxConstraint& constraint)
{
    Reserve(m_Physics, m_Joints, m_JointCount, m_JointCapacity, m_JointCount + 1, "PxScene.Joints");
    m_Joints[m_JointCount++] = &constraint;
    constraint.m_Scene = this;
    // Two joined bodies do not collide with each other. A world side is Bullet's shared fixed body,
    // which must not keep references (it outlives every foundation and its allocator).
    const bool twoBodies = constraint.m_Actors[0] != nullptr && constraint.m_Actors[1] != nullptr;
    m_World->addConstraint(constraint.getBulletConstraint(), twoBodies);
}

void PxScene::RemoveJoint(PxConstraint& constraint)
{
    for (PxU32 i = 0; i < m_JointCount; ++i)
    {
        if (m_Joints[i] != &constraint)
            continue;
        // Kept in order: the break check walks joints in the order they were made.
        for (PxU32 j = i + 1; j < m_JointCount; ++j)
            m_Joints[j - 1] = m_Joints[j];
        --m_JointCount;
        m_World->removeConstraint(constraint.getBulletConstraint());
        break;
    }
    // A joint that broke in the last step may still be waiting in m_Broken for fetchResults.
    // Dropping its entry keeps the callback from getting a constraint that has left the scene.
    for (PxU32 i = 0; i < m_BrokenCount;)
    {
        if (m_Broken[i].constraint == &constraint)
        {
            for (PxU32 j = i + 1; j < m_BrokenCount; ++j)
                m_Broken[j - 1] = m_Broken[j];
            --m_BrokenCount;
        }
        else
            ++i;
    }
    constraint.m_Scene = nullptr;
}

bool PxScene::FilterPair(const PxRigidActor& a, const PxRigidActor& b) const
{
    PxPairFlags pairFlags;
    // Only the kill and suppress answers count at this stage. The pair flags are thrown away, and
    // CollectTouches asks the shader again for each touching pair of shapes to get the flags that
    // choose its events.
    const PxFilterFlags flags = m_FilterShader(AttributesOf(a), FilterDataOf(a), AttributesOf(b), FilterDataOf(b),
                                               pairFlags, m_FilterShaderData, m_FilterShaderDataSize);
    return !flags.isSet(PxFilterFlag::eKILL) && !flags.isSet(PxFilterFlag::eSUPPRESS);
}

bool PxScene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    PxFoundation& foundation = m_Physics.getFoundation();
    if (m_Simulating)
    {
        foundation.error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                         "PxScene::simulate: the previous step has not been fetched.");
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (!(elapsedTime > 0.0f))
    {
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxScene::simulate: the elapsed time must be greater than zero.");
        return false;
    }
    m_Simulating = true;
    // The flag and the step time must be set before the references below are dropped, because the
    // step may start on another thread at once. A flag left true from the last step would let
    // checkResults report this one as finished too early.
    m_StepDone.store(false, std::memory_order_release);
    m_StepTime = elapsedTime;
    // The finish task waits for the step task; the completion task waits for the finish task.
    m_FinishTask->setContinuation(m_TaskManager, completionTask);
    m_StepTask->setContinuation(m_TaskManager, m_FinishTask);
    // Both links are made before any reference is given up. The finish task is still held by the
    // step task after this line, so it can't run until the step is over.
    m_FinishTask->removeReference();
    m_StepTask->removeReference();
    return true;
}

void PxScene::RunStep()
{
    for (PxU32 i = 0; i < m_ActorCount; ++i)
        if (m_Actors[i]->getType() == PxActorType::eRIGID_DYNAMIC)
            static_cast<PxRigidDynamic*>(m_Actors[i])->BeginStep();
    // With zero as the maximum of sub-steps, Bullet makes one step of the given length instead of
    // splitting the time into fixed steps and carrying over a rest.
    m_World->stepSimulation(m_StepTime, 0);
    // Bullet fits its boxes before it moves the bodies.
    m_QueryBoundsStale = true;
}

void PxScene::GrowOverlaps(PxU32 needed)
{
    // Both arrays keep one capacity, so the swap after a step leaves room in each.
    PxU32 previousCapacity = m_OverlapCapacity;
    // A copy of the capacity is passed because Reserve raises the value it is given. With the
    // member itself, the second call would find the capacity already large enough and leave
    // m_Overlaps too small.
    Reserve(m_Physics, m_PreviousOverlaps, m_PreviousOverlapCount, previousCapacity, needed, "PxScene.Overlaps");
    Reserve(m_Physics, m_Overlaps, m_OverlapCount, m_OverlapCapacity, needed, "PxScene.Overlaps");
}

bool PxScene::HadOverlap(const Overlap* overlaps, PxU32 count, const Overlap& overlap)
{
    // The order matters here, unlike in FindTouch: an overlap names its trigger and the other
    // actor in separate fields.
    for (PxU32 i = 0; i < count; ++i)
        if (overlaps[i].trigger == overlap.trigger && overlaps[i].other == overlap.other)
            return true;
    return false;
}

void PxScene::AddEvent(const Overlap& overlap, PxPairFlag::Enum status)
{
    Reserve(m_Physics, m_Events, m_EventCount, m_EventCapacity, m_EventCount + 1, "PxScene.Events");
    PxTriggerPair& pair = m_Events[m_EventCount++];
    pair.triggerActor = overlap.trigger;
    pair.triggerShape = const_cast<PxShape*>(overlap.trigger->getFirstShape());
    pair.otherActor = overlap.other;
    pair.otherShape = const_cast<PxShape*>(overlap.other->getFirstShape());
    pair.status = status;
}

void PxScene::FinishStep()
{
    // The step's overlaps replace the last ones; those that appeared or went become the events.
    std::swap(m_Overlaps, m_PreviousOverlaps);
    m_PreviousOverlapCount = m_OverlapCount;
    m_OverlapCount = 0;
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        PxRigidActor* a = static_cast<PxRigidActor*>(manifold->getBody0()->getUserPointer());
        PxRigidActor* b = static_cast<PxRigidActor*>(manifold->getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr || (!a->isTrigger() && !b->isTrigger()))
            continue;
        GrowOverlaps(m_OverlapCount + 1);
        // The trigger always goes first. If both actors are triggers, the one on Bullet's body 0
        // takes that place.
        m_Overlaps[m_OverlapCount++] = a->isTrigger() ? Overlap{a, b} : Overlap{b, a};
    }
    m_EventCount = 0;
    // The two loops are the two set differences. If the last step had pairs A and B and this one
    // has B and C, C is reported as found and A as lost, while B gives no event.
    for (PxU32 i = 0; i < m_OverlapCount; ++i)
        if (!HadOverlap(m_PreviousOverlaps, m_PreviousOverlapCount, m_Overlaps[i]))
            AddEvent(m_Overlaps[i], PxPairFlag::eNOTIFY_TOUCH_FOUND);
    for (PxU32 i = 0; i < m_PreviousOverlapCount; ++i)
        if (!HadOverlap(m_Overlaps, m_OverlapCount, m_PreviousOverlaps[i]))
            AddEvent(m_PreviousOverlaps[i], PxPairFlag::eNOTIFY_TOUCH_LOST);

    CollectTouches();
    m_ContactEventCount = 0;
    for (PxU32 i = 0; i < m_TouchCount; ++i)
    {
        const Touch& touch = m_Touches[i];
        const bool persisted = FindTouch(m_PreviousTouches, m_PreviousTouchCount, touch) != nullptr;
        // A touch asks for exactly one event, found in its first step and persists in later ones,
        // and the event is made only if the shader's pair flags request it.
        const PxU32 wanted = persisted ? PxPairFlag::eNOTIFY_TOUCH_PERSISTS : PxPairFlag::eNOTIFY_TOUCH_FOUND;
        if ((touch.pairFlags & wanted) != 0)
            AddContactEvent(touch, static_cast<PxU16>(wanted), (touch.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS) != 0);
    }
    for (PxU32 i = 0; i < m_PreviousTouchCount; ++i)
    {
        const Touch& touch = m_PreviousTouches[i];
        // A pair that has ended is no longer shown to the shader, so the flags it got in its last
        // touching step decide whether its end is reported.
        if ((touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST) == 0 ||
            FindTouch(m_Touches, m_TouchCount, touch) != nullptr)
            continue;
        // A lost touch carries no points: its firstPoint refers to the last step's points, and
        // CollectTouches has already refilled that array.
        AddContactEvent(touch, PxPairFlag::eNOTIFY_TOUCH_LOST, false);
        ContactEvent& lost = m_ContactEvents[m_ContactEventCount - 1];
        // The shape pointers in the event may no longer be valid when a shape was detached, so the
        // flags warn the receiver. StillAttached answers for the pair as a whole, hence both flags
        // are set together.
        if (!StillAttached(touch))
            lost.pair.flags |= PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1;
    }

    m_BrokenCount = 0;
    for (PxU32 i = 0; i < m_JointCount; ++i)
    {
        if (!m_Joints[i]->CheckBreak(m_StepTime))
            continue;
        Reserve(m_Physics, m_Broken, m_BrokenCount, m_BrokenCapacity, m_BrokenCount + 1, "PxScene.Broken");
        PxConstraintInfo& info = m_Broken[m_BrokenCount++];
        info = PxConstraintInfo();
        info.constraint = m_Joints[i];
        info.externalReference = m_Joints[i]->getExternalReference();
    }
    // Must come last. The release store pairs with the acquire load in checkResults, so a thread
    // that sees true also sees the finished event arrays.
    m_StepDone.store(true, std::memory_order_release);
}

const PxScene::Touch* PxScene::FindTouch(const Touch* touches, PxU32 count, const Touch& touch)
{
    for (PxU32 i = 0; i < count; ++i)
    {
        const Touch& t = touches[i];
        // Bullet may swap body 0 and body 1 from one step to the next, so both orders count as the
        // same touch. Otherwise a lasting contact would be reported as lost and found again.
        if ((t.shapes[0] == touch.shapes[0] && t.shapes[1] == touch.shapes[1]) ||
            (t.shapes[0] == touch.shapes[1] && t.shapes[1] == touch.shapes[0]))
            return &t;
    }
    return nullptr;
}

bool PxScene::StillAttached(const Touch& touch) const
{
    // Compared by address only: a detached shape may be gone.
    for (int side = 0; side < 2; ++side)
    {
        PxShape* shapes[PxRigidActor::kMaxShapes];
        // The actors can be used here because removeActor drops the touches of an actor that
        // leaves. The shapes have no such rule, so they are not dereferenced.
        const PxU32 count = touch.actors[side]->getShapes(shapes, PxRigidActor::kMaxShapes);
        bool found = false;
        for (PxU32 i = 0; i < count; ++i)
            found = found || shapes[i] == touch.shapes[side];
        if (!found)
            return false;
    }
    return true;
}

void PxScene::CollectTouches()
{
    std::swap(m_Touches, m_PreviousTouches);
    // The touch arrays grow separately, unlike the overlap arrays, so each capacity has to travel
    // with its array.
    std::swap(m_TouchCapacity, m_PreviousTouchCapacity);
    m_PreviousTouchCount = m_TouchCount;
    m_TouchCount = 0;
    m_PointCount = 0;
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0)
            continue;
        PxRigidActor* a = static_cast<PxRigidActor*>(manifold->getBody0()->getUserPointer());
        PxRigidActor* b = static_cast<PxRigidActor*>(manifold->getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr || a->isTrigger() || b->isTrigger())
            continue;
        // One manifold holds one child pair of the two compounds.
        const btManifoldPoint& first = manifold->getContactPoint(0);
        Touch touch;
        touch.actors[0] = a;
        touch.actors[1] = b;
        touch.shapes[0] = ShapeAt(*a, first.m_index0);
        touch.shapes[1] = ShapeAt(*b, first.m_index1);
        if (touch.shapes[0] == nullptr || touch.shapes[1] == nullptr)
            continue;
        PxPairFlags pairFlags;
        const PxFilterFlags filter = m_FilterShader(
            AttributesOf(*a, *touch.shapes[0]), touch.shapes[0]->getSimulationFilterData(),
            AttributesOf(*b, *touch.shapes[1]), touch.shapes[1]->getSimulationFilterData(), pairFlags,
            m_FilterShaderData, m_FilterShaderDataSize);
        if (filter.isSet(PxFilterFlag::eKILL) || filter.isSet(PxFilterFlag::eSUPPRESS))
            continue;
        touch.pairFlags = pairFlags.bits();
        // Points of all touches lie one after another in m_Points, and a touch keeps an index
        // instead of a pointer because Reserve can move the array. If the first touch has 4 points
        // and the second 2, the second has firstPoint 4.
        touch.firstPoint = m_PointCount;
        touch.pointCount = static_cast<PxU32>(points);
        Reserve(m_Physics, m_Points, m_PointCount, m_PointCapacity, m_PointCount + touch.pointCount, "PxScene.Points");
        for (int p = 0; p < points; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            PxContactPairPoint& out = m_Points[m_PointCount++];
            out = PxContactPairPoint();
            out.position = KitVector(point.getPositionWorldOnB());
            out.normal = KitVector(point.m_normalWorldOnB);
            out.separation = point.getDistance();
            // Bullet gives the impulse as a scalar along the normal. A normal of (0, 1, 0) with an
            // impulse of 5 becomes (0, 5, 0).
            out.impulse = out.normal * point.getAppliedImpulse();
        }
        Reserve(m_Physics, m_Touches, m_TouchCount, m_TouchCapacity, m_TouchCount + 1, "PxScene.Touches");
        m_Touches[m_TouchCount++] = touch;
    }
}

void PxScene::AddContactEvent(const Touch& touch, PxU16 events, bool withPoints)
{
    Reserve(m_Physics, m_ContactEvents, m_ContactEventCount, m_ContactEventCapacity, m_ContactEventCount + 1,
            "PxScene.ContactEvents");
    ContactEvent& event = m_ContactEvents[m_ContactEventCount++];
    event = ContactEvent();
    event.header.actors[0] = touch.actors[0];
    event.header.actors[1] = touch.actors[1];
    event.pair.shapes[0] = touch.shapes[0];
    event.pair.shapes[1] = touch.shapes[1];
    event.pair.events = PxPairFlags(events);
    event.pair.flags = PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
    // A count of 0 makes fetchResults pass a null points pointer, which is how a receiver sees
    // that the points were not requested.
    event.pair.contactCount = withPoints ? static_cast<PxU16>(touch.pointCount) : 0;
    event.firstPoint = touch.firstPoint;
}

bool PxScene::checkResults(bool block)
{
    // Without a running step there is nothing to wait for, so even a blocking call returns at once
    // instead of spinning forever.
    if (!m_Simulating)
        return false;
    while (block && !m_StepDone.load(std::memory_order_acquire))
        std::this_thread::yield();
    return m_StepDone.load(std::memory_order_acquire);
}

bool PxScene::fetchResults(bool block, PxU32* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    if (!checkResults(block))
        return false;
    // Cleared before the callbacks run, so the scene no longer counts as being simulated inside
    // them. Joint breaks are reported first, then contacts, then triggers.
    m_Simulating = false;
    ++m_Timestamp;
    if (m_Callback != nullptr && m_BrokenCount > 0)
        m_Callback->onConstraintBreak(m_Broken, m_BrokenCount);
    m_BrokenCount = 0;
    for (PxU32 i = 0; m_Callback != nullptr && i < m_ContactEventCount; ++i)
    {
        ContactEvent& event = m_ContactEvents[i];
        // The index becomes a pointer only now, when m_Points has stopped growing for this step.
        // The next step refills that array, so a receiver that needs the points later must copy
        // them, for example with extractContacts.
        event.pair.points = event.pair.contactCount > 0 ? m_Points + event.firstPoint : nullptr;
        m_Callback->onContact(event.header, &event.pair, 1);
    }
    m_ContactEventCount = 0;
    if (m_Callback != nullptr && m_EventCount > 0)
        m_Callback->onTrigger(m_Events, m_EventCount);
    // The counts are cleared even without a callback, so events that nobody received are dropped
    // and not delivered in a later step.
    m_EventCount = 0;
    return true;
}

PxU32 PxBroadPhaseExt::createRegionsFromWorldBounds(PxBounds3* regions, const PxBounds3& globalBounds, PxU32 nbSubdiv,
                                                    PxU32 upAxis)
{
    // Picks the two axes other than the up axis, in ascending order: up 0 gives 1 and 2, up 1
    // gives 0 and 2, up 2 gives 0 and 1.
    const PxU32 axis0 = upAxis == 0 ? 1 : 0;
    const PxU32 axis1 = upAxis == 2 ? 1 : 2;
    const float lo[3] = {globalBounds.minimum.x, globalBounds.minimum.y, globalBounds.minimum.z};
    const float hi[3] = {globalBounds.maximum.x, globalBounds.maximum.y, globalBounds.maximum.z};
    const float size0 = (hi[axis0] - lo[axis0]) / static_cast<float>(nbSubdiv);
    const float size1 = (hi[axis1] - lo[axis1]) / static_cast<float>(nbSubdiv);
    PxU32 count = 0;
    for (PxU32 j = 0; j < nbSubdiv; ++j)
    {
        for (PxU32 i = 0; i < nbSubdiv; ++i)
        {
            // Each box starts as the full bounds, so it keeps the whole height along the up axis
            // and is cut only along the other two. For x and z from 0 to 100, y up and nbSubdiv 4,
            // the cell i 1, j 2 spans x 25 to 50 and z 50 to 75 and lands at index 9.
            float boxLo[3] = {lo[0], lo[1], lo[2]};
            float boxHi[3] = {hi[0], hi[1], hi[2]};
            boxLo[axis0] = lo[axis0] + size0 * static_cast<float>(i);
            boxHi[axis0] = boxLo[axis0] + size0;
            boxLo[axis1] = lo[axis1] + size1 * static_cast<float>(j);
            boxHi[axis1] = boxLo[axis1] + size1;
            // The caller's array must have room for nbSubdiv times nbSubdiv boxes, 16 for a value
            // of 4, as its size is not passed in.
            regions[count++] = PxBounds3(PxVec3(boxLo[0], boxLo[1], boxLo[2]), PxVec3(boxHi[0], boxHi[1], boxHi[2]));
        }
    }
    return count;
}
} // namespace physx
