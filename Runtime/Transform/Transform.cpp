/*
 * Maintains a tree of transforms in which every link is stored twice, as m_Father in the child and
 * as an entry in the parent's ordered m_Children, so both sides have to change together. SetParent
 * is the checked route: it refuses loops, relinks through DetachFromParent and then refreshes the
 * GameObject's activation. MergeInto and HandOverHierarchyTo rewrite the links directly to
 * preserve sibling slots, and do not refresh activation themselves.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Transform/RectTransform.h"

QUARN_IMPLEMENT_OBJECT(Transform, 4, "", TypeFlags::None)

Transform::Transform(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = Vector3f();
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::PreDestroyCleanup()
{
    // Runs while m_Father is still set, since the parent's list entry is found through it.
    DetachFromParent();
    // Children must not keep a parent pointer into freed memory; they become roots.
    for (Transform* child : m_Children)
        child->m_Father = nullptr;
    m_Children.clear();
    Component::PreDestroyCleanup();
}

int32_t Transform::GetChildIndex(const Transform& child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == &child)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Climbs the m_Father chain from this transform, so it returns true for the transform itself and
// ends only at a root; a loop in the chain could keep it from ending.
bool Transform::IsChildOrSameTransform(const Transform& ancestor) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &ancestor)
            return true;
    }
    return false;
}

void Transform::DetachFromParent()
{
    if (m_Father == nullptr)
        return;
    const int32_t index = m_Father->GetChildIndex(*this);
    // Erasing shifts later siblings down by one and keeps their order.
    if (index >= 0)
        m_Father->m_Children.erase(m_Father->m_Children.begin() + index);
    m_Father = nullptr;
}

bool Transform::SetParent(Transform* parent)
{
    if (parent == m_Father)
        return true;
    // Tested before anything is unlinked, so a refused call leaves the tree as it was. With A
    // above B above C, A.SetParent(C) climbs C, B, A, finds A and returns false.
    QUARN_FAIL_RETURN_IF(parent != nullptr && parent->IsChildOrSameTransform(*this), false,
                         "A transform cannot become a child of itself or of one of its descendants.", GetInstanceID());
    DetachFromParent();
    if (parent != nullptr)
    {
        parent->m_Children.push_back(this);
        m_Father = parent;
    }
    // Comes after both sides are linked, and also runs when the transform has just become a root.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->RefreshActivation();
    return true;
}

void Transform::MergeInto(Transform& kept, bool copyLocal)
{
    if (&kept == this)
        return;
    // Only broken data puts the kept transform below this one; lifting it out first keeps the
    // adoption below from tying a loop.
    if (kept.m_Father != nullptr && kept.IsChildOrSameTransform(*this))
        kept.DetachFromParent();

    if (Transform* parent = m_Father)
    {
        const int32_t index = parent->GetChildIndex(*this);
        // With siblings [a, this, b], a parentless kept takes the slot, giving [a, kept, b]; a
        // kept that has a parent stays there, and the list shrinks to [a, b].
        if (kept.m_Father == nullptr && index >= 0)
        {
            parent->m_Children[static_cast<size_t>(index)] = &kept;
            kept.m_Father = parent;
        }
        else if (index >= 0)
        {
            parent->m_Children.erase(parent->m_Children.begin() + index);
        }
        m_Father = nullptr;
    }

    for (Transform* child : m_Children)
    {
        // A child that kept already lists is not added twice, but its father pointer is still set.
        if (kept.GetChildIndex(*child) < 0)
            kept.m_Children.push_back(child);
        child->m_Father = &kept;
    }
    m_Children.clear();

    if (copyLocal)
    {
        kept.m_LocalPosition = m_LocalPosition;
        kept.m_LocalRotation = m_LocalRotation;
        kept.m_LocalScale = m_LocalScale;
        if (RectTransform* rect = DynamicObjectCast<RectTransform>(&kept))
            rect->SetAnchoredPosition(Vector2f(m_LocalPosition.x, m_LocalPosition.y));
    }
}

void Transform::HandOverHierarchyTo(Transform& replacement)
{
    if (&replacement == this)
        return;
    // Leaves the old parent first, so that parent does not go on listing a transform that now
    // belongs elsewhere.
    replacement.DetachFromParent();
    if (Transform* parent = m_Father)
    {
        const int32_t index = parent->GetChildIndex(*this);
        if (index >= 0)
            parent->m_Children[static_cast<size_t>(index)] = &replacement;
        replacement.m_Father = parent;
        m_Father = nullptr;
    }
    // The swap moves the lists but not the children's father pointers, which the two loops below
    // bring back in line.
    m_Children.swap(replacement.m_Children);
    for (Transform* child : replacement.m_Children)
        child->m_Father = &replacement;
    // Children the replacement held before (none for a fresh one) stay with this transform.
    for (Transform* child : m_Children)
        child->m_Father = this;
}
