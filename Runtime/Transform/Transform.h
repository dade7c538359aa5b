#pragma once
// Transform (class ID 4): the hierarchy node of a game object, always at index 0 of its component
// list. Holds the parent, the ordered children and the local position, rotation and scale.
//
// This is the part that game objects need (parent and child links, activation after a change of
// parent, the repairs of a game object's transforms); world matrices, the transform hierarchy
// record, scenes and change dispatch come with the transform subsystem.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Transform : public Component
{
    QUARN_DECLARE_OBJECT(Transform, Component)
public:
    Transform(MemLabelId label, ObjectCreationMode mode);

    // Identity local transform.
    void Reset() override;
    // Leaves the parent's child list; the children become roots. Then Component's clean-up.
    void PreDestroyCleanup() override;

    // --- hierarchy ---
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    // -1 when `child` is not a direct child.
    int32_t GetChildIndex(const Transform& child) const;
    // Appends this transform to the parent's children (null: becomes a root), then refreshes the
    // game object's activity. Refused (logged, false) when the parent is this transform or one of
    // its descendants, which would tie the hierarchy into a loop.
    bool SetParent(Transform* parent);
    // True when this transform is `ancestor` or lies below it.
    bool IsChildOrSameTransform(const Transform& ancestor) const;

    // --- local transform ---
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position) { m_LocalPosition = position; }
    void SetLocalRotation(const Quaternionf& rotation) { m_LocalRotation = rotation; }
    void SetLocalScale(const Vector3f& scale) { m_LocalScale = scale; }

    // --- repairs of a game object's transforms (no activation, no messages) ---
    // Merges this transform into `kept`, which stays: kept takes this one's place in its parent
    // (unless kept has a parent of its own) and adopts its children; this one ends detached and
    // childless. With copyLocal, kept takes this one's local position, rotation and scale (a
    // RectTransform takes x and y as its anchored position).
    void MergeInto(Transform& kept, bool copyLocal);
    // `replacement` (detached, childless) takes this transform's place under its parent and its
    // children; this one ends detached and childless.
    void HandOverHierarchyTo(Transform& replacement);

protected:
    ~Transform() override = default;

private:
    // Unlinks from the parent's child list and clears the parent, without activation.
    void DetachFromParent();

    Quaternionf m_LocalRotation = Quaternionf::Identity();
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    dynamic_array<Transform*> m_Children{kMemTransform};
    Transform* m_Father = nullptr;
};
