/*
 * Carries layout values between the script types and the native rectangle transform, and derives
 * offsets, corners and axis sizes from them. Each native is reached through an InternalCall
 * object, with vectors and rectangles passed as pointers to locals of the same layout. The derived
 * setters are built from the plain getters and setters, so they must work out their change from
 * the old values before the first write. GetWorldCorners builds on GetLocalCorners, and
 * SetSizeWithCurrentAnchors on GetParentSize.
 */
#include "ScriptAPI/Core/RectTransform.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Matrix4x4.h"

#include <cstddef>

namespace QuarnEngine
{
namespace RectTransformCpp
{
using ScriptRuntime::InternalCall;
using namespace ScriptBindingTypes;

// One name yields the signature type, the variable and the text the native is bound by, so the
// three cannot drift apart. constinit makes the compiler reject run-time initialisation, so the
// objects are ready before any dynamic static initialiser runs.
#define QUARN_RECT_TRANSFORM_NATIVE(name)                                                                             \
    constinit InternalCall<QuarnEngine_RectTransform__##name> s_##name("QuarnEngine.RectTransform::" #name)

QUARN_RECT_TRANSFORM_NATIVE(get_rect_Injected);
QUARN_RECT_TRANSFORM_NATIVE(get_anchorMin_Injected);
QUARN_RECT_TRANSFORM_NATIVE(set_anchorMin_Injected);
QUARN_RECT_TRANSFORM_NATIVE(get_anchorMax_Injected);
QUARN_RECT_TRANSFORM_NATIVE(set_anchorMax_Injected);
QUARN_RECT_TRANSFORM_NATIVE(get_anchoredPosition_Injected);
QUARN_RECT_TRANSFORM_NATIVE(set_anchoredPosition_Injected);
QUARN_RECT_TRANSFORM_NATIVE(get_sizeDelta_Injected);
QUARN_RECT_TRANSFORM_NATIVE(set_sizeDelta_Injected);
QUARN_RECT_TRANSFORM_NATIVE(get_pivot_Injected);
QUARN_RECT_TRANSFORM_NATIVE(set_pivot_Injected);
QUARN_RECT_TRANSFORM_NATIVE(SetLayoutAlongAxis);
QUARN_RECT_TRANSFORM_NATIVE(SetLayoutAlongAxisRun);

#undef QUARN_RECT_TRANSFORM_NATIVE

// The natives take and give the engine's vectors and rectangle, which share the script types' layout.
Vector2 ReadVector(InternalCall<QuarnEngine_RectTransform__get_pivot_Injected>& call, RectTransform* self)
{
    // The call type is named after the pivot getter, yet the other four vector getters pass
    // through here too, which compiles only while their signatures are the same type. WriteVector
    // relies on the same for the setters.
    Vector2 result{};
    call(self, reinterpret_cast<Vector2f*>(&result));
    return result;
}

void WriteVector(InternalCall<QuarnEngine_RectTransform__set_pivot_Injected>& call, RectTransform* self, Vector2 value)
{
    call(self, reinterpret_cast<const Vector2f*>(&value));
}

bool HasFourSlots(const ScriptRuntime::Ref<System::Array<Vector3>>& corners)
{
    // Null is tested first because Length is read through the reference. A longer array passes,
    // and its slots after the fourth are left alone.
    return !corners.IsNull() && corners->Length() >= 4;
}
} // namespace RectTransformCpp

using namespace RectTransformCpp;

Rect RectTransform::get_rect()
{
    Rect result{};
    s_get_rect_Injected(this, reinterpret_cast<Rectf*>(&result));
    return result;
}

Vector2 RectTransform::get_anchorMin() { return ReadVector(s_get_anchorMin_Injected, this); }
void RectTransform::set_anchorMin(Vector2 value) { WriteVector(s_set_anchorMin_Injected, this, value); }
Vector2 RectTransform::get_anchorMax() { return ReadVector(s_get_anchorMax_Injected, this); }
void RectTransform::set_anchorMax(Vector2 value) { WriteVector(s_set_anchorMax_Injected, this, value); }
Vector2 RectTransform::get_anchoredPosition() { return ReadVector(s_get_anchoredPosition_Injected, this); }
void RectTransform::set_anchoredPosition(Vector2 value) { WriteVector(s_set_anchoredPosition_Injected, this, value); }
Vector2 RectTransform::get_sizeDelta() { return ReadVector(s_get_sizeDelta_Injected, this); }
void RectTransform::set_sizeDelta(Vector2 value) { WriteVector(s_set_sizeDelta_Injected, this, value); }
Vector2 RectTransform::get_pivot() { return ReadVector(s_get_pivot_Injected, this); }
void RectTransform::set_pivot(Vector2 value) { WriteVector(s_set_pivot_Injected, this, value); }

void RectTransform::SetLayoutAlongAxis(int32_t axis, float position, float size, float scaleFactor)
{
    s_SetLayoutAlongAxis(this, axis, position, size, scaleFactor);
}

// The run is reinterpreted in place, not converted, so both structs must agree: a different size
// would shift every record after the first, and a different offset would hand the native the wrong
// field.
static_assert(sizeof(RectTransform::AxisPlacement) == sizeof(ScriptBindingRecords::RectAxisPlacement) &&
                  offsetof(RectTransform::AxisPlacement, position) ==
                      offsetof(ScriptBindingRecords::RectAxisPlacement, position) &&
                  offsetof(RectTransform::AxisPlacement, scaleFactor) ==
                      offsetof(ScriptBindingRecords::RectAxisPlacement, scaleFactor),
              "the placements pass to the native as its records");

int32_t RectTransform::SetLayoutAlongAxis(int32_t axis, const AxisPlacement* placements, int32_t count,
                                          RectTransform* foldedParent)
{
    return s_SetLayoutAlongAxisRun(axis, reinterpret_cast<const ScriptBindingRecords::RectAxisPlacement*>(placements),
                                   count, foldedParent);
}

Vector2 RectTransform::get_offsetMin()
{
    // With anchored x 10, size delta x 100 and pivot x 0.5 this gives 10 - 50 = -40, and
    // get_offsetMax gives 10 + 50 = 60.
    return get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot());
}

void RectTransform::set_offsetMin(Vector2 value)
{
    // How far the lower-left edge moves, taken before either write because both change the edge.
    // From anchored 10, size delta 100 and pivot 0.5, a value of -20 gives offset 20, size delta
    // 80 and anchored 20: the edges are then 20 - 40 = -20 and 20 + 40 = 60, the upper one as
    // before.
    Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    // The position follows by the share 1 - pivot of the move; with pivot 1 it stays, since the
    // pivot then lies on the edge that is kept.
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2{1.0f, 1.0f} - get_pivot()));
}

Vector2 RectTransform::get_offsetMax()
{
    return get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2{1.0f, 1.0f} - get_pivot());
}

void RectTransform::set_offsetMax(Vector2 value)
{
    // The mirror case: from anchored 10, size delta 100 and pivot 0.5, a value of 80 gives offset
    // 20, size delta 120 and anchored 20, so the lower edge stays at 20 - 60 = -40.
    Vector2 offset =
        value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2{1.0f, 1.0f} - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

void RectTransform::GetLocalCorners(ScriptRuntime::Ref<System::Array<Vector3>> corners)
{
    if (!HasFourSlots(corners))
    {
        Debug::LogError(SCRIPT_STR("Calling GetLocalCorners with an array that is null or has less than 4 elements."));
        return;
    }
    Rect r = get_rect();
    float xMax = r.m_XMin + r.m_Width;
    float yMax = r.m_YMin + r.m_Height;
    (*corners)[0] = Vector3{r.m_XMin, r.m_YMin, 0.0f};
    (*corners)[1] = Vector3{r.m_XMin, yMax, 0.0f};
    (*corners)[2] = Vector3{xMax, yMax, 0.0f};
    (*corners)[3] = Vector3{xMax, r.m_YMin, 0.0f};
}

void RectTransform::GetWorldCorners(ScriptRuntime::Ref<System::Array<Vector3>> corners)
{
    // Checked here as well, because GetLocalCorners only logs and returns, and the loop below
    // would then index the unusable array. It also lets the message name the method that was
    // called.
    if (!HasFourSlots(corners))
    {
        Debug::LogError(SCRIPT_STR("Calling GetWorldCorners with an array that is null or has less than 4 elements."));
        return;
    }
    // The caller's array holds the local corners until the loop replaces each slot with its world
    // position, so no second array is needed.
    GetLocalCorners(corners);
    Matrix4x4 toWorld = get_transform()->get_localToWorldMatrix();
    for (int32_t i = 0; i < 4; ++i)
        (*corners)[i] = toWorld.MultiplyPoint((*corners)[i]);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    int32_t index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    Vector2 parentSize = GetParentSize();
    // The rectangle's length is the parent's length times the anchor spread, plus the size delta,
    // solved here for the delta. Parent 400, anchors 0.25 and 0.75 and size 300 give 300 - 400 *
    // 0.5 = 100. With equal anchors, or a parent size of 0, the delta is the size itself. The
    // other axis is written back as read.
    sizeDelta.set_Item(index, size - parentSize.get_Item(index) * (get_anchorMax().get_Item(index) -
                                                                   get_anchorMin().get_Item(index)));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize()
{
    ScriptRuntime::Ref<Transform> parent = get_parent();
    // The order matters: the reference must be non-null before GetClass is called through it, and
    // the exact class match is what makes the static_cast below valid.
    if (parent.IsNull() || parent->GetClass() != ScriptRuntime::ClassOf<RectTransform>() || !parent)
        return Vector2{0.0f, 0.0f};
    Rect r = static_cast<RectTransform*>(parent.Get())->get_rect();
    return Vector2{r.m_Width, r.m_Height};
}

void RectTransform::SendReapplyDrivenProperties(ScriptRuntime::Ref<RectTransform> driven)
{
    // The handler reference starts out null, so it is tested before Invoke.
    if (reapplyDrivenProperties)
        reapplyDrivenProperties->Invoke(driven);
}
} // namespace QuarnEngine
