/*
 * Implements the kit's physics object and the materials, shapes, cooking and debugger objects
 * around it, on top of Bullet collision shapes. Geometry enters through createShape or
 * setGeometry, is turned into a Bullet shape by MakeBulletShape, and is read back from that shape
 * for primitives or from a stored holder for meshes. Objects are placed in blocks from the
 * foundation's allocator, so the release methods here run the destructor by hand and give the
 * block back. One physics object can exist at a time, tracked by a file-level pointer. A change to
 * an attached shape makes its actor rebuild its compound.
 */
#include "StandIns/PhysicsKit/PxPhysics.h"
#include "StandIns/PhysicsKit/PxScene.h"
#include "StandIns/PhysicsKit/KitBullet.h"

#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <new>

namespace physx
{
namespace
{
// Set by PxCreatePhysics once the object is built and cleared by PxPhysics::release. While it is
// set, a second PxCreatePhysics is refused.
PxPhysics* s_Physics = nullptr;
bool s_ExtensionsOpen = false;

using namespace KitBullet;
} // namespace

namespace
{
// Null for invalid geometry.
btCollisionShape* MakeBulletShape(const PxGeometry& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxBoxGeometry& box = static_cast<const PxBoxGeometry&>(geometry);
        if (!box.isValid())
            return nullptr;
        btBoxShape* made = MakeBullet<btBoxShape>(ToBullet(box.halfExtents));
        // The kit's boxes have no rounding; Bullet's margin would grow them.
        made->setMargin(0.0f);
        return made;
    }
    case PxGeometryType::eSPHERE:
    {
        const PxSphereGeometry& sphere = static_cast<const PxSphereGeometry&>(geometry);
        return sphere.isValid() ? MakeBullet<btSphereShape>(sphere.radius) : nullptr;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        // Bullet takes the full distance between the two cap centres, the kit half of it: a
        // halfHeight of 0.5 becomes 1.0, and getCapsuleGeometry reads 0.5 back. The X variant lays
        // the axis along X.
        return capsule.isValid() ? MakeBullet<btCapsuleShapeX>(capsule.radius, 2.0f * capsule.halfHeight) : nullptr;
    }
    case PxGeometryType::eCONVEXMESH:
    case PxGeometryType::eTRIANGLEMESH:
        return PxMakeBulletMeshShape(geometry);
    case PxGeometryType::eHEIGHTFIELD:
        return PxMakeBulletHeightFieldShape(static_cast<const PxHeightFieldGeometry&>(geometry));
    default:
        return nullptr;
    }
}
} // namespace

// --- materials ---

PxMaterial::PxMaterial(PxPhysics& physics, PxU16 index, PxReal staticFriction, PxReal dynamicFriction,
                       PxReal restitution)
    : m_Physics(physics), m_Index(index), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction),
      m_Restitution(restitution)
{
}

void PxMaterial::release()
{
    // The reference is copied out first because m_Physics can't be read after the destructor. The
    // table entry must go before it too, as forgetMaterial reads the material's index.
    PxPhysics& physics = m_Physics;
    physics.forgetMaterial(*this);
    this->~PxMaterial();
    physics.deallocate(this);
}

// --- shapes ---

PxShape::PxShape(PxPhysics& physics, const PxGeometry& geometry, btCollisionShape* shape, PxMaterial* material,
                 bool exclusive, PxShapeFlags flags)
    : m_Physics(physics), m_GeometryType(geometry.getType()), m_BulletShape(shape), m_Material(material),
      m_Exclusive(exclusive), m_Flags(flags)
{
    m_BulletShape->setUserPointer(this);
    TakeMeshGeometry(geometry);
}

PxShape::~PxShape()
{
    // The Bullet shape goes first because it may refer to the mesh's data. Storing an empty
    // geometry then drops the reference to the mesh.
    delete m_BulletShape;
    TakeMeshGeometry(PxGeometry());
}

// Replaces the stored geometry and moves this shape's mesh reference along with it. Convex meshes,
// triangle meshes and height fields are counted; other types are just stored.
void PxShape::TakeMeshGeometry(const PxGeometry& geometry)
{
    // The new mesh is referenced before the old one goes: both may be the same mesh.
    if (geometry.getType() == PxGeometryType::eCONVEXMESH)
        static_cast<const PxConvexMeshGeometry&>(geometry).convexMesh->acquireReference();
    else if (geometry.getType() == PxGeometryType::eTRIANGLEMESH)
        static_cast<const PxTriangleMeshGeometry&>(geometry).triangleMesh->acquireReference();
    else if (geometry.getType() == PxGeometryType::eHEIGHTFIELD)
        static_cast<const PxHeightFieldGeometry&>(geometry).heightField->acquireReference();
    // The copy keeps the old mesh pointer, since storeAny overwrites the holder. With the same
    // mesh on both sides and a count of 1, the count goes 1, 2, 1 and doesn't touch zero.
    const PxGeometryHolder old = m_MeshGeometry;
    m_MeshGeometry.storeAny(geometry);
    if (old.getType() == PxGeometryType::eCONVEXMESH)
        static_cast<const PxConvexMeshGeometry&>(old.any()).convexMesh->release();
    else if (old.getType() == PxGeometryType::eTRIANGLEMESH)
        static_cast<const PxTriangleMeshGeometry&>(old.any()).triangleMesh->release();
    else if (old.getType() == PxGeometryType::eHEIGHTFIELD)
        static_cast<const PxHeightFieldGeometry&>(old.any()).heightField->release();
}

// The three mesh getters read the stored holder, not the Bullet shape. On a type mismatch they
// return false and leave out as it was.
bool PxShape::getConvexMeshGeometry(PxConvexMeshGeometry& out) const
{
    if (m_GeometryType != PxGeometryType::eCONVEXMESH)
        return false;
    out = static_cast<const PxConvexMeshGeometry&>(m_MeshGeometry.any());
    return true;
}

bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const
{
    if (m_GeometryType != PxGeometryType::eTRIANGLEMESH)
        return false;
    out = static_cast<const PxTriangleMeshGeometry&>(m_MeshGeometry.any());
    return true;
}

bool PxShape::getHeightFieldGeometry(PxHeightFieldGeometry& out) const
{
    if (m_GeometryType != PxGeometryType::eHEIGHTFIELD)
        return false;
    out = static_cast<const PxHeightFieldGeometry&>(m_MeshGeometry.any());
    return true;
}

// Drops one reference and destroys the shape with the last: with two holders, the first call only
// counts down from 2 to 1.
void PxShape::release()
{
    if (--m_References > 0)
        return;
    PxPhysics& physics = m_Physics;
    this->~PxShape();
    physics.deallocate(this);
}

bool PxShape::getBoxGeometry(PxBoxGeometry& out) const
{
    if (m_GeometryType != PxGeometryType::eBOX)
        return false;
    // With the margin included, the result matches the extents the box was made with, whatever
    // part of them Bullet stores as margin.
    const btVector3 half = static_cast<const btBoxShape*>(m_BulletShape)->getHalfExtentsWithMargin();
    out = PxBoxGeometry(PxVec3(half.x(), half.y(), half.z()));
    return true;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& out) const
{
    if (m_GeometryType != PxGeometryType::eSPHERE)
        return false;
    out = PxSphereGeometry(static_cast<const btSphereShape*>(m_BulletShape)->getRadius());
    return true;
}

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& out) const
{
    if (m_GeometryType != PxGeometryType::eCAPSULE)
        return false;
    const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(m_BulletShape);
    out = PxCapsuleGeometry(capsule->getRadius(), capsule->getHalfHeight());
    return true;
}

// Returns a reference into this holder, so the holder has to outlive its use. A type that storeAny
// doesn't know was stored as eINVALID and gives the empty geometry.
const PxGeometry& PxGeometryHolder::any() const
{
    switch (m_Type)
    {
    case PxGeometryType::eBOX:
        return m_Box;
    case PxGeometryType::eSPHERE:
        return m_Sphere;
    case PxGeometryType::eCAPSULE:
        return m_Capsule;
    case PxGeometryType::eCONVEXMESH:
        return m_Convex;
    case PxGeometryType::eTRIANGLEMESH:
        return m_Triangles;
    case PxGeometryType::eHEIGHTFIELD:
        return m_HeightField;
    default:
        return m_None;
    }
}

void PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
    m_Type = geometry.getType();
    switch (m_Type)
    {
    case PxGeometryType::eBOX:
        m_Box = static_cast<const PxBoxGeometry&>(geometry);
        break;
    case PxGeometryType::eSPHERE:
        m_Sphere = static_cast<const PxSphereGeometry&>(geometry);
        break;
    case PxGeometryType::eCAPSULE:
        m_Capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        break;
    case PxGeometryType::eCONVEXMESH:
        m_Convex = static_cast<const PxConvexMeshGeometry&>(geometry);
        break;
    case PxGeometryType::eTRIANGLEMESH:
        m_Triangles = static_cast<const PxTriangleMeshGeometry&>(geometry);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        m_HeightField = static_cast<const PxHeightFieldGeometry&>(geometry);
        break;
    default:
        m_Type = PxGeometryType::eINVALID;
        break;
    }
}

// Primitives are rebuilt from the Bullet shape and meshes come from the stored holder. At most one
// getter succeeds, as they all test m_GeometryType.
PxGeometryHolder PxShape::getGeometry() const
{
    PxGeometryHolder holder;
    PxBoxGeometry box;
    PxSphereGeometry sphere;
    PxCapsuleGeometry capsule;
    if (getBoxGeometry(box))
        holder.storeAny(box);
    else if (getSphereGeometry(sphere))
        holder.storeAny(sphere);
    else if (getCapsuleGeometry(capsule))
        holder.storeAny(capsule);
    else
        holder = m_MeshGeometry;
    return holder;
}

// Swaps the geometry for another of the same type: a box can get new extents but can't turn into a
// sphere. On error the old geometry stays.
void PxShape::setGeometry(const PxGeometry& geometry)
{
    btCollisionShape* shape = geometry.getType() == m_GeometryType ? MakeBulletShape(geometry) : nullptr;
    if (shape == nullptr)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                        "PxShape::setGeometry: invalid geometry, or another type than the shape's.");
        return;
    }
    shape->setUserPointer(this);
    // The actor's compound still points at the old one until it is rebuilt; the old Bullet shape may
    // refer to the old mesh, which goes only after it.
    btCollisionShape* old = m_BulletShape;
    m_BulletShape = shape;
    if (m_Actor != nullptr)
        m_Actor->RebuildCompound();
    delete old;
    TakeMeshGeometry(geometry);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    m_LocalPose = pose;
    if (m_Actor != nullptr)
        m_Actor->RebuildCompound();
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    // Edits a copy and goes through setFlags, so the trigger rule holds here too. To turn a
    // simulation shape into a trigger, clear eSIMULATION_SHAPE first; setting eTRIGGER_SHAPE while
    // it is on is refused.
    PxShapeFlags flags = m_Flags;
    if (value)
        flags.set(flag);
    else
        flags.clear(flag);
    setFlags(flags);
}

void PxShape::setFlags(PxShapeFlags flags)
{
    if (flags.isSet(PxShapeFlag::eTRIGGER_SHAPE) && flags.isSet(PxShapeFlag::eSIMULATION_SHAPE))
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                        "PxShape::setFlag(s): triggers and simulation shapes are mutually exclusive.");
        return;
    }
    m_Flags = flags;
    if (m_Actor != nullptr)
        m_Actor->RebuildCompound();
}

void PxShape::setMaterials(PxMaterial* const* materials, PxU16 count)
{
    if (count == 0 || materials == nullptr || materials[0] == nullptr)
    {
        m_Physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                        "PxShape::setMaterials: a shape needs a material.");
        return;
    }
    // A shape has one material: with a count of 3, the second and third entries are ignored.
    m_Material = materials[0];
    if (m_Actor != nullptr)
        m_Actor->RebuildCompound();
}

PxU32 PxShape::getMaterials(PxMaterial** buffer, PxU32 size) const
{
    if (size == 0 || m_Material == nullptr)
        return 0;
    buffer[0] = m_Material;
    return 1;
}

// --- the visual debugger ---

PxPvdTransport::PxPvdTransport(const char* target, int port) : m_Port(port)
{
    // strncpy writes no terminator when the source fills the limit, so the last byte is set by
    // hand. A longer target is cut, and null becomes an empty string.
    std::strncpy(m_Target, target != nullptr ? target : "", sizeof(m_Target) - 1);
    m_Target[sizeof(m_Target) - 1] = '\0';
}

void PxPvdTransport::release()
{
    PxFoundation* foundation = PxGetFoundation();
    this->~PxPvdTransport();
    foundation->getAllocatorCallback().deallocate(this);
}

PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char* host, int port, unsigned)
{
    PxFoundation* foundation = PxGetFoundation();
    if (foundation == nullptr)
        return nullptr;
    void* block = foundation->getAllocatorCallback().allocate(sizeof(PxPvdTransport), "PxPvdTransport", __FILE__,
                                                              __LINE__);
    return new (block) PxPvdTransport(host, port);
}

PxPvdTransport* PxDefaultPvdFileTransportCreate(const char* name)
{
    // A file transport is the same object with the file name as its target and port 0.
    return PxDefaultPvdSocketTransportCreate(name, 0, 0);
}

bool PxPvd::connect(PxPvdTransport& transport, PxPvdInstrumentationFlags)
{
    return transport.connect();
}

void PxPvd::release()
{
    PxFoundation* foundation = PxGetFoundation();
    this->~PxPvd();
    foundation->getAllocatorCallback().deallocate(this);
}

PxPvd* PxCreatePvd(PxFoundation& foundation)
{
    void* block = foundation.getAllocatorCallback().allocate(sizeof(PxPvd), "PxPvd", __FILE__, __LINE__);
    return new (block) PxPvd();
}

// --- cooking and extensions ---

void PxCooking::release()
{
    // Through the allocator it came from: a cooking object may outlive its foundation's end.
    PxAllocatorCallback& allocator = m_Allocator;
    this->~PxCooking();
    allocator.deallocate(this);
}

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != PX_PHYSICS_VERSION || !params.scale.isValid())
    {
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxCreateCooking: wrong version or invalid tolerances scale.");
        return nullptr;
    }
    void* block = foundation.getAllocatorCallback().allocate(sizeof(PxCooking), "PxCooking", __FILE__, __LINE__);
    return new (block) PxCooking(foundation, params);
}

bool PxInitExtensions(PxPhysics& physics, PxPvd*)
{
    // Opens the extensions only for the physics object that PxCreatePhysics made. A call with
    // another object returns false and also leaves them closed, even if they were open before.
    s_ExtensionsOpen = &physics == s_Physics;
    return s_ExtensionsOpen;
}

void PxCloseExtensions()
{
    s_ExtensionsOpen = false;
}

bool PxAreExtensionsOpen()
{
    return s_ExtensionsOpen;
}

void PxRegisterUnifiedHeightFields(PxPhysics& physics)
{
    physics.setHeightFieldKind(PxHeightFieldKind::eUNIFIED);
}

void PxRegisterHeightFields(PxPhysics& physics)
{
    physics.setHeightFieldKind(PxHeightFieldKind::eLEGACY);
}

// --- the physics object ---

PxPhysics::PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale, PxPvd* pvd)
    : m_Foundation(foundation), m_Scale(scale), m_Pvd(pvd)
{
    // The table has to exist and hold only nulls before createMaterial runs, which takes null for
    // a free slot.
    m_Materials = static_cast<PxMaterial**>(allocate(sizeof(PxMaterial*) * kMaxMaterials, "PxMaterialTable", __LINE__));
    std::memset(m_Materials, 0, sizeof(PxMaterial*) * kMaxMaterials);
    // This material belongs to the physics object: the destructor releases it from slot 0, and
    // PxPhysics::release leaves it out of the number it reports.
    createMaterial(kFirstMaterialFriction, kFirstMaterialFriction, 0.0f);
    // A dispatcher of its own lets PxGeometryQuery::sweep run its pair tests without a scene.
    m_QueryConfiguration = new btDefaultCollisionConfiguration();
    m_QueryDispatcher = new btCollisionDispatcher(m_QueryConfiguration);
}

PxPhysics::~PxPhysics()
{
    delete m_SpareSceneConfiguration;
    // The dispatcher goes before the configuration, whose pools it uses.
    delete m_QueryDispatcher;
    delete m_QueryConfiguration;
    // Releasing the material calls forgetMaterial, which writes to the table, so the table is
    // freed last.
    m_Materials[0]->release();
    deallocate(m_Materials);
}

void PxPhysics::release()
{
    // Live objects are reported but don't stop the release. The physics object's own material
    // isn't counted: with three others alive, m_MaterialCount is 4 and the message says 3.
    if (m_SceneCount > 0 || m_MaterialCount > 1)
        m_Foundation.error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                           "PxPhysics::release: %u scenes and %u materials are still alive.", m_SceneCount,
                           m_MaterialCount - 1);
    s_Physics = nullptr;
    PxAllocatorCallback& allocator = m_Foundation.getAllocatorCallback();
    this->~PxPhysics();
    allocator.deallocate(this);
}

btDefaultCollisionConfiguration* PxPhysics::takeSceneConfiguration()
{
    // The caller owns the configuration from here on. Clearing the member keeps two scenes from
    // being given the same spare.
    btDefaultCollisionConfiguration* configuration = m_SpareSceneConfiguration;
    m_SpareSceneConfiguration = nullptr;
    return configuration != nullptr ? configuration : new btDefaultCollisionConfiguration();
}

void PxPhysics::keepSceneConfiguration(btDefaultCollisionConfiguration* configuration)
{
    // A pool is empty when its blocks are all free: 4095 free out of 4096 means that one is still
    // in use.
    const auto empty = [](const btPoolAllocator* pool) { return pool->getFreeCount() == pool->getMaxCount(); };
    // Takes ownership either way. At most one spare is kept, and only with both pools fully free;
    // otherwise the configuration is deleted, so whatever uses it has to be gone by now.
    if (m_SpareSceneConfiguration == nullptr && empty(configuration->getPersistentManifoldPool()) &&
        empty(configuration->getCollisionAlgorithmPool()))
        m_SpareSceneConfiguration = configuration;
    else
        delete configuration;
}

void* PxPhysics::allocate(size_t size, const char* typeName, int line)
{
    return m_Foundation.getAllocatorCallback().allocate(size, typeName, __FILE__, line);
}

void PxPhysics::deallocate(void* block)
{
    m_Foundation.getAllocatorCallback().deallocate(block);
}

PxMaterial* PxPhysics::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
{
    if (m_MaterialCount == kMaxMaterials)
    {
        m_Foundation.error(PxErrorCode::eOUT_OF_MEMORY, __FILE__, __LINE__,
                           "PxPhysics::createMaterial: at most %u materials can exist.", kMaxMaterials);
        return nullptr;
    }
    // Slots below m_LowestFreeMaterial are all in use, so the search starts there. With slots 0 to
    // 2 taken and slot 1 released, the next material gets 1 and the mark moves to 2; the one after
    // finds 2 taken and gets 3.
    PxU32 index = m_LowestFreeMaterial;
    // The count check above guarantees a null slot, so the loop ends inside the table.
    while (m_Materials[index] != nullptr)
        ++index;
    m_LowestFreeMaterial = index + 1;
    void* block = allocate(sizeof(PxMaterial), "PxMaterial", __LINE__);
    PxMaterial* material =
        new (block) PxMaterial(*this, static_cast<PxU16>(index), staticFriction, dynamicFriction, restitution);
    m_Materials[index] = material;
    ++m_MaterialCount;
    return material;
}

void PxPhysics::forgetMaterial(PxMaterial& material)
{
    m_Materials[material.getIndex()] = nullptr;
    --m_MaterialCount;
    // The mark only moves down here; raising it would hide free slots below it.
    if (material.getIndex() < m_LowestFreeMaterial)
        m_LowestFreeMaterial = material.getIndex();
}

// start counts live materials, not slots: with slots 0, 2 and 5 in use, start 1 and size 1 write
// the material of slot 2 and return 1.
PxU32 PxPhysics::getMaterials(PxMaterial** buffer, PxU32 size, PxU32 start) const
{
    PxU32 seen = 0;
    PxU32 written = 0;
    for (PxU32 i = 0; i < kMaxMaterials && seen < m_MaterialCount && written < size; ++i)
    {
        if (m_Materials[i] == nullptr)
            continue;
        if (seen++ >= start)
            buffer[written++] = m_Materials[i];
    }
    return written;
}


PxShape* PxPhysics::createShape(const PxGeometry& geometry, PxMaterial& material, bool isExclusive, PxShapeFlags flags)
{
    // The Bullet shape is made first: if that fails, no block has been allocated and there is
    // nothing to undo. The new PxShape takes ownership of it.
    btCollisionShape* shape = MakeBulletShape(geometry);
    if (shape == nullptr)
    {
        m_Foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                           "PxPhysics::createShape: invalid geometry.");
        return nullptr;
    }
    void* block = allocate(sizeof(PxShape), "PxShape", __LINE__);
    return new (block) PxShape(*this, geometry, shape, &material, isExclusive, flags);
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    void* block = allocate(sizeof(PxRigidStatic), "PxRigidStatic", __LINE__);
    return new (block) PxRigidStatic(*this, PxActorType::eRIGID_STATIC, pose);
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    void* block = allocate(sizeof(PxRigidDynamic), "PxRigidDynamic", __LINE__);
    return new (block) PxRigidDynamic(*this, PxActorType::eRIGID_DYNAMIC, pose);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        m_Foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                           "PxPhysics::createScene: the scene description is invalid (it needs a filter shader and "
                           "a CPU dispatcher).");
        return nullptr;
    }
    void* block = allocate(sizeof(PxScene), "PxScene", __LINE__);
    ++m_SceneCount;
    return new (block) PxScene(*this, desc);
}

PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, PxPvd* pvd)
{
    // The foundation passed must be the one PxGetFoundation returns, and no other physics object
    // may exist. The checks precede the allocation, so a refusal leaves nothing to free.
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundation() || !scale.isValid() || s_Physics != nullptr)
    {
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxCreatePhysics: wrong version, foundation or tolerances scale, or a physics object "
                         "exists already.");
        return nullptr;
    }
    void* block = foundation.getAllocatorCallback().allocate(sizeof(PxPhysics), "PxPhysics", __FILE__, __LINE__);
    s_Physics = new (block) PxPhysics(foundation, scale, pvd);
    return s_Physics;
}

PxPhysics* PxGetPhysics()
{
    return s_Physics;
}
} // namespace physx
