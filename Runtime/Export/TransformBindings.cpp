// The natives of the script class QuarnEngine.Transform. Main thread (the transform hierarchy is).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformWriteBack.h"

namespace TransformBindingsCpp
{
Transform& Self(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Transform>(self);
}

// A transform argument that may be null: a null wrapper and a destroyed transform both read as none.
Transform* OptionalTransform(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? ScriptingObjectWithIntPtrField<Transform>(wrapper).GetPtr() : nullptr;
}

ScriptingObjectPtr WrapperOf(Transform* transform)
{
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform) : nullptr;
}
} // namespace TransformBindingsCpp

namespace TransformBindings
{
// Another unit's Self may be in scope in a combined build.
using TransformBindingsCpp::Self;
using namespace TransformBindingsCpp;

void get_position_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = Self(self).GetPosition();
}

void set_position_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

void get_localPosition_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = Self(self).GetLocalPosition();
}

void set_localPosition_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}

// The game's physics write-back, one call a body and step (TransformWriteBack.h).
bool Internal_WriteBackPosition2D_Injected(ScriptingObjectPtr self, const Vector2f* position, TransformWriteBack* state)
{
    return Self(self).WriteBackPosition2D(*position, *state);
}

float Internal_WriteBackPose2D_Injected(ScriptingObjectPtr self, const Vector2f* position, float zDegrees,
                                        float appliedDegrees, TransformWriteBack* state)
{
    return Self(self).WriteBackPose2D(*position, zDegrees, appliedDegrees, *state);
}

int32_t Internal_GetWriteBackWatchedChanges()
{
    return static_cast<int32_t>(Transform::GetWriteBackWatchedChanges());
}

void get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* result)
{
    *result = Self(self).GetRotation();
}

void set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}

void get_localRotation_Injected(ScriptingObjectPtr self, Quaternionf* result)
{
    *result = Self(self).GetLocalRotation();
}

void set_localRotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}

void get_localScale_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = Self(self).GetLocalScale();
}

void set_localScale_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

void get_lossyScale_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = Self(self).GetWorldScaleLossy();
}

void get_localToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
{
    *result = Self(self).GetLocalToWorldMatrix();
}

void get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
{
    *result = Self(self).GetWorldToLocalMatrix();
}

void TransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
{
    *result = Self(self).TransformPoint(*point);
}

void TransformVector_Injected(ScriptingObjectPtr self, const Vector3f* vector, Vector3f* result)
{
    *result = Self(self).TransformVector(*vector);
}

void TransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
{
    *result = Self(self).TransformDirection(*direction);
}

void InverseTransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
{
    *result = Self(self).InverseTransformPoint(*point);
}

void InverseTransformVector_Injected(ScriptingObjectPtr self, const Vector3f* vector, Vector3f* result)
{
    *result = Self(self).InverseTransformVector(*vector);
}

void InverseTransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
{
    *result = Self(self).InverseTransformDirection(*direction);
}

int32_t get_childCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetChildrenCount());
}

int32_t GetSiblingIndex(ScriptingObjectPtr self)
{
    return Self(self).GetSiblingIndex();
}

// A null (or destroyed) parent makes the transform a root. A refused move (into its own subtree, or
// while its hierarchy is being changed) is logged by the transform and changes nothing.
void SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    Transform& transform = Self(self);
    Transform* father = OptionalTransform(parent);
    transform.SetParent(father, worldPositionStays ? Transform::SetParentMode::WorldPositionStays
                                                   : Transform::SetParentMode::LocalValuesStay);
}

void SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    Self(self).SetSiblingIndex(index);
}

// The script side converts the angle to radians.
void RotateAroundInternal_Injected(ScriptingObjectPtr self, const Vector3f* worldAxis, float radians)
{
    Self(self).RotateAroundInternal(*worldAxis, radians);
}

void Internal_LookAt_Injected(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Self(self).LookAt(*worldPosition, *worldUp);
}

void SetAsFirstSibling(ScriptingObjectPtr self)
{
    Self(self).SetAsFirstSibling();
}

// True for the transform itself too. A destroyed parent is refused as a null one.
bool IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    Transform* ancestor = OptionalTransform(parent);
    if (ancestor == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("parent"));
    return transform.IsChildOrSameTransform(*ancestor);
}

ScriptingObjectPtr GetParent(ScriptingObjectPtr self)
{
    return WrapperOf(Self(self).GetParent());
}

// The topmost ancestor; a root answers itself.
ScriptingObjectPtr GetRoot(ScriptingObjectPtr self)
{
    return WrapperOf(&Self(self).GetRoot());
}

ScriptingObjectPtr GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = Self(self);
    if (index < 0 || static_cast<size_t>(index) >= transform.GetChildrenCount())
        ScriptingRaiseEngineException("Transform child out of bounds");
    return WrapperOf(&transform.GetChild(static_cast<size_t>(index)));
}

// Child names separated by "/" below the start transform ("" is the start itself); null when no
// transform has the path.
ScriptingObjectPtr FindRelativeTransformWithPath(ScriptingObjectPtr transform, ScriptingStringPtr path,
                                                 bool isActiveOnly)
{
    Transform& start = Self(transform);
    const core::string text = path != nullptr ? ScriptingStringToCoreString(path) : core::string();
    return WrapperOf(start.FindRelativeTransformWithPath(text.c_str(), isActiveOnly));
}

bool get_hasChanged(ScriptingObjectPtr self)
{
    return Self(self).GetHasChanged();
}

void set_hasChanged(ScriptingObjectPtr self, bool value)
{
    Self(self).SetHasChanged(value);
}
} // namespace TransformBindings
