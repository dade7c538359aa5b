#pragma once
// Kit scenes: the description a scene is made from, the filter shader and simulation event callback
// the host supplies, the scene with its step (`simulate`, then `fetchResults`), its actors and its
// broad-phase regions, and the broad-phase helper that splits world bounds into regions. A scene's
// calls belong to one thread at a time (the host's main thread); its step runs as kit tasks on the
// scene's CPU dispatcher.
#include "StandIns/PhysicsKit/PxPhysics.h"
#include "StandIns/PhysicsKit/PxQueries.h"
#include "StandIns/PhysicsKit/PxTask.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace physx
{
class PxRigidBody;

struct PxFilterFlag
{
    enum Enum : PxU16
    {
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
        eNOTIFY = (1 << 3) | eCALLBACK,
        eDEFAULT = 0,
    };
};
using PxFilterFlags = PxFlags<PxFilterFlag::Enum, PxU16>;

struct PxPairFlag
{
    enum Enum : PxU16
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT,
    };
};
using PxPairFlags = PxFlags<PxPairFlag::Enum, PxU16>;

// What the filter shader knows of a shape besides its filter data.
using PxFilterObjectAttributes = PxU32;
struct PxFilterObjectFlag
{
    enum Enum : PxU32
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5,
    };
};
inline bool PxFilterObjectIsTrigger(PxFilterObjectAttributes attributes)
{
    return (attributes & PxFilterObjectFlag::eTRIGGER) != 0;
}

// Decides per broad-phase pair: eKILL or eSUPPRESS drop the pair for this step.
using PxSimulationFilterShader = PxFilterFlags (*)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags, const void* constantBlock,
                                                   PxU32 constantBlockSize);

// A trigger actor and another actor whose overlap began (eNOTIFY_TOUCH_FOUND) or ended
// (eNOTIFY_TOUCH_LOST) in the step.
struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
};

// Bits of a contact pair header: an actor of the pair left the scene before the report.
struct PxContactPairHeaderFlag
{
    enum Enum : PxU16
    {
        eREMOVED_ACTOR_0 = 1 << 0,
        eREMOVED_ACTOR_1 = 1 << 1,
    };
};
// Bits of a contact pair: a shape left its actor; the points carry impulses.
struct PxContactPairFlag
{
    enum Enum : PxU16
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eACTOR_PAIR_HAS_FIRST_TOUCH = 1 << 2,
        eACTOR_PAIR_LOST_TOUCH = 1 << 3,
        eINTERNAL_HAS_IMPULSES = 1 << 4,
    };
};

// One contact point: the normal points from the second shape towards the first; a negative
// separation is a penetration.
struct PxContactPairPoint
{
    PxVec3 position;
    PxReal separation = 0.0f;
    PxVec3 normal;
    PxU32 internalFaceIndex0 = 0;
    PxVec3 impulse;
    PxU32 internalFaceIndex1 = 0;
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxU16 flags = 0;
};

// Two shapes whose touch was found, persisted or was lost in the step (events), with the points of
// the step when the pair asked for them (a lost touch has none).
struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    PxU16 contactCount = 0;
    PxU16 flags = 0;
    PxPairFlags events;
    const PxContactPairPoint* points = nullptr;
    // Copies at most bufferSize points; returns how many.
    PxU32 extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const;
};

class PxConstraint;
// A joint whose constraint broke in the step: the constraint, the joint as its external reference.
struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    PxU32 type = 0;
};

// The host's receiver of the step's events, called from fetchResults on the fetching thread: broken
// constraints first, then contacts, then triggers.
class PxSimulationEventCallback
{
public:
    virtual ~PxSimulationEventCallback() = default;
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) {}
    virtual void onWake(PxActor** actors, PxU32 count) {}
    virtual void onSleep(PxActor** actors, PxU32 count) {}
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, PxU32 count) {}
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) {}
    virtual void onAdvance(const PxRigidBody* const* bodies, const PxTransform* poses, PxU32 count) {}
};

// What a scene holds, as a step would count it.
struct PxSimulationStatistics
{
    PxU32 nbActiveConstraints = 0;
    PxU32 nbActiveDynamicBodies = 0;
    PxU32 nbActiveKinematicBodies = 0;
    PxU32 nbStaticBodies = 0;
    PxU32 nbDynamicBodies = 0;
    PxU32 nbKinematicBodies = 0;
};

struct PxBroadPhaseType
{
    enum Enum
    {
        eSAP,
        eMBP,
        eGPU,
    };
};
struct PxFrictionType
{
    enum Enum
    {
        ePATCH,
        eONE_DIRECTIONAL,
        eTWO_DIRECTIONAL,
    };
};
struct PxSceneFlag
{
    enum Enum : PxU32
    {
        eENABLE_ACTIVE_ACTORS = 1 << 0,
        eENABLE_CCD = 1 << 2,
        eDISABLE_CCD_RESWEEP = 1 << 3,
        eADAPTIVE_FORCE = 1 << 4,
        eENABLE_KINEMATIC_STATIC_PAIRS = 1 << 5,
        eENABLE_KINEMATIC_PAIRS = 1 << 6,
        eENABLE_PCM = 1 << 9,
        eDISABLE_CONTACT_REPORT_BUFFER_RESIZE = 1 << 10,
        eDISABLE_CONTACT_CACHE = 1 << 11,
        eREQUIRE_RW_LOCK = 1 << 12,
        eENABLE_STABILIZATION = 1 << 14,
        eENABLE_AVERAGE_POINT = 1 << 15,
        eEXCLUDE_KINEMATICS_FROM_ACTIVE_ACTORS = 1 << 16,
        eENABLE_ENHANCED_DETERMINISM = 1 << 20,
    };
};
using PxSceneFlags = PxFlags<PxSceneFlag::Enum, PxU32>;

struct PxSceneDesc
{
    explicit PxSceneDesc(const PxTolerancesScale& scale) : bounceThresholdVelocity(0.2f * scale.speed) {}
    // A filter shader and a CPU dispatcher are required.
    bool isValid() const;

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    PxU32 filterShaderDataSize = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxBroadPhaseType::Enum broadPhaseType = PxBroadPhaseType::eSAP;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    PxSceneFlags flags = PxSceneFlags(static_cast<PxU32>(PxSceneFlag::eENABLE_PCM));
    PxReal bounceThresholdVelocity;
    PxU32 solverPositionIterations = 4;
    PxU32 solverVelocityIterations = 1;
    void* userData = nullptr;
};

struct PxPvdSceneFlag
{
    enum Enum : PxU8
    {
        eTRANSMIT_CONSTRAINTS = 1 << 0,
        eTRANSMIT_CONTACTS = 1 << 1,
        eTRANSMIT_SCENEQUERIES = 1 << 2,
        eALL = eTRANSMIT_CONSTRAINTS | eTRANSMIT_CONTACTS | eTRANSMIT_SCENEQUERIES,
    };
};

// A scene's side of the visual debugger: what it would send.
class PxPvdSceneClient
{
public:
    void setScenePvdFlags(PxU8 flags) { m_Flags = flags; }
    PxU8 getScenePvdFlags() const { return m_Flags; }

private:
    PxU8 m_Flags = 0;
};

struct PxBroadPhaseRegion
{
    PxBounds3 bounds;
    void* userData = nullptr;
};
struct PxBroadPhaseRegionInfo
{
    PxBroadPhaseRegion region;
    PxU32 nbStaticObjects = 0;
    PxU32 nbDynamicObjects = 0;
    bool active = false;
};

// A scene stands on one Bullet discrete dynamics world, stepped once per `simulate` with the given
// time (no sub-steps). Broad-phase pairs pass through the filter shader; trigger actors have no
// contact response. Bullet's own task scheduler stays off, so the step's result does not depend on
// the dispatcher's worker count.
class PxScene
{
public:
    static constexpr PxU32 kInvalidRegion = 0xFFFFFFFFu;

    // Refused while simulating; actors still in the scene are removed (not released).
    void release();
    PxPhysics& getPhysics() const { return m_Physics; }
    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const { return m_Gravity; }
    void setBounceThresholdVelocity(PxReal velocity) { m_BounceThreshold = velocity; }
    PxReal getBounceThresholdVelocity() const { return m_BounceThreshold; }
    void setFrictionType(PxFrictionType::Enum type) { m_FrictionType = type; }
    PxFrictionType::Enum getFrictionType() const { return m_FrictionType; }
    PxBroadPhaseType::Enum getBroadPhaseType() const { return m_BroadPhaseType; }
    PxSceneFlags getFlags() const { return m_Flags; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32 client = 0);
    PxSimulationEventCallback* getSimulationEventCallback(PxU32 client = 0) const;
    PxSimulationFilterShader getFilterShader() const { return m_FilterShader; }
    PxCpuDispatcher* getCpuDispatcher() const { return m_TaskManager.getCpuDispatcher(); }
    PxTaskManager* getTaskManager() { return &m_TaskManager; }
    void setSolverIterationCounts(PxU32 position, PxU32 velocity);

    // False, after a message, for an actor in a scene or while simulating.
    bool addActor(PxRigidActor& actor);
    void removeActor(PxRigidActor& actor);
    PxU32 getNbActors(PxActorTypeFlags types) const;
    PxU32 getActors(PxActorTypeFlags types, PxRigidActor** buffer, PxU32 size, PxU32 start = 0) const;

    // Adds a region (no actors are moved into it, whatever populate says); its handle, or
    // kInvalidRegion outside the multi-box broad phase.
    PxU32 addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool populateRegion = false);
    bool removeBroadPhaseRegion(PxU32 handle);
    PxU32 getNbBroadPhaseRegions() const;
    PxU32 getBroadPhaseRegions(PxBroadPhaseRegionInfo* buffer, PxU32 size, PxU32 start = 0) const;

    // Starts a step of elapsedTime seconds as tasks on the CPU dispatcher; the completion task, when
    // given, loses one reference when they are done. False, after a message, while a step runs or for
    // a time not greater than zero.
    bool simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  PxU32 scratchMemBlockSize = 0, bool controlSimulation = true);
    // Whether the step's tasks are done; with block, waits (yielding) until they are.
    bool checkResults(bool block = false);
    // Ends the step: false when none runs, or when the tasks are not done and block is false.
    bool fetchResults(bool block = false, PxU32* errorState = nullptr);
    bool isSimulating() const { return m_Simulating; }
    // Null: with no debugger wire, scenes have no client to send through.
    PxPvdSceneClient* getScenePvdClient() const { return nullptr; }
    // Steps ended since the scene was made.
    PxU32 getTimestamp() const { return m_Timestamp; }
    // Trigger overlaps as the last finished step left them (each trigger actor with each other actor).
    PxU32 getNbTriggerOverlaps() const { return m_OverlapCount; }
    // Actor counts by kind (static, dynamic with kinematic ones among them) and the joints in the scene.
    void getSimulationStatistics(PxSimulationStatistics& stats) const;
    // Touching shape pairs as the last finished step left them.
    PxU32 getNbContactTouches() const { return m_TouchCount; }

    // Scene queries (PxQueries.h) over the shapes with eSCENE_QUERY_SHAPE of the actors whose kind the
    // query flags name. The direction must be of unit length. A ray starting inside a shape hits it at
    // distance 0; a sweep whose geometry overlaps a shape at its start hits it at distance 0 with the
    // reverse direction as normal. True when anything blocked or a touch was reported.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                 PxHitFlags hitFlags = PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT)),
                 const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr,
                 const PxQueryCache* cache = nullptr) const;
    // A sphere, capsule or box swept from the pose along the direction.
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
               PxSweepCallback& hitCall, PxHitFlags hitFlags = PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT)),
               const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr,
               const PxQueryCache* cache = nullptr, PxReal inflation = 0.0f) const;
    // The shapes a sphere, capsule or box at the pose touches or penetrates; a blocking hit ends it.
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;
    // Actor poses or shapes changed: the broad-phase boxes are brought up to date before the next query.
    void MarkQueryBoundsStale() { m_QueryBoundsStale = true; }

    // Kit internals: the filter shader's call for a Bullet pair, and the step's two tasks.
    bool FilterPair(const PxRigidActor& a, const PxRigidActor& b) const;
    void RunStep();
    void FinishStep();
    btDiscreteDynamicsWorld* getBulletWorld() const { return m_World; }
    // Joints between actors of this scene join the world while both actors are in it.
    void AddJoint(PxConstraint& constraint);
    void RemoveJoint(PxConstraint& constraint);

private:
    friend class PxPhysics;
    PxScene(PxPhysics& physics, const PxSceneDesc& desc);
    ~PxScene();

    class StepTask;
    class FinishTask;
    struct Region
    {
        PxBroadPhaseRegion region;
        bool live;
    };

    PxPhysics& m_Physics;
    PxTaskManager m_TaskManager;
    PxSimulationFilterShader m_FilterShader;
    const void* m_FilterShaderData;
    PxU32 m_FilterShaderDataSize;
    PxSimulationEventCallback* m_Callback;
    PxBroadPhaseType::Enum m_BroadPhaseType;
    PxFrictionType::Enum m_FrictionType;
    PxSceneFlags m_Flags;
    PxVec3 m_Gravity;
    PxReal m_BounceThreshold;
    btDefaultCollisionConfiguration* m_Configuration;
    btCollisionDispatcher* m_Dispatcher;
    btBroadphaseInterface* m_Broadphase;
    btSequentialImpulseConstraintSolver* m_Solver;
    btDiscreteDynamicsWorld* m_World;
    struct PairFilter;
    PairFilter* m_PairFilter;
    StepTask* m_StepTask;
    FinishTask* m_FinishTask;
    PxRigidActor** m_Actors = nullptr;
    PxU32 m_ActorCount = 0;
    PxU32 m_ActorCapacity = 0;
    Region* m_Regions = nullptr;
    PxU32 m_RegionCount = 0;
    PxU32 m_RegionCapacity = 0;
    struct Overlap
    {
        PxRigidActor* trigger;
        PxRigidActor* other;
    };
    // The step's trigger overlaps, and the events that differ from the step before.
    void GrowOverlaps(PxU32 needed);
    static bool HadOverlap(const Overlap* overlaps, PxU32 count, const Overlap& overlap);
    void AddEvent(const Overlap& overlap, PxPairFlag::Enum status);
    Overlap* m_Overlaps = nullptr;
    Overlap* m_PreviousOverlaps = nullptr;
    PxU32 m_OverlapCount = 0;
    PxU32 m_PreviousOverlapCount = 0;
    PxU32 m_OverlapCapacity = 0;
    PxTriggerPair* m_Events = nullptr;
    PxU32 m_EventCount = 0;
    PxU32 m_EventCapacity = 0;
    // Touching shape pairs of the step and of the step before (with the pair flags they were found
    // with), and the contact events between them with their points.
    struct Touch
    {
        PxRigidActor* actors[2];
        PxShape* shapes[2];
        PxU32 pairFlags;
        PxU32 firstPoint;
        PxU32 pointCount;
    };
    void CollectTouches();
    void AddContactEvent(const Touch& touch, PxU16 events, bool withPoints);
    static const Touch* FindTouch(const Touch* touches, PxU32 count, const Touch& touch);
    bool StillAttached(const Touch& touch) const;
    Touch* m_Touches = nullptr;
    Touch* m_PreviousTouches = nullptr;
    PxU32 m_TouchCount = 0;
    PxU32 m_PreviousTouchCount = 0;
    PxU32 m_TouchCapacity = 0;
    PxU32 m_PreviousTouchCapacity = 0;
    PxContactPairPoint* m_Points = nullptr;
    PxU32 m_PointCount = 0;
    PxU32 m_PointCapacity = 0;
    struct ContactEvent
    {
        PxContactPairHeader header;
        PxContactPair pair;
        PxU32 firstPoint;
    };
    ContactEvent* m_ContactEvents = nullptr;
    PxU32 m_ContactEventCount = 0;
    PxU32 m_ContactEventCapacity = 0;
    // The scene's joints, and those that broke in the step.
    PxConstraint** m_Joints = nullptr;
    PxU32 m_JointCount = 0;
    PxU32 m_JointCapacity = 0;
    PxConstraintInfo* m_Broken = nullptr;
    PxU32 m_BrokenCount = 0;
    PxU32 m_BrokenCapacity = 0;
    PxReal m_StepTime = 0.0f;
    bool m_Simulating = false;
    void RefreshQueryBounds() const;
    mutable bool m_QueryBoundsStale = true;
    std::atomic<bool> m_StepDone{false};
    PxU32 m_Timestamp = 0;
};

struct PxBroadPhaseExt
{
    // Splits the bounds into subdivisions x subdivisions boxes across the two axes other than upAxis
    // (each spanning the full height); writes them into regions and returns their count.
    static PxU32 createRegionsFromWorldBounds(PxBounds3* regions, const PxBounds3& globalBounds, PxU32 nbSubdiv,
                                              PxU32 upAxis = 1);
};
} // namespace physx
