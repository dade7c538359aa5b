#pragma once
// MeshCollider (class ID 64): a collision shape made from an engine Mesh, its convex hull when
// "m_Convex" is set, else the triangles themselves (concave). A concave collider is static or sits on a
// kinematic body and is never a trigger: one that breaks the rule gets no shape and its refusal is
// reported once by the physics manager at the next step; a concave collider under a dynamic body waits
// in the body's list and gets its shape when the body becomes kinematic. The world scale reaches the
// kit as the geometry's scale where the kit can carry it, sharing the mesh's cooked meshes; otherwise
// (a mirrored convex collider, a concave one under a rotated non-uniform scale, cooking options other
// than the default) the scale is baked into a mesh cooked for this collider alone. Main thread.
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class MeshCollider final : public Collider
{
    QUARN_DECLARE_OBJECT(MeshCollider, Collider)
    // Version 3: the collider part, "m_Convex", padding to 4, "m_CookingOptions" (meta flags 0x800000),
    // padding to 4, "m_Mesh" ("PPtr<Mesh>"). The remapping transfer visits the mesh after the collider
    // part.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kDefaultCookingOptions = 14;
    // Off-diagonal scale terms up to this magnitude still count as an axis-aligned scale.
    static constexpr float kSkewTolerance = 0.01f;
    static constexpr const char* kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";
    static constexpr const char* kConcaveTriggerRefusal =
        "Non-convex MeshCollider cannot be used as a trigger since Quarn 5.\nIf you want to use this mesh as a "
        "trigger you have to make the MeshCollider convex.";
    static constexpr const char* kConcaveDynamicRefusal =
        "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Quarn 5.\nIf you want to "
        "use a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
    static constexpr const char* kNotReadableFormat =
        "This MeshCollider (GameObject: '%s' Mesh: '%s') requires the mesh to be marked as readable in order to be "
        "usable with the given transform.";
    static constexpr const char* kScaleFailedWarning =
        "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.";

    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    // Handlers for "OnDidModifyMesh" (the mesh is dirty) and "OnDidModifyMeshDelete" (the shape goes).
    static void InitializeClass();

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Takes the mesh filter's mesh when the collider has none.
    void ResetFromSurroundings() override;
    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* ignore) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void PoseChanged(bool centerChanged) override;

    // Nothing when the mesh is the one the shape was built from and it did not change since.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // A trigger cannot become concave (an error, nothing changes).
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    // Taken at the next shape build.
    void SetCookingOptions(int32_t options) { m_CookingOptions = options; }
    int32_t GetCookingOptions() const { return m_CookingOptions; }

    // The kit mesh for the mesh at the transform's scale, with the geometry scale it needs and whether it
    // is the mesh's shared one; null without a usable mesh, when cooking fails, or (after an error) when
    // a cook of its own is needed for a mesh that is not readable. A mesh of its own replaces the
    // previous one.
    physx::PxBase* GetKitMesh(Vector3f& geometryScale, bool& shared);
    // Whether the scale matrix must be baked into the vertices (flags are the transform's scale class).
    static bool NeedsScaleBaking(bool convex, const Matrix3x3f& scale, uint8_t scaleClass);
    // The shape's kit mesh when it belongs to this collider, else null.
    physx::PxBase* GetOwnedKitMesh() const;
    void CreateShapeWithMesh(physx::PxBase* mesh, const Rigidbody* ignore, const Vector3f& geometryScale);

    bool UsesSharedKitMesh() const { return m_SharedKitMesh; }
    bool IsMeshDirty() const { return m_MeshDirty != 0; }
    bool IsRefusalQueued() const { return m_PendingMessage.m_Node.IsInList(); }
    void OnMeshModified() { m_MeshDirty = 1; }
    void OnMeshDeleted() { Cleanup(); }

protected:
    ~MeshCollider() override;

private:
    void LinkMeshUser(Mesh& mesh);
    void UnlinkMeshUser();
    void UnlinkNodes();

    bool m_Convex = false;
    int32_t m_CookingOptions = kDefaultCookingOptions;
    PPtr<Mesh> m_Mesh;

    PPtr<Mesh> m_AppliedMesh;
    int32_t m_AppliedCookingOptions = kDefaultCookingOptions;
    bool m_SharedKitMesh = false;
    uint8_t m_MeshDirty = 1;
    MeshUserNode m_MeshUserNode;
    Mesh* m_UserListMesh = nullptr; // the mesh whose user list holds m_MeshUserNode, while linked
    ListNode<MeshCollider> m_BodyNode{this};
    PendingColliderMessage m_PendingMessage;
};
