#pragma once
// BoxCollider (class ID 65): a box of "m_Size" about "m_Center", scaled by the world scale. Negative
// sizes or scales give the absolute box and a warning at the next step; a box fitted to a statically
// combined renderer at run time warns too. Main thread.
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"

class BoxCollider final : public Collider
{
    QUARN_DECLARE_OBJECT(BoxCollider, Collider)
    // Version 2: the collider part, "m_Size", "m_Center". Version 1 data stored "m_Extents" (half the
    // size) in place of the size.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // The smallest half extent the kit gets (2^-23).
    static constexpr float kMinHalfExtent = 1.1920929e-7f;
    static constexpr const char* kNegativeScaleWarning =
        "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and "
        "is likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use "
        "the convex MeshCollider.";
    static constexpr const char* kRuntimeWarning =
        "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined "
        "meshes cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in "
        "the Editor or avoid setting the GameObject to Static.";

    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the renderer's local bounds, else the defaults (the Reset that looks at the game object).
    void ResetFromSurroundings() override;
    void GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents) override;
    void Create(const Rigidbody* ignore) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void PoseChanged(bool centerChanged) override;
    void ComputeShapeMatrix(Transform& transform, Matrix4x4f& out) override;
    void UpdateStaticActorPose() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // The kit's half extents at the world scale times the factor; queues the negative-scale warning.
    Vector3f GetScaledHalfExtents(const Vector3f& factor);
    bool IsNegativeScaleWarningQueued() const { return m_NegativeScaleMessage.m_Node.IsInList(); }

protected:
    ~BoxCollider() override;

private:
    void UnlinkMessages();
    void ApplyGeometry();

    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    PendingColliderMessage m_NegativeScaleMessage;
    PendingColliderMessage m_RuntimeMessage;
};
