/*
 * Carries Transform's script members to engine natives and builds the derived ones on top of them.
 * Placement and hierarchy live in the engine and nothing is cached here, so every read is a fresh
 * native call. Vectors, quaternions and matrices cross by pointer through Native, Read and
 * Convert, and transforms come back through AsTransform. Euler angles, axis directions, Translate,
 * Rotate and RotateAround are worked out from the position and rotation members. The Enumerator
 * walks the children by index through get_childCount and GetChild.
 */
#include "ScriptAPI/Core/Transform.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/RectTransform.h"

#include <cstddef>

namespace QuarnEngine
{
namespace TransformCpp
{
using ScriptRuntime::InternalCall;
using namespace ScriptBindingTypes;

// One resolved native per binding, shared by every member that calls it.
#define QUARN_TRANSFORM_NATIVE(name)                                                                                  \
    constinit InternalCall<QuarnEngine_Transform__##name> s_##name("QuarnEngine.Transform::" #name)

// The macro uses each name three times: for the generated signature type, for the s_ variable and
// for the lookup text. A name without a generated signature does not compile.
QUARN_TRANSFORM_NATIVE(get_position_Injected);
QUARN_TRANSFORM_NATIVE(set_position_Injected);
QUARN_TRANSFORM_NATIVE(get_localPosition_Injected);
QUARN_TRANSFORM_NATIVE(set_localPosition_Injected);
QUARN_TRANSFORM_NATIVE(get_rotation_Injected);
QUARN_TRANSFORM_NATIVE(set_rotation_Injected);
QUARN_TRANSFORM_NATIVE(get_localRotation_Injected);
QUARN_TRANSFORM_NATIVE(set_localRotation_Injected);
QUARN_TRANSFORM_NATIVE(get_localScale_Injected);
QUARN_TRANSFORM_NATIVE(set_localScale_Injected);
QUARN_TRANSFORM_NATIVE(get_lossyScale_Injected);
QUARN_TRANSFORM_NATIVE(get_worldToLocalMatrix_Injected);
QUARN_TRANSFORM_NATIVE(get_localToWorldMatrix_Injected);
QUARN_TRANSFORM_NATIVE(get_hasChanged);
QUARN_TRANSFORM_NATIVE(Internal_WriteBackPosition2D_Injected);
QUARN_TRANSFORM_NATIVE(Internal_WriteBackPose2D_Injected);
QUARN_TRANSFORM_NATIVE(Internal_GetWriteBackWatchedChanges);
QUARN_TRANSFORM_NATIVE(set_hasChanged);
QUARN_TRANSFORM_NATIVE(RotateAroundInternal_Injected);
QUARN_TRANSFORM_NATIVE(Internal_LookAt_Injected);
QUARN_TRANSFORM_NATIVE(TransformDirection_Injected);
QUARN_TRANSFORM_NATIVE(InverseTransformDirection_Injected);
QUARN_TRANSFORM_NATIVE(TransformVector_Injected);
QUARN_TRANSFORM_NATIVE(InverseTransformVector_Injected);
QUARN_TRANSFORM_NATIVE(TransformPoint_Injected);
QUARN_TRANSFORM_NATIVE(InverseTransformPoint_Injected);
QUARN_TRANSFORM_NATIVE(GetParent);
QUARN_TRANSFORM_NATIVE(SetParent);
QUARN_TRANSFORM_NATIVE(GetRoot);
QUARN_TRANSFORM_NATIVE(get_childCount);
QUARN_TRANSFORM_NATIVE(GetChild);
QUARN_TRANSFORM_NATIVE(SetAsFirstSibling);
QUARN_TRANSFORM_NATIVE(SetSiblingIndex);
QUARN_TRANSFORM_NATIVE(GetSiblingIndex);
QUARN_TRANSFORM_NATIVE(IsChildOf);
QUARN_TRANSFORM_NATIVE(FindRelativeTransformWithPath);

#undef QUARN_TRANSFORM_NATIVE

// Pi / 180, so 90 degrees becomes about 1.5708. Only RotateAroundInternal is fed radians;
// Quaternion::Euler and AngleAxis are given the degrees as they stand.
constexpr float kDegreesToRadians = 0.017453292f;

// Value types cross to "_Injected" natives as pointers to their data, which has the engine type's layout.
Vector3f* Native(Vector3& value)
{
    // Nothing is copied, so the pointer is good only while the caller's value lives. A change to
    // the fields of either type has to be made in both.
    return reinterpret_cast<Vector3f*>(&value);
}
const Vector3f* Native(const Vector3& value)
{
    return reinterpret_cast<const Vector3f*>(&value);
}
Quaternionf* Native(Quaternion& value)
{
    return reinterpret_cast<Quaternionf*>(&value);
}
const Quaternionf* Native(const Quaternion& value)
{
    return reinterpret_cast<const Quaternionf*>(&value);
}
Matrix4x4f* Native(Matrix4x4& value)
{
    return reinterpret_cast<Matrix4x4f*>(&value);
}

// The engine record's layout (Runtime/BaseClasses/Transform/TransformWriteBack.h).
static_assert(offsetof(TransformWriteBack, rotation) == 0 && offsetof(TransformWriteBack, position) == 16 &&
              offsetof(TransformWriteBack, transformID) == 24 && sizeof(TransformWriteBack) == 28);

// The natives hand back the wrapper the engine keeps for a native transform (or null).
ScriptRuntime::Ref<Transform> AsTransform(ScriptingObjectPtr wrapper)
{
    return ScriptRuntime::Cast<Transform>(wrapper);
}

// Reads a value-type result the native writes into a zeroed struct.
template <class Value, class Call> Value Read(Call& call, Transform* self)
{
    Value result{};
    // Overload resolution picks the Native for Value, so a new result type needs its own Native
    // overload before Read can return it.
    call.Get()(self, Native(result));
    return result;
}

// The parameter is typed by TransformPoint's signature yet serves all six conversion natives,
// which works only while their generated signatures are identical.
Vector3 Convert(InternalCall<QuarnEngine_Transform__TransformPoint_Injected>& call, Transform* self, Vector3 value)
{
    Vector3 result{};
    call.Get()(self, Native(value), Native(result));
    return result;
}
} // namespace TransformCpp

using namespace TransformCpp;

Vector3 Transform::get_position()
{
    return Read<Vector3>(s_get_position_Injected, this);
}

void Transform::set_position(Vector3 value)
{
    s_set_position_Injected.Get()(this, Native(value));
}

bool Transform::WriteBackPosition2D(Vector2 position, TransformWriteBack& state)
{
    // The leading :: names the engine's own struct, not the script one of the same name. The
    // static_assert above keeps the two in step: 16 bytes of rotation, 8 of position and a 4-byte
    // id make 28. The pointer is writable, so the caller's record may be updated by the call.
    return s_Internal_WriteBackPosition2D_Injected.Get()(this, reinterpret_cast<const Vector2f*>(&position),
                                                         reinterpret_cast<::TransformWriteBack*>(&state));
}

float Transform::WriteBackPose2D(Vector2 position, float zDegrees, float appliedDegrees, TransformWriteBack& state)
{
    // Both angles go through unconverted. They are neighbouring floats, so swapping them would
    // compile.
    return s_Internal_WriteBackPose2D_Injected.Get()(this, reinterpret_cast<const Vector2f*>(&position), zDegrees,
                                                     appliedDegrees, reinterpret_cast<::TransformWriteBack*>(&state));
}

uint32_t Transform::GetWriteBackWatchedChanges()
{
    // The native takes no transform, so the number is not tied to a particular one.
    return static_cast<uint32_t>(s_Internal_GetWriteBackWatchedChanges.Get()());
}

Vector3 Transform::get_localPosition()
{
    return Read<Vector3>(s_get_localPosition_Injected, this);
}

void Transform::set_localPosition(Vector3 value)
{
    s_set_localPosition_Injected.Get()(this, Native(value));
}

Quaternion Transform::get_rotation()
{
    return Read<Quaternion>(s_get_rotation_Injected, this);
}

void Transform::set_rotation(Quaternion value)
{
    s_set_rotation_Injected.Get()(this, Native(value));
}

Quaternion Transform::get_localRotation()
{
    return Read<Quaternion>(s_get_localRotation_Injected, this);
}

void Transform::set_localRotation(Quaternion value)
{
    s_set_localRotation_Injected.Get()(this, Native(value));
}

Vector3 Transform::get_localScale()
{
    return Read<Vector3>(s_get_localScale_Injected, this);
}

void Transform::set_localScale(Vector3 value)
{
    s_set_localScale_Injected.Get()(this, Native(value));
}

Vector3 Transform::get_lossyScale()
{
    return Read<Vector3>(s_get_lossyScale_Injected, this);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return Read<Matrix4x4>(s_get_worldToLocalMatrix_Injected, this);
}

Matrix4x4 Transform::get_localToWorldMatrix()
{
    return Read<Matrix4x4>(s_get_localToWorldMatrix_Injected, this);
}

Vector3 Transform::get_eulerAngles()
{
    // Worked out from the quaternion at each read, so the angles need not be the numbers that were
    // set: 450 about y is the same orientation as 90.
    return get_rotation().get_eulerAngles();
}

void Transform::set_eulerAngles(Vector3 value)
{
    set_rotation(Quaternion::Euler(value));
}

Vector3 Transform::get_localEulerAngles()
{
    return get_localRotation().get_eulerAngles();
}

void Transform::set_localEulerAngles(Vector3 value)
{
    set_localRotation(Quaternion::Euler(value));
}

Vector3 Transform::get_right()
{
    // The world's x axis turned by the world rotation; scale plays no part.
    return get_rotation() * Vector3::get_right();
}

void Transform::set_right(Vector3 value)
{
    // Replaces the whole rotation with the turn that takes the world's x axis onto value, so any
    // earlier roll about that axis is lost.
    set_rotation(Quaternion::FromToRotation(Vector3::get_right(), value));
}

Vector3 Transform::get_up()
{
    return get_rotation() * Vector3::get_up();
}

Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3::get_forward();
}

void Transform::set_forward(Vector3 value)
{
    // The world's up settles the roll, so the previous roll is dropped. A value parallel to up
    // leaves the roll without a reference.
    set_rotation(Quaternion::LookRotation(value, Vector3::get_up()));
}

bool Transform::get_hasChanged()
{
    return s_get_hasChanged.Get()(this);
}

void Transform::set_hasChanged(bool value)
{
    s_set_hasChanged.Get()(this, value);
}

// Any frame but the world's counts as the transform's own: the direction turns with it, unscaled.
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // For a transform at (5, 0, 0) turned 90 degrees about y, a translation of (0, 0, 2) ends at
    // (5, 0, 2) in world space and at (7, 0, 0) in its own.
    const Vector3 position = get_position();
    if (relativeTo == Space::World)
        set_position(position + translation);
    else
        set_position(position + TransformDirection(translation));
}

void Transform::Translate(Vector3 translation)
{
    Translate(translation, Space::Self);
}

void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    const Quaternion turn = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
    // In a quaternion product the right factor acts first, so local * turn rotates about the
    // transform's own axes. In the other branch the rotation and its inverse cancel, R * (inverse
    // R * T * R) = T * R, which rotates about the world's axes.
    if (relativeTo == Space::Self)
        set_localRotation(get_localRotation() * turn);
    else
        set_rotation(get_rotation() * (Quaternion::Inverse(get_rotation()) * turn * get_rotation()));
}

void Transform::Rotate(Vector3 eulers)
{
    Rotate(eulers, Space::Self);
}

void Transform::Rotate(float xAngle, float yAngle, float zAngle)
{
    Rotate(Vector3{xAngle, yAngle, zAngle}, Space::Self);
}

// The axis is in the transform's own frame unless the world's is asked for.
void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    // RotateAroundInternal expects a world axis, so an axis in the transform's own frame is turned
    // into the world's first.
    if (relativeTo == Space::Self)
        axis = TransformDirection(axis);
    RotateAroundInternal(axis, angle * kDegreesToRadians);
}

// Orbits the world point: the position turns about it, and the orientation turns by the same angle.
void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    const Vector3 position = get_position();
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    // The offset from the pivot is turned, then the pivot is added back. With point (1, 0, 0),
    // position (3, 0, 0) and 90 degrees about y, the offset (2, 0, 0) becomes (0, 0, -2) and the
    // result is (1, 0, -2).
    set_position(point + turn * (position - point));
    // Moving the position leaves the orientation as it was, so it needs a turn of its own.
    // AngleAxis took degrees, this call takes radians.
    RotateAroundInternal(axis, angle * kDegreesToRadians);
}

// The axis is in world space and the angle in radians; callers convert both beforehand.
void Transform::RotateAroundInternal(Vector3 axis, float angle)
{
    s_RotateAroundInternal_Injected.Get()(this, Native(axis), angle);
}

void Transform::Internal_LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    s_Internal_LookAt_Injected.Get()(this, Native(worldPosition), Native(worldUp));
}

// Takes a point to face, whereas set_forward takes a direction.
void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    Internal_LookAt(worldPosition, worldUp);
}

void Transform::LookAt(Vector3 worldPosition)
{
    Internal_LookAt(worldPosition, Vector3{0.0f, 1.0f, 0.0f});
}

// Translate and the axis form of Rotate depend on this leaving scale out; otherwise a transform
// scaled by 2 would move twice as far as asked.
Vector3 Transform::TransformDirection(Vector3 direction)
{
    return Convert(s_TransformDirection_Injected, this, direction);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    return Convert(s_InverseTransformDirection_Injected, this, direction);
}

Vector3 Transform::TransformVector(Vector3 vector)
{
    return Convert(s_TransformVector_Injected, this, vector);
}

Vector3 Transform::InverseTransformVector(Vector3 vector)
{
    return Convert(s_InverseTransformVector_Injected, this, vector);
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    return Convert(s_TransformPoint_Injected, this, position);
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    return Convert(s_InverseTransformPoint_Injected, this, position);
}

ScriptRuntime::Ref<Transform> Transform::GetParent()
{
    return AsTransform(s_GetParent.Get()(this));
}

ScriptRuntime::Ref<Transform> Transform::get_parent()
{
    return GetParent();
}

// UI elements keep their layout only when reparented with worldPositionStays false, which the
// property cannot say: warn, then reparent as the property always does.
void Transform::set_parent(ScriptRuntime::Ref<Transform> value)
{
    // Tests for the exact class, so a type derived from RectTransform gives no warning. The
    // warning does not stop the call; the reparenting below still happens.
    if (GetClass() == ScriptRuntime::ClassOf<RectTransform>())
        Debug::LogWarning(SCRIPT_STR("A RectTransform was reparented through the parent property, which keeps its "
                                     "world placement; call SetParent(parent, false) to keep a UI element's local "
                                     "layout and scale."),
                          ScriptRuntime::Ref<QuarnEngine::Object>(this));
    s_SetParent.Get()(this, value.Get(), true);
}

// Keeps the world placement as the parent property does, but without the warning for UI elements.
// Pass false to the overload below to keep the local values instead.
void Transform::SetParent(ScriptRuntime::Ref<Transform> parent)
{
    s_SetParent.Get()(this, parent.Get(), true);
}

void Transform::SetParent(ScriptRuntime::Ref<Transform> parent, bool worldPositionStays)
{
    s_SetParent.Get()(this, parent.Get(), worldPositionStays);
}

ScriptRuntime::Ref<Transform> Transform::GetRoot()
{
    return AsTransform(s_GetRoot.Get()(this));
}

ScriptRuntime::Ref<Transform> Transform::get_root()
{
    return GetRoot();
}

int32_t Transform::get_childCount()
{
    return s_get_childCount.Get()(this);
}

ScriptRuntime::Ref<Transform> Transform::GetChild(int32_t index)
{
    // The index is not checked on this side.
    return AsTransform(s_GetChild.Get()(this, index));
}

void Transform::SetAsFirstSibling()
{
    s_SetAsFirstSibling.Get()(this);
}

void Transform::SetSiblingIndex(int32_t index)
{
    s_SetSiblingIndex.Get()(this, index);
}

int32_t Transform::GetSiblingIndex()
{
    return s_GetSiblingIndex.Get()(this);
}

bool Transform::IsChildOf(ScriptRuntime::Ref<Transform> parent)
{
    return s_IsChildOf.Get()(this, parent.Get());
}

ScriptRuntime::Ref<Transform> Transform::FindRelativeTransformWithPath(ScriptRuntime::Ref<Transform> transform,
                                                                        ScriptRuntime::Ref<System::String> path,
                                                                        bool isActiveOnly)
{
    // The search starts at the transform passed in, not at this one, which is why Find hands
    // itself over.
    return AsTransform(s_FindRelativeTransformWithPath.Get()(transform.Get(), path.Get(), isActiveOnly));
}

ScriptRuntime::Ref<Transform> Transform::Find(ScriptRuntime::Ref<System::String> name)
{
    if (name.IsNull())
        ScriptRuntime::ThrowArgumentNull("name");
    // The name is handed on as a path, and false means that inactive transforms are not left out.
    return FindRelativeTransformWithPath(ScriptRuntime::Ref<Transform>(this), name, false);
}

ScriptRuntime::Ref<System::Collections::IEnumerator> Transform::GetEnumerator()
{
    // Each call makes a new enumerator with its own index, so nested loops over the same transform
    // do not disturb each other.
    return ScriptRuntime::New<Enumerator>(ScriptRuntime::Ref<Transform>(this));
}

void Transform::Enumerator::Ctor(ScriptRuntime::Ref<Transform> outer)
{
    Object::Ctor();
    m_Transform = outer;
    // One before the first child: get_Current is meaningful only after MoveNext has returned true.
    m_CurrentIndex = -1;
}

bool Transform::Enumerator::MoveNext()
{
    // Counted anew at each step, so changes to the children during a loop are felt. If the first
    // of A, B, C is removed while current, B moves to index 0 and the next step reads C, skipping
    // B.
    const int32_t count = m_Transform->get_childCount();
    // The index moves on even when the answer is false: with two children it reaches 0 and 1
    // (true), then 2 (false), where get_Current has no child to give.
    return ++m_CurrentIndex < count;
}

ScriptRuntime::Ref<System::Object> Transform::Enumerator::get_Current()
{
    return m_Transform->GetChild(m_CurrentIndex);
}

void Transform::Enumerator::Reset()
{
    // Back before the first child, so MoveNext has to be called again before get_Current.
    m_CurrentIndex = -1;
}
} // namespace QuarnEngine
