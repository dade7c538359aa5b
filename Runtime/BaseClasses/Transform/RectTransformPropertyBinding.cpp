/*
 * Exposes eleven float components of a rectangle transform to animation under attribute names.
 * Plain getter and setter functions, ten of the eleven pairs expanded from a macro, are gathered
 * by CreateBinding into one table, through which a value is read or written on a target object.
 * Writes go through the transform's own setters so that the layout follows the curve. Create and
 * Destroy share one static pointer: Create fills it and hands it to the animation module, Destroy
 * withdraws it there before freeing it.
 */
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"

namespace RectTransformPropertyBindingCpp
{
// Null outside the span between a successful Create and Destroy. The module receives this same
// pointer, but the deletion happens here.
RectTransformPropertyBinding::Binding* s_Binding = nullptr;

// The cast is unchecked: target must be a RectTransform, which is why Create registers the table
// under that type.
RectTransform& AsRect(Object& target)
{
    return static_cast<RectTransform&>(target);
}

// A setter that reported a change tells the script side that driven properties need reapplying.
void AfterLayoutSet(RectTransform& rect, bool changed)
{
    if (changed)
        rect.SendReapplyDrivenProperties();
}

float GetLocalZ(Object& target)
{
    return AsRect(target).GetLocalPosition().z;
}
void SetLocalZ(Object& target, float z)
{
    RectTransform& rect = AsRect(target);
    Vector3f position = rect.GetLocalPosition();
    // An exact compare, so a curve holding a constant depth costs no new layout. A NaN never
    // compares equal and is written on each call.
    if (position.z == z)
        return;
    position.z = z;
    rect.SetLocalPosition(position);
    // Lays out again with the message and the reapply call; x and y return to the pivot position.
    rect.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
}

// A getter and a setter of one component of a two-component layout value; the setter keeps the
// other component and goes through the layout setter.
#define QUARN_RECT_BINDING_PAIR(Name, Getter, Setter, Component)                                                    \
    float Get##Name(Object& target) { return AsRect(target).Getter().Component; }                                  \
    void Set##Name(Object& target, float value)                                                                    \
    {                                                                                                              \
        RectTransform& rect = AsRect(target);                                                                      \
        Vector2f current = rect.Getter();                                                                          \
        current.Component = value;                                                                                 \
        AfterLayoutSet(rect, rect.Setter(current));                                                                \
    }
// Setting x to 7 on an anchored position of (3, 4) reads (3, 4) and stores (7, 4). The read also
// folds a pending direct move into the anchored position, so the kept component is current.
QUARN_RECT_BINDING_PAIR(AnchoredX, GetAnchoredPosition, SetAnchoredPosition, x)
QUARN_RECT_BINDING_PAIR(AnchoredY, GetAnchoredPosition, SetAnchoredPosition, y)
QUARN_RECT_BINDING_PAIR(AnchorMinX, GetAnchorMin, SetAnchorMin, x)
QUARN_RECT_BINDING_PAIR(AnchorMinY, GetAnchorMin, SetAnchorMin, y)
QUARN_RECT_BINDING_PAIR(AnchorMaxX, GetAnchorMax, SetAnchorMax, x)
QUARN_RECT_BINDING_PAIR(AnchorMaxY, GetAnchorMax, SetAnchorMax, y)
QUARN_RECT_BINDING_PAIR(SizeDeltaX, GetSizeDelta, SetSizeDelta, x)
QUARN_RECT_BINDING_PAIR(SizeDeltaY, GetSizeDelta, SetSizeDelta, y)
QUARN_RECT_BINDING_PAIR(PivotX, GetPivot, SetPivot, x)
QUARN_RECT_BINDING_PAIR(PivotY, GetPivot, SetPivot, y)
#undef QUARN_RECT_BINDING_PAIR
} // namespace RectTransformPropertyBindingCpp

RectTransformPropertyBinding::Binding* RectTransformPropertyBinding::CreateBinding()
{
    using namespace RectTransformPropertyBindingCpp;
    Binding* binding = QUARN_NEW(Binding, kMemAnimation);
    // Attribute indices follow the order of these calls: this one gets 0, m_Pivot.y gets 10.
    // Reordering them changes what an index already looked up refers to.
    binding->Register("m_LocalPosition.z", &GetLocalZ, &SetLocalZ);
    binding->Register("m_AnchoredPosition.x", &GetAnchoredX, &SetAnchoredX);
    binding->Register("m_AnchoredPosition.y", &GetAnchoredY, &SetAnchoredY);
    binding->Register("m_AnchorMin.x", &GetAnchorMinX, &SetAnchorMinX);
    binding->Register("m_AnchorMin.y", &GetAnchorMinY, &SetAnchorMinY);
    binding->Register("m_AnchorMax.x", &GetAnchorMaxX, &SetAnchorMaxX);
    binding->Register("m_AnchorMax.y", &GetAnchorMaxY, &SetAnchorMaxY);
    binding->Register("m_SizeDelta.x", &GetSizeDeltaX, &SetSizeDeltaX);
    binding->Register("m_SizeDelta.y", &GetSizeDeltaY, &SetSizeDeltaY);
    binding->Register("m_Pivot.x", &GetPivotX, &SetPivotX);
    binding->Register("m_Pivot.y", &GetPivotY, &SetPivotY);
    return binding;
}

void RectTransformPropertyBinding::DestroyBinding(Binding* binding)
{
    // The label has to match the one CreateBinding allocated with.
    if (binding != nullptr)
        QUARN_DELETE(binding, kMemAnimation);
}

void RectTransformPropertyBinding::Create()
{
    using namespace RectTransformPropertyBindingCpp;
    IAnimationModule* module = GetAnimationModule();
    // A second call leaves the registered binding in place instead of leaking it.
    if (module == nullptr || s_Binding != nullptr)
        return;
    s_Binding = CreateBinding();
    module->RegisterBinding(RectTransform::GetTypeStatic(), kBindingKind, s_Binding);
}

void RectTransformPropertyBinding::Destroy()
{
    using namespace RectTransformPropertyBindingCpp;
    if (s_Binding == nullptr)
        return;
    // Unregistering comes before the deletion, so the module is not left with a pointer to freed
    // memory. If the module has already gone, the binding is still freed.
    if (IAnimationModule* module = GetAnimationModule())
        module->UnregisterBinding(kBindingKind);
    DestroyBinding(s_Binding);
    // Makes Get return null and lets a later Create start afresh.
    s_Binding = nullptr;
}

RectTransformPropertyBinding::Binding* RectTransformPropertyBinding::Get()
{
    return RectTransformPropertyBindingCpp::s_Binding;
}
