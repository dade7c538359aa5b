#pragma once
// The kit's physics object and what it makes: materials, shapes with box, sphere, capsule and mesh
// geometry, rigid static and dynamic actors; the cooking interface; the visual-debugger object and
// its transports; the extensions' start and end. Objects are made by the physics object and ended
// with their own `release`. Main thread, except where a class says otherwise.
#include "StandIns/PhysicsKit/PxFoundation.h"
#include "StandIns/PhysicsKit/PxMeshes.h"

class btCollisionDispatcher;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btRigidBody;

namespace physx
{
class PxPhysics;
class PxScene;
class PxActor;
class PxRigidActor;

struct PxTolerancesScale
{
    PxReal length = 1.0f;
    PxReal mass = 1000.0f;
    PxReal speed = 10.0f;
    bool isValid() const { return length > 0.0f && mass > 0.0f && speed > 0.0f; }
};

struct PxCombineMode
{
    enum Enum
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
        eN_VALUES = 4,
    };
};

class PxMaterial
{
public:
    void release();
    void setDynamicFriction(PxReal value) { m_DynamicFriction = value; }
    PxReal getDynamicFriction() const { return m_DynamicFriction; }
    void setStaticFriction(PxReal value) { m_StaticFriction = value; }
    PxReal getStaticFriction() const { return m_StaticFriction; }
    void setRestitution(PxReal value) { m_Restitution = value; }
    PxReal getRestitution() const { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { m_FrictionCombine = mode; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { m_RestitutionCombine = mode; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }
    // The material's slot in the physics object's table (0 for the first material).
    PxU16 getIndex() const { return m_Index; }

private:
    friend class PxPhysics;
    PxMaterial(PxPhysics& physics, PxU16 index, PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    ~PxMaterial() = default;

    PxPhysics& m_Physics;
    PxU16 m_Index;
    PxReal m_StaticFriction;
    PxReal m_DynamicFriction;
    PxReal m_Restitution;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
};

struct PxGeometryType
{
    enum Enum
    {
        eSPHERE,
        ePLANE,
        eCAPSULE,
        eBOX,
        eCONVEXMESH,
        eTRIANGLEMESH,
        eHEIGHTFIELD,
        eINVALID = -1,
    };
};

struct PxGeometry
{
    PxGeometryType::Enum getType() const { return type; }
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
};
struct PxBoxGeometry : PxGeometry
{
    explicit PxBoxGeometry(const PxVec3& extents = PxVec3()) : halfExtents(extents) { type = PxGeometryType::eBOX; }
    bool isValid() const { return halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f; }
    PxVec3 halfExtents;
};
struct PxSphereGeometry : PxGeometry
{
    explicit PxSphereGeometry(PxReal r = 0.0f) : radius(r) { type = PxGeometryType::eSPHERE; }
    bool isValid() const { return radius > 0.0f; }
    PxReal radius;
};
// Along the shape's x axis: a cylinder of length 2 * halfHeight capped by half spheres.
struct PxCapsuleGeometry : PxGeometry
{
    explicit PxCapsuleGeometry(PxReal r = 0.0f, PxReal h = 0.0f) : radius(r), halfHeight(h)
    {
        type = PxGeometryType::eCAPSULE;
    }
    bool isValid() const { return radius > 0.0f && halfHeight >= 0.0f; }
    PxReal radius;
    PxReal halfHeight;
};

struct PxMeshGeometryFlag
{
    enum Enum : PxU8
    {
        eDOUBLE_SIDED = 1 << 1,
    };
};
using PxMeshGeometryFlags = PxFlags<PxMeshGeometryFlag::Enum, PxU8>;

// A convex mesh at a scale; the kit takes positive scales only.
struct PxConvexMeshGeometry : PxGeometry
{
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh = nullptr, const PxMeshScale& meshScale = PxMeshScale())
        : scale(meshScale), convexMesh(mesh)
    {
        type = PxGeometryType::eCONVEXMESH;
    }
    bool isValid() const;
    PxMeshScale scale;
    PxConvexMesh* convexMesh;
};

// A triangle mesh at a scale (any sign, no zero axis).
struct PxTriangleMeshGeometry : PxGeometry
{
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh = nullptr, const PxMeshScale& meshScale = PxMeshScale(),
                                    PxMeshGeometryFlags flags = PxMeshGeometryFlags())
        : scale(meshScale), meshFlags(flags), triangleMesh(mesh)
    {
        type = PxGeometryType::eTRIANGLEMESH;
    }
    bool isValid() const;
    PxMeshScale scale;
    PxMeshGeometryFlags meshFlags;
    PxTriangleMesh* triangleMesh;
};

struct PxHeightFieldFlag
{
    enum Enum : PxU16
    {
        eNO_BOUNDARY_EDGES = 1 << 0,
    };
};
using PxHeightFieldFlags = PxFlags<PxHeightFieldFlag::Enum, PxU16>;

// A height field at its scales: row r, column c and sample height h lie at (r * rowScale,
// h * heightScale, c * columnScale) in the shape's frame. Every triangle is met from both sides.
struct PxHeightFieldGeometry : PxGeometry
{
    explicit PxHeightFieldGeometry(PxHeightField* field = nullptr, PxHeightFieldFlags flags = PxHeightFieldFlags(),
                                   PxReal heightScale_ = 1.0f, PxReal rowScale_ = 1.0f, PxReal columnScale_ = 1.0f)
        : heightField(field), heightScale(heightScale_), rowScale(rowScale_), columnScale(columnScale_),
          heightFieldFlags(flags)
    {
        type = PxGeometryType::eHEIGHTFIELD;
    }
    bool isValid() const;
    PxHeightField* heightField;
    PxReal heightScale;
    PxReal rowScale;
    PxReal columnScale;
    PxHeightFieldFlags heightFieldFlags;
};

// One geometry of any of the kinds above, as a shape hands it out.
class PxGeometryHolder
{
public:
    PxGeometryHolder() = default;
    explicit PxGeometryHolder(const PxGeometry& geometry) { storeAny(geometry); }
    PxGeometryType::Enum getType() const { return m_Type; }
    // The held geometry; of type eINVALID when none is held.
    const PxGeometry& any() const;
    void storeAny(const PxGeometry& geometry);

private:
    PxGeometryType::Enum m_Type = PxGeometryType::eINVALID;
    PxBoxGeometry m_Box;
    PxSphereGeometry m_Sphere;
    PxCapsuleGeometry m_Capsule;
    PxConvexMeshGeometry m_Convex;
    PxTriangleMeshGeometry m_Triangles;
    PxHeightFieldGeometry m_HeightField;
    PxGeometry m_None;
};

// Four words a shape carries for the filter shader and the query filters; their meaning is the host's.
struct PxFilterData
{
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    constexpr PxFilterData() = default;
    constexpr PxFilterData(PxU32 w0, PxU32 w1, PxU32 w2, PxU32 w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    constexpr bool operator==(const PxFilterData& o) const
    {
        return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3;
    }
};

struct PxShapeFlag
{
    enum Enum : PxU8
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3,
    };
};
using PxShapeFlags = PxFlags<PxShapeFlag::Enum, PxU8>;

// Geometry with a material, a pose in its actor, filter data and flags. A trigger shape (flag
// eTRIGGER_SHAPE, never with eSIMULATION_SHAPE) gives its actor no contact response.
class PxShape
{
public:
    // Drops one reference; the last one ends the shape (an attached shape holds one for its actor).
    void release();
    void acquireReference() { ++m_References; }
    PxU32 getReferenceCount() const { return m_References; }
    PxGeometryType::Enum getGeometryType() const { return m_GeometryType; }
    bool getBoxGeometry(PxBoxGeometry& out) const;
    bool getSphereGeometry(PxSphereGeometry& out) const;
    bool getCapsuleGeometry(PxCapsuleGeometry& out) const;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& out) const;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const;
    bool getHeightFieldGeometry(PxHeightFieldGeometry& out) const;
    PxGeometryHolder getGeometry() const;
    // Refused (with a message) for invalid geometry or geometry of another type than the shape's.
    void setGeometry(const PxGeometry& geometry);
    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const { return m_LocalPose; }
    void setSimulationFilterData(const PxFilterData& data) { m_SimulationFilter = data; }
    PxFilterData getSimulationFilterData() const { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& data) { m_QueryFilter = data; }
    PxFilterData getQueryFilterData() const { return m_QueryFilter; }
    // Refused (with an invalid-parameter message) when it would make a simulated trigger.
    void setFlag(PxShapeFlag::Enum flag, bool value);
    void setFlags(PxShapeFlags flags);
    PxShapeFlags getFlags() const { return m_Flags; }
    void setMaterials(PxMaterial* const* materials, PxU16 count);
    PxU16 getNbMaterials() const { return m_Material != nullptr ? 1 : 0; }
    PxU32 getMaterials(PxMaterial** buffer, PxU32 size) const;
    PxRigidActor* getActor() const { return m_Actor; }
    bool isExclusive() const { return m_Exclusive; }
    // Kept for the host; Bullet's contact margins are its own.
    void setContactOffset(PxReal offset) { m_ContactOffset = offset; }
    PxReal getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(PxReal offset) { m_RestOffset = offset; }
    PxReal getRestOffset() const { return m_RestOffset; }
    void* userData = nullptr;

    btCollisionShape* getBulletShape() const { return m_BulletShape; }

private:
    friend class PxPhysics;
    friend class PxRigidActor;
    PxShape(PxPhysics& physics, const PxGeometry& geometry, btCollisionShape* shape, PxMaterial* material,
            bool exclusive, PxShapeFlags flags);
    ~PxShape();
    // Holds a reference to the geometry's mesh (none for the other kinds) and drops the old one.
    void TakeMeshGeometry(const PxGeometry& geometry);

    PxPhysics& m_Physics;
    PxGeometryType::Enum m_GeometryType;
    btCollisionShape* m_BulletShape;
    PxMaterial* m_Material;
    bool m_Exclusive;
    PxShapeFlags m_Flags;
    PxTransform m_LocalPose;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    PxRigidActor* m_Actor = nullptr;
    PxU32 m_References = 1;
    PxReal m_ContactOffset = 0.02f;
    PxReal m_RestOffset = 0.0f;
    PxGeometryHolder m_MeshGeometry; // mesh or height-field geometry, with its mesh or field referenced
};

struct PxActorFlag
{
    enum Enum : PxU8
    {
        eVISUALIZATION = 1 << 0,
        eDISABLE_GRAVITY = 1 << 1,
        eSEND_SLEEP_NOTIFIES = 1 << 2,
        eDISABLE_SIMULATION = 1 << 3,
    };
};
using PxActorFlags = PxFlags<PxActorFlag::Enum, PxU8>;

struct PxRigidBodyFlag
{
    enum Enum : PxU8
    {
        eKINEMATIC = 1 << 0,
        eUSE_KINEMATIC_TARGET_FOR_SCENE_QUERIES = 1 << 1,
        eENABLE_CCD = 1 << 2,
        eENABLE_CCD_FRICTION = 1 << 3,
        eENABLE_POSE_INTEGRATION_PREVIEW = 1 << 4,
        eENABLE_SPECULATIVE_CCD = 1 << 5,
    };
};
using PxRigidBodyFlags = PxFlags<PxRigidBodyFlag::Enum, PxU8>;

struct PxForceMode
{
    enum Enum
    {
        eFORCE,
        eIMPULSE,
        eVELOCITY_CHANGE,
        eACCELERATION,
    };
};

struct PxActorType
{
    enum Enum
    {
        eRIGID_STATIC,
        eRIGID_DYNAMIC,
    };
};

struct PxActorTypeFlag
{
    enum Enum : PxU16
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1,
    };
};
using PxActorTypeFlags = PxFlags<PxActorTypeFlag::Enum, PxU16>;

// One Bullet rigid body (mass 0 for a static actor) whose shape is the compound of the actor's shapes.
// The filter data and trigger flag of the first attached shape speak for the actor in the broad phase.
class PxRigidActor
{
public:
    // Leaves its scene first; its shapes drop the actor's reference. Refused while its scene steps.
    void release();
    PxActorType::Enum getType() const { return m_Type; }
    PxConcreteType::Enum getConcreteType() const
    {
        return m_Type == PxActorType::eRIGID_DYNAMIC ? PxConcreteType::eRIGID_DYNAMIC : PxConcreteType::eRIGID_STATIC;
    }
    PxScene* getScene() const { return m_Scene; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    PxActorFlags getActorFlags() const { return m_ActorFlags; }
    PxTransform getGlobalPose() const;
    void setGlobalPose(const PxTransform& pose);
    // False, after a message, for a shape attached elsewhere (exclusive) or already here.
    bool attachShape(PxShape& shape);
    // A new exclusive shape attached here (held by the actor alone), or null after a message.
    PxShape* createShape(const PxGeometry& geometry, PxMaterial* const* materials, PxU16 materialCount,
                         PxShapeFlags flags);
    // The wake argument matters to bodies whose touching pairs the shape ends; shapes here wake nobody.
    void detachShape(PxShape& shape, bool wakeOnLostTouch = true);
    PxU32 getNbShapes() const { return m_ShapeCount; }
    PxU32 getShapes(PxShape** buffer, PxU32 size, PxU32 start = 0) const;
    void* userData = nullptr;

    btRigidBody* getBulletBody() const { return m_Body; }
    // The actor's trigger state and filter data as the first shape gives them.
    bool isTrigger() const;
    const PxShape* getFirstShape() const { return m_ShapeCount > 0 ? m_Shapes[0] : nullptr; }

protected:
    friend class PxPhysics;
    friend class PxScene;
    friend class PxShape;
    PxRigidActor(PxPhysics& physics, PxActorType::Enum type, const PxTransform& pose);
    ~PxRigidActor();
    void RebuildCompound();
    // Bullet's body sits at the centre of mass: the actor's pose times the mass frame (identity for
    // a static actor).
    PxTransform getMassFrame() const;
    // The actor's gravity as Bullet should see it now.
    void ApplyGravity();

    static constexpr PxU32 kMaxShapes = 32;
    PxPhysics& m_Physics;
    PxActorType::Enum m_Type;
    btCompoundShape* m_Compound;
    btRigidBody* m_Body;
    PxScene* m_Scene = nullptr;
    PxShape* m_Shapes[kMaxShapes] = {};
    PxU32 m_ShapeCount = 0;
    PxActorFlags m_ActorFlags = PxActorFlags(static_cast<PxU8>(PxActorFlag::eVISUALIZATION));
};

class PxRigidStatic : public PxRigidActor
{
private:
    friend class PxPhysics;
    using PxRigidActor::PxRigidActor;
};

// A simulated body. Its mass properties are the kit's (mass, centre-of-mass frame, mass-space
// inertia; a zero inertia component locks that axis); a kinematic body follows its kinematic target at
// the next step and is moved by nothing else. Bullet sees a kinematic body with infinite mass.
class PxRigidDynamic : public PxRigidActor
{
public:
    // Mass 1 and unit inertia until set.
    void setMass(PxReal mass);
    PxReal getMass() const { return m_Mass; }
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    PxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const { return m_MassFrame; }
    void setLinearDamping(PxReal damping);
    PxReal getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(PxReal damping);
    PxReal getAngularDamping() const { return m_AngularDamping; }
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    PxRigidBodyFlags getRigidBodyFlags() const { return m_BodyFlags; }
    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    // Refused (with a message) on a kinematic body or one outside a scene.
    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    // Refused (with a message) on a body that is not kinematic.
    void setKinematicTarget(const PxTransform& destination);
    // False without a target pending for the next step.
    bool getKinematicTarget(PxTransform& target) const;
    void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations = 1);
    void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const;
    void setSleepThreshold(PxReal threshold) { m_SleepThreshold = threshold; }
    PxReal getSleepThreshold() const { return m_SleepThreshold; }
    void setMaxAngularVelocity(PxReal velocity);
    PxReal getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setMaxDepenetrationVelocity(PxReal velocity) { m_MaxDepenetrationVelocity = velocity; }
    PxReal getMaxDepenetrationVelocity() const { return m_MaxDepenetrationVelocity; }
    bool isSleeping() const;
    // A body left alone sleeps until something wakes it (a write with autowake, wakeUp, a force).
    void putToSleep();
    void wakeUp();

    // Kit internals: the forces and torques added for the next step, and its start (the kinematic
    // target taken).
    PxVec3 getPendingForce() const;
    PxVec3 getPendingTorque() const;
    void BeginStep();

private:
    friend class PxPhysics;
    PxRigidDynamic(PxPhysics& physics, PxActorType::Enum type, const PxTransform& pose);
    void ApplyMassProperties();
    bool IsKinematic() const { return m_BodyFlags.isSet(PxRigidBodyFlag::eKINEMATIC); }

    PxReal m_Mass = 1.0f;
    PxVec3 m_Inertia = PxVec3(1.0f, 1.0f, 1.0f);
    PxTransform m_MassFrame;
    PxReal m_LinearDamping = 0.0f;
    PxReal m_AngularDamping = 0.05f;
    PxRigidBodyFlags m_BodyFlags;
    PxTransform m_KinematicTarget;
    bool m_HasKinematicTarget = false;
    PxU32 m_PositionIterations = 4;
    PxU32 m_VelocityIterations = 1;
    PxReal m_SleepThreshold = 0.005f;
    PxReal m_MaxAngularVelocity = 7.0f;
    PxReal m_MaxDepenetrationVelocity = 1e32f;
};

// What a ray cast against one geometry asks for and answers.
struct PxHitFlag
{
    enum Enum : PxU16
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        eMESH_BOTH_SIDES = 1 << 7,
        eMTD = 1 << 9,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
    };
};
using PxHitFlags = PxFlags<PxHitFlag::Enum, PxU16>;

// What every query hit names: the shape and its actor, and for a triangle mesh the kit's triangle.
struct PxQueryHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 faceIndex = 0xFFFFFFFFu;
};
// A hit with a place: a ray or a sweep.
struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags;
    PxVec3 position;
    PxVec3 normal;
    PxReal distance = PX_MAX_F32;
};
// u and v are the barycentric coordinates of a triangle-mesh hit, 0 elsewhere.
struct PxRaycastHit : PxLocationHit
{
    PxReal u = 0.0f;
    PxReal v = 0.0f;
};
struct PxSweepHit : PxLocationHit
{
};
struct PxOverlapHit : PxQueryHit
{
};

// Kit internals for the mesh geometries (KitMeshes.cpp): the Bullet shape of a valid geometry (null
// otherwise), the geometry's box in its own frame, a ray in that frame (origin outside the geometry
// for a convex mesh; the barycentric u and v of the hit triangle), and the volume and inertia per unit
// mass about the frame's axes.
btCollisionShape* PxMakeBulletMeshShape(const PxGeometry& geometry);
PxBounds3 PxMeshGeometryLocalBounds(const PxGeometry& geometry, const PxQuat& rotation);
bool PxMeshGeometryContains(const PxGeometry& geometry, const PxVec3& point);
bool PxMeshGeometryRaycast(const PxGeometry& geometry, const PxVec3& origin, const PxVec3& unitDir, PxHitFlags flags,
                           PxReal& distance, PxVec3& normal, PxU32& faceIndex, PxReal& u, PxReal& v);
bool PxMeshGeometryMass(const PxGeometry& geometry, PxReal& volume, PxVec3& inertiaPerMass);
// The same for height fields (KitHeightField.cpp): the Bullet terrain of a valid geometry placed in the
// field's frame, its box, and a ray (any side) up to the length.
btCollisionShape* PxMakeBulletHeightFieldShape(const PxHeightFieldGeometry& geometry);
PxBounds3 PxHeightFieldGeometryLocalBounds(const PxHeightFieldGeometry& geometry, const PxQuat& rotation);
bool PxHeightFieldGeometryRaycast(const PxHeightFieldGeometry& geometry, const PxVec3& origin, const PxVec3& unitDir,
                                  PxReal length, PxReal& distance, PxVec3& normal);

// Questions about one geometry at a pose, without a scene.
struct PxGeometryQuery
{
    // The world box of the geometry at the pose, its extents times the inflation.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation = 1.01f);
    // At most one hit (maxHits 0 gives none); a ray starting inside or on the geometry hits at distance
    // 0 with the reverse direction as normal. The direction must be of unit length.
    static PxU32 raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                         const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                         PxRaycastHit* rayHits);
    // geom0 (a sphere, capsule or box) swept from pose0 along the unit direction against geom1 at
    // pose1. Overlapping at the start: distance 0 against the direction, or with eMTD the negative
    // depth of the penetration and the normal that moves geom0 out (0 when only touching, less than
    // 1e-5 deep). False for
    // a miss, a geometry of another kind, or without a physics object.
    static bool sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geom0, const PxTransform& pose0,
                      const PxGeometry& geom1, const PxTransform& pose1, PxSweepHit& sweepHit,
                      PxHitFlags hitFlags = PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT)),
                      PxReal inflation = 0.0f);
};

struct PxRigidBodyExt
{
    // Mass given, centre of mass (from the simulation shapes when null) and inertia from the simulation
    // shapes, all of uniform density; false, with mass and unit inertia only, when it has none.
    static bool setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
    // The force at a world point: the force, and its torque about the body's centre of mass, in the mode.
    static void addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& position,
                              PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
};

// The visual-debugger side: transports to a host or file and the debugger object. Nothing listens on
// this host, so a transport never opens and a connect answers false.
class PxPvdTransport
{
public:
    bool connect() { return false; }
    bool isConnected() const { return false; }
    void disconnect() {}
    void release();
    const char* getTarget() const { return m_Target; }
    int getPort() const { return m_Port; }

private:
    friend PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char*, int, unsigned);
    friend PxPvdTransport* PxDefaultPvdFileTransportCreate(const char*);
    PxPvdTransport(const char* target, int port);
    ~PxPvdTransport() = default;
    char m_Target[256];
    int m_Port;
};
PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char* host, int port, unsigned timeoutInMilliseconds);
PxPvdTransport* PxDefaultPvdFileTransportCreate(const char* name);

struct PxPvdInstrumentationFlag
{
    enum Enum : PxU8
    {
        eDEBUG = 1 << 0,
        ePROFILE = 1 << 1,
        eMEMORY = 1 << 2,
        eALL = eDEBUG | ePROFILE | eMEMORY,
    };
};
using PxPvdInstrumentationFlags = PxFlags<PxPvdInstrumentationFlag::Enum, PxU8>;

class PxPvd
{
public:
    // Opens the transport; false when it does not open (always here).
    bool connect(PxPvdTransport& transport, PxPvdInstrumentationFlags flags);
    void disconnect() {}
    bool isConnected() const { return false; }
    void release();

private:
    friend PxPvd* PxCreatePvd(PxFoundation&);
    PxPvd() = default;
    ~PxPvd() = default;
};
PxPvd* PxCreatePvd(PxFoundation& foundation);

struct PxConvexMeshCookingType
{
    enum Enum
    {
        eINFLATION_INCREMENTAL_HULL = 0,
        eQUICKHULL = 1,
    };
};
struct PxMeshMidPhase
{
    enum Enum
    {
        eBVH33 = 0,
        eBVH34 = 1,
        eBVH34_COMPACT = 2,
        eLAST = 2, // not set: the kit's own tree
    };
};
struct PxPlatform
{
    enum Enum
    {
        ePC = 0,
        eARM = 1,
    };
};
struct PxMeshPreprocessingFlag
{
    enum Enum : PxU32
    {
        eWELD_VERTICES = 1 << 0,
        eDISABLE_CLEAN_MESH = 1 << 1,
        eDISABLE_ACTIVE_EDGES_PRECOMPUTE = 1 << 2,
        eFORCE_32BIT_INDICES = 1 << 3,
    };
};
struct PxMeshCookingHint
{
    enum Enum : PxU32
    {
        eSIM_PERFORMANCE = 0,
        eCOOKING_PERFORMANCE = 1,
    };
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& sc) : scale(sc) {}
    PxPlatform::Enum targetPlatform = PxPlatform::ePC;
    PxReal skinWidth = 0.025f;
    PxReal areaTestEpsilon = 0.06f;
    PxReal planeTolerance = 0.0007f;
    PxConvexMeshCookingType::Enum convexMeshCookingType = PxConvexMeshCookingType::eQUICKHULL;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    bool buildGPUData = false;
    PxTolerancesScale scale;
    PxU32 meshPreprocessParams = 0; // PxMeshPreprocessingFlag bits
    PxU32 meshCookingHint = 0;      // a PxMeshCookingHint
    PxReal meshSizePerformanceTradeOff = 0.55f;
    PxReal meshWeldTolerance = 0.0f;
    PxMeshMidPhase::Enum midphaseDesc = PxMeshMidPhase::eBVH33;
    PxU32 gaussMapLimit = 32;
};

// Mesh cooking under the current parameters. A convex description with eCOMPUTE_CONVEX gets the hull
// of its points (fewer than four points that span a volume: eZERO_AREA_TEST_FAILED; more than 255
// faces: ePOLYGONS_LIMIT_REACHED); a triangle description is checked (indices inside the points) and,
// unless eDISABLE_CLEAN_MESH is set, cleaned of degenerate triangles; eFLIPNORMALS turns each
// triangle's winding. Cooking writes the byte form; creation makes the mesh through the insertion
// callback.
class PxCooking
{
public:
    // May come after the foundation ended (cooking is not used then).
    void release();
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }

    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                        PxConvexMeshCookingResult::Enum* result = nullptr) const;
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream,
                          PxTriangleMeshCookingResult::Enum* result = nullptr) const;
    PxConvexMesh* createConvexMesh(const PxConvexMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                   PxConvexMeshCookingResult::Enum* result = nullptr) const;
    PxTriangleMesh* createTriangleMesh(const PxTriangleMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                       PxTriangleMeshCookingResult::Enum* result = nullptr) const;
    // Null, after a message, for an invalid description.
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc, PxPhysicsInsertionCallback& insertion) const;

    // Kit bookkeeping the host's checks read: the parameters the last cook or creation ran under.
    const PxCookingParams& getParamsOfLastCook() const { return m_LastCookParams; }

private:
    friend PxCooking* PxCreateCooking(PxU32, PxFoundation&, const PxCookingParams&);
    PxCooking(PxFoundation& foundation, const PxCookingParams& params)
        : m_Foundation(foundation), m_Allocator(foundation.getAllocatorCallback()), m_Params(params),
          m_LastCookParams(params)
    {
    }
    ~PxCooking() = default;
    bool cookConvex(const PxConvexMeshDesc& desc, PxCookedMeshData& out, PxConvexMeshCookingResult::Enum* result) const;
    bool cookTriangles(const PxTriangleMeshDesc& desc, PxCookedMeshData& out,
                       PxTriangleMeshCookingResult::Enum* result) const;

    PxFoundation& m_Foundation;
    PxAllocatorCallback& m_Allocator;
    PxCookingParams m_Params;
    mutable PxCookingParams m_LastCookParams;
};
// Null, after a message, for another version or invalid tolerances.
PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);

struct PxSceneDesc;
struct PxHeightFieldKind
{
    enum Enum
    {
        eNONE,
        eUNIFIED,
        eLEGACY,
    };
};

// The physics object: the table of materials, whose first one (index 0, made with the physics object
// and ended with it) is the material of shapes without their own, and the maker of scenes, shapes and
// actors.
class PxPhysics
{
public:
    static constexpr PxU32 kMaxMaterials = 65535;
    static constexpr PxReal kFirstMaterialFriction = 0.6f;

    // Every scene, actor, shape and material made by it must be released first.
    void release();
    PxFoundation& getFoundation() const { return m_Foundation; }
    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    PxPvd* getPvd() const { return m_Pvd; }

    // Null, after a message, past kMaxMaterials live materials (the first one included).
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    PxU32 getNbMaterials() const { return m_MaterialCount; }
    // The live materials from index start on, at most size of them; returns how many were written.
    PxU32 getMaterials(PxMaterial** buffer, PxU32 size, PxU32 start = 0) const;

    // Null, after a message, for invalid geometry.
    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material, bool isExclusive = false,
                         PxShapeFlags flags = PxShapeFlags(static_cast<PxU8>(PxShapeFlag::eSIMULATION_SHAPE |
                                                                             PxShapeFlag::eSCENE_QUERY_SHAPE)));
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    // Null, after a message, for an invalid description.
    PxScene* createScene(const PxSceneDesc& desc);
    PxU32 getNbScenes() const { return m_SceneCount; }
    // Meshes from the cooked byte form (read to its end); null, after a message, for bytes that are
    // cut short, inconsistent or of the other kind.
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    PxPhysicsInsertionCallback& getPhysicsInsertionCallback() { return m_Insertion; }

    void setHeightFieldKind(PxHeightFieldKind::Enum kind) { m_HeightFields = kind; }
    PxHeightFieldKind::Enum getHeightFieldKind() const { return m_HeightFields; }

    // Kit bookkeeping for the objects it makes.
    void* allocate(size_t size, const char* typeName, int line);
    void deallocate(void* block);
    void forgetMaterial(PxMaterial& material);
    void forgetScene() { --m_SceneCount; }
    // A scene's collision configuration: the one a released scene left, else a new one. Its pools
    // take megabytes, every block cleared when allocated, and scenes are remade on every unload.
    btDefaultCollisionConfiguration* takeSceneConfiguration();
    // Kept for the next scene when nothing is left in its pools (one kept at most), else deleted.
    void keepSceneConfiguration(btDefaultCollisionConfiguration* configuration);
    // The pair algorithms of the single-geometry queries.
    btCollisionDispatcher& getQueryDispatcher() const { return *m_QueryDispatcher; }

private:
    friend PxPhysics* PxCreatePhysics(PxU32, PxFoundation&, const PxTolerancesScale&, bool, PxPvd*);
    PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale, PxPvd* pvd);
    ~PxPhysics();

    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    PxPvd* m_Pvd;
    PxMaterial** m_Materials = nullptr; // kMaxMaterials slots, null where free
    PxU32 m_MaterialCount = 0;
    PxU32 m_LowestFreeMaterial = 0; // no slot below it is free
    PxU32 m_SceneCount = 0;
    PxHeightFieldKind::Enum m_HeightFields = PxHeightFieldKind::eNONE;
    btDefaultCollisionConfiguration* m_QueryConfiguration = nullptr;
    btDefaultCollisionConfiguration* m_SpareSceneConfiguration = nullptr;
    btCollisionDispatcher* m_QueryDispatcher = nullptr;
    class Insertion final : public PxPhysicsInsertionCallback
    {
    public:
        explicit Insertion(PxFoundation& foundation) : m_Foundation(foundation) {}
        PxBase* buildObjectFromData(PxConcreteType::Enum type, PxCookedMeshData&& data) override;
        PxHeightField* buildHeightFieldFromData(PxHeightFieldData&& data) override;

    private:
        PxFoundation& m_Foundation;
    };
    Insertion m_Insertion{m_Foundation};
};

// Null, after a message, for another version, a foundation other than the live one, invalid
// tolerances, or while a physics object exists.
PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations, PxPvd* pvd);
// The live physics object, or null.
PxPhysics* PxGetPhysics();
void PxRegisterUnifiedHeightFields(PxPhysics& physics);
void PxRegisterHeightFields(PxPhysics& physics);

// The extensions (the broad-phase helpers and the host's scene queries build on them): false
// without a physics object.
bool PxInitExtensions(PxPhysics& physics, PxPvd* pvd);
void PxCloseExtensions();
bool PxAreExtensionsOpen();
} // namespace physx
