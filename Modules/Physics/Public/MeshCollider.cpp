/*
 * Turns a mesh, the convex setting and the transform's world scale into a kit shape. Create does
 * the full rebuild: it drops the old shape, joins the mesh's user list, takes a kit mesh from
 * GetKitMesh and passes it to CreateShapeWithMesh, which builds the shape or queues a refusal.
 * ScaleChanged instead swaps the geometry inside a live shape. m_SharedKitMesh must describe the
 * mesh the current shape uses, because GetOwnedKitMesh relies on it to decide what this collider
 * may release.
 */
#include "Modules/Physics/Public/MeshCollider.h"

#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Renderers/MeshFilter.h"

#include <cmath>

QUARN_IMPLEMENT_OBJECT(MeshCollider, 64, "", TypeFlags::None)

namespace MeshColliderCpp
{
constexpr const char* kSourceFile = "Modules/Physics/Public/MeshCollider.cpp";
constexpr int kTriggerLine = 300;
constexpr int kReadableLine = 301;
constexpr int kScaleLine = 302;
constexpr FieldMetaFlags kCookingOptionsMetaFlags = 0x800000;

void OnModifyMessage(Object* receiver, int32_t, MessageData*)
{
    // The callback is registered under this class's type, so the receiver is a MeshCollider and
    // the unchecked cast holds.
    static_cast<MeshCollider*>(receiver)->OnMeshModified();
}

void OnDeleteMessage(Object* receiver, int32_t, MessageData*)
{
    static_cast<MeshCollider*>(receiver)->OnMeshDeleted();
}

// One sub-mesh with a surface topology and at least three indices is enough. A mesh made only of
// lines and points gives false, and GetKitMesh then stops before any cooking.
bool HasTriangles(const Mesh& mesh)
{
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(i);
        if (!IsLineOrPointTopology(subMesh.topology) && subMesh.indexCount >= 3)
            return true;
    }
    return false;
}

physx::PxMeshScale KitScale(const Vector3f& scale)
{
    // The scale's rotation stays at identity, so only a scale along the mesh's own axes can be
    // passed this way; a skewed one has to be baked into the vertices.
    return physx::PxMeshScale(ToKit(scale));
}
} // namespace MeshColliderCpp

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode)
{
    m_MeshUserNode.owner = this;
}

MeshCollider::~MeshCollider()
{
    // The nodes are members of the collider, so a list still linking them would point into freed
    // memory.
    UnlinkNodes();
}

void MeshCollider::InitializeClass()
{
    // A modified mesh only marks the collider dirty, and the shape stays until a later rebuild; a
    // deleted mesh drops the shape at once.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMesh, &MeshColliderCpp::OnModifyMessage,
                                    kOnDidModifyMesh.parameterType);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMeshDelete, &MeshColliderCpp::OnDeleteMessage,
                                    kOnDidModifyMeshDelete.parameterType);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Remapping deals with object references only, so the plain values are skipped.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        return;
    }
    transfer.Transfer(m_Convex, "m_Convex");
    // The flag before this is shorter than the 32-bit options after it; the padding keeps them at
    // the offset the stored layout has.
    transfer.Align();
    transfer.Transfer(m_CookingOptions, "m_CookingOptions", MeshColliderCpp::kCookingOptionsMetaFlags);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MeshCollider)

void MeshCollider::LinkMeshUser(Mesh& mesh)
{
    // The single node can sit in one mesh's list at a time, so the old link goes first.
    UnlinkMeshUser();
    mesh.AddObjectUser(m_MeshUserNode);
    m_UserListMesh = &mesh;
}

void MeshCollider::UnlinkMeshUser()
{
    // A mesh that went unlinked the node itself.
    if (m_MeshUserNode.IsLinked() && m_UserListMesh != nullptr)
        m_UserListMesh->RemoveObjectUser(m_MeshUserNode);
    // Cleared even when the node was no longer linked, so no pointer to a mesh that has gone is
    // kept.
    m_UserListMesh = nullptr;
}

// Takes the collider out of the three lists that can hold it: the mesh's users, the body's concave
// colliders and the manager's queued refusals.
void MeshCollider::UnlinkNodes()
{
    UnlinkMeshUser();
    m_BodyNode.RemoveFromList();
    m_PendingMessage.m_Node.RemoveFromList();
}

void MeshCollider::PreDestroyCleanup()
{
    WaitForPendingJobs();
    // A shape still held keeps its kit mesh only through this collider's cleanup.
    if (m_Shape != nullptr)
        Cleanup();
    // Cleanup unlinks as well, but it is skipped without a shape, and a refused concave collider
    // has no shape while it still waits in the body's list and the message queue.
    UnlinkNodes();
    Super::PreDestroyCleanup();
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    WaitForPendingJobs();
    if (m_Shape != nullptr)
    {
        // Loading can change m_Convex under a live shape, so the shape's own geometry type tells
        // which kind was built.
        const bool shapeConvex = m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH;
        if (m_Convex != shapeConvex)
            SetConvex(m_Convex);
        // SetConvex may have ended without a shape, for instance a concave collider under a
        // dynamic body, hence the second test. After a successful rebuild, SetSharedMesh finds the
        // mesh applied and not dirty and returns.
        if (m_Shape != nullptr)
            SetSharedMesh(m_Mesh);
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::Reset()
{
    WaitForPendingJobs();
    Super::Reset();
    m_Convex = false;
    m_CookingOptions = kDefaultCookingOptions;
    m_AppliedCookingOptions = kDefaultCookingOptions;
    // The mesh reference is kept; the dirty mark makes the next SetSharedMesh rebuild even for the
    // same mesh.
    m_MeshDirty = 1;
}

void MeshCollider::ResetFromSurroundings()
{
    WaitForPendingJobs();
    // Tests the stored ID and not the object, so any reference already set is left alone.
    if (GetGameObjectPtr() == nullptr || m_Mesh.GetInstanceID() != 0)
        return;
    const MeshFilter* filter = GetGameObject().QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return;
    const PPtr<Mesh> old = m_Mesh;
    m_Mesh = filter->GetSharedMesh();
    if (!(m_Mesh == old) && GetGameObject().IsActive())
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    // Only switching a trigger on for a concave collider is refused; switching it off passes for
    // either kind.
    QUARN_LOG_RETURN_VOID_IF(trigger && !m_Convex, kModeError, kConcaveTriggerError, MeshColliderCpp::kSourceFile,
                             MeshColliderCpp::kTriggerLine, GetInstanceID());
    Super::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    WaitForPendingJobs();
    QUARN_LOG_RETURN_VOID_IF(GetIsTrigger() && !convex, kModeError, kConcaveTriggerError, MeshColliderCpp::kSourceFile,
                             MeshColliderCpp::kTriggerLine, GetInstanceID());
    // Must be set before Create, which reads it to choose between hull and triangles.
    m_Convex = convex;
    // A disabled collider keeps no shape, whatever its kind.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    WaitForPendingJobs();
    // A mesh edited in place keeps the same reference, so the dirty mark is what lets it through
    // to a rebuild.
    if (mesh == m_AppliedMesh && m_MeshDirty == 0)
        return;
    // Stored even while the object is inactive or the collider disabled, so that a later Create
    // picks it up.
    m_Mesh = mesh;
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}

bool MeshCollider::NeedsScaleBaking(bool convex, const Matrix3x3f& scale, uint8_t scaleClass)
{
    // PhysX takes a negative scale for triangle meshes but not for convex ones, so (-1, 1, 1)
    // bakes a convex collider while a concave one goes on to the skew test.
    if (convex && (scale.Get(0, 0) < 0.0f || scale.Get(1, 1) < 0.0f || scale.Get(2, 2) < 0.0f))
        return true;
    if ((scaleClass & ScaleClass::kScaledNonUniformly) == 0)
        return false;
    // Off-diagonal terms mean skew: a term of 0.5 forces baking, while 0.005 is below the
    // tolerance and is ignored.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && std::fabs(scale.Get(row, column)) > kSkewTolerance)
                return true;
    return false;
}

physx::PxBase* MeshCollider::GetKitMesh(Vector3f& geometryScale, bool& shared)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || !MeshColliderCpp::HasTriangles(*mesh) ||
        GetGameObjectPtr() == nullptr)
        return nullptr;
    Transform& transform = *GetGameObject().QueryTransform();
    const uint8_t scaleClass = transform.GetCombinedScaleClass();
    const Matrix3x3f matrix = transform.GetWorldScaleMatrix();
    // Looked up now, while the shape and m_SharedKitMesh still describe the previous mesh.
    physx::PxBase* old = GetOwnedKitMesh();
    physx::PxBase* made = nullptr;
    if (m_CookingOptions != kDefaultCookingOptions || NeedsScaleBaking(m_Convex, matrix, scaleClass))
    {
        QUARN_LOG_RETURN_IF(!mesh->GetIsReadable(), nullptr, kModeError,
                            Format(kNotReadableFormat, GetGameObject().GetName(), mesh->GetName()).c_str(),
                            MeshColliderCpp::kSourceFile, MeshColliderCpp::kReadableLine, GetInstanceID());
        made = CreateKitMeshWithOptions(*mesh, m_Convex, m_CookingOptions, matrix, scaleClass);
        // The cooked vertices already contain the scale; passing it again would turn a scale of 2
        // into 4.
        geometryScale = Vector3f(1.0f, 1.0f, 1.0f);
        shared = false;
    }
    else
    {
        MeshCollisionData& data = mesh->GetCollisionData();
        made = m_Convex ? data.GetConvexMesh(*mesh) : data.GetTriangleMesh(*mesh);
        // The shared mesh is unscaled, so each collider using it brings its own scale in the
        // geometry.
        geometryScale = Vector3f(matrix.Get(0, 0), matrix.Get(1, 1), matrix.Get(2, 2));
        shared = true;
    }
    // The old mesh goes only once a replacement exists; after a failed cook the shape goes on
    // using it. PhysX counts references, so a shape still holding the released mesh keeps it alive
    // until its geometry is swapped.
    if (old != nullptr && made != nullptr)
        ReleaseKitMesh(old);
    return made;
}

physx::PxBase* MeshCollider::GetOwnedKitMesh() const
{
    if (m_Shape == nullptr || m_SharedKitMesh)
        return nullptr;
    // Asks the shape and not m_Convex, because SetConvex changes the setting while the old shape
    // still exists.
    if (m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH)
    {
        physx::PxConvexMeshGeometry convex;
        return m_Shape->getConvexMeshGeometry(convex) ? convex.convexMesh : nullptr;
    }
    physx::PxTriangleMeshGeometry triangles;
    return m_Shape->getTriangleMeshGeometry(triangles) ? triangles.triangleMesh : nullptr;
}

void MeshCollider::CreateShapeWithMesh(physx::PxBase* mesh, const Rigidbody* ignore, const Vector3f& geometryScale)
{
    using namespace MeshColliderCpp;
    if (mesh == nullptr)
        return;
    WaitForPendingJobs();
    // A refusal queued by an earlier attempt no longer describes this one.
    m_PendingMessage.m_Node.RemoveFromList();
    const physx::PxConcreteType::Enum kind = mesh->getConcreteType();
    // The setting and the mesh's real type must agree, since the casts below are unchecked.
    if (m_Convex && kind == physx::PxConcreteType::eCONVEX_MESH)
    {
        CreateWithGeometry(
            physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(mesh), KitScale(geometryScale)), ignore);
    }
    else if (!m_Convex && kind == physx::PxConcreteType::eTRIANGLE_MESH_BVH33)
    {
        Rigidbody* body = FindAttachedRigidbody(ignore);
        bool allowed = true;
        if (body != nullptr)
        {
            // Joins the body's list before the kinematic test, so a refused collider is there when
            // the body later becomes kinematic.
            body->AddConcaveMeshCollider(m_BodyNode);
            allowed = body->GetIsKinematic();
        }
        if (allowed && !GetIsTrigger())
        {
            CreateWithGeometry(
                physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(mesh), KitScale(geometryScale)),
                ignore);
        }
        else if (PhysicsManager* manager = GetPhysicsManagerPtr())
        {
            // When both rules are broken, a trigger under a dynamic body, allowed is false and the
            // dynamic body is the one reported.
            m_PendingMessage.m_Message = GetIsTrigger() && allowed ? kConcaveTriggerRefusal : kConcaveDynamicRefusal;
            m_PendingMessage.m_ColliderInstanceID = GetInstanceID();
            m_PendingMessage.m_IsWarning = false;
            manager->QueueColliderMessage(m_PendingMessage);
        }
    }
    // A mesh cooked for this collider that no shape took would be lost.
    if (m_Shape == nullptr && !m_SharedKitMesh)
        ReleaseKitMesh(mesh);
}

void MeshCollider::Create(const Rigidbody* ignore)
{
    WaitForPendingJobs();
    if (m_Shape != nullptr)
        Cleanup();
    // Cleanup ran only if there was a shape; a collider refused earlier is still in its body's
    // list here.
    m_BodyNode.RemoveFromList();
    m_AppliedMesh = m_Mesh;
    m_AppliedCookingOptions = m_CookingOptions;
    // Linked before the kit mesh is made, so changes to the mesh reach the collider even when no
    // shape results.
    if (Mesh* mesh = m_Mesh)
        LinkMeshUser(*mesh);
    Vector3f geometryScale;
    bool shared = false;
    physx::PxBase* kitMesh = GetKitMesh(geometryScale, shared);
    if (kitMesh == nullptr)
        return;
    // CreateShapeWithMesh reads this to decide whether a mesh that no shape took must be released.
    m_SharedKitMesh = shared;
    CreateShapeWithMesh(kitMesh, ignore, geometryScale);
    m_MeshDirty = 0;
}

void MeshCollider::Cleanup()
{
    WaitForPendingJobs();
    UnlinkNodes();
    // Fetched while the shape can still be asked, released after the base cleanup has let the
    // shape go. A shared mesh gives null here.
    physx::PxBase* owned = GetOwnedKitMesh();
    Super::Cleanup();
    ReleaseKitMesh(owned);
    m_MeshDirty = 0;
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    WaitForPendingJobs();
    Vector3f geometryScale;
    bool shared = false;
    physx::PxBase* kitMesh = GetKitMesh(geometryScale, shared);
    // On failure the shape keeps its old mesh and scale, and m_SharedKitMesh stays unchanged so
    // that it still describes that mesh.
    QUARN_LOG_RETURN_VOID_IF(kitMesh == nullptr, kModeWarning, kScaleFailedWarning, MeshColliderCpp::kSourceFile,
                             MeshColliderCpp::kScaleLine, GetInstanceID());
    m_SharedKitMesh = shared;
    const physx::PxMeshScale scale = MeshColliderCpp::KitScale(geometryScale);
    physx::PxConvexMeshGeometry convex;
    physx::PxTriangleMeshGeometry triangles;
    // The geometry is read, changed and written back, which preserves its other settings such as
    // the mesh flags.
    if (m_Convex && m_Shape->getConvexMeshGeometry(convex))
    {
        convex.scale = scale;
        convex.convexMesh = static_cast<physx::PxConvexMesh*>(kitMesh);
        m_Shape->setGeometry(convex);
    }
    else if (!m_Convex && m_Shape->getTriangleMeshGeometry(triangles))
    {
        triangles.scale = scale;
        triangles.triangleMesh = static_cast<physx::PxTriangleMesh*>(kitMesh);
        m_Shape->setGeometry(triangles);
    }
    UpdateAttachedBodyMass();
}

void MeshCollider::PoseChanged(bool centerChanged)
{
    if (m_Shape != nullptr)
    {
        ApplyPoseChange(centerChanged);
        return;
    }
    // Without a shape a move is another chance to build one, since an earlier attempt may have
    // failed or been refused.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}
