// The natives of the script class QuarnEngine.Rigidbody: velocities, pose, the kinematic switch,
// the freezes and forces, forwarded to the body. A null receiver or a destroyed body raises
// NullReferenceException and does nothing else. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace RigidbodyBindings
{
// A body without an actor reads as zero velocity rather than raising.
void get_velocity_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<Rigidbody>(self).GetVelocity();
}

// Frozen axes are cleared on the way in, so a script may read back something else than it set: (3,
// 4, 5) with Y frozen reads as (3, 0, 5).
void set_velocity_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    GetNativeOfScriptObject<Rigidbody>(self).SetVelocity(*value);
}

void get_angularVelocity_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<Rigidbody>(self).GetAngularVelocity();
}

void set_angularVelocity_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    GetNativeOfScriptObject<Rigidbody>(self).SetAngularVelocity(*value);
}

bool get_isKinematic(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Rigidbody>(self).GetIsKinematic();
}

void set_isKinematic(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Rigidbody>(self).SetIsKinematic(value);
}

void set_freezeRotation(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Rigidbody>(self).SetFreezeRotation(value);
}

void get_position_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<Rigidbody>(self).GetPosition();
}

// Passes the position alone, so the defaults declared on SetPosition settle whether the pose is
// written and whether it counts as coming from the transform.
void set_position_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    GetNativeOfScriptObject<Rigidbody>(self).SetPosition(*value);
}

void get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* result)
{
    *result = GetNativeOfScriptObject<Rigidbody>(self).GetRotation();
}

void set_maxAngularVelocity(ScriptingObjectPtr self, float value)
{
    GetNativeOfScriptObject<Rigidbody>(self).SetMaxAngularVelocity(value);
}

// A kinematic body travels there in the next step; a dynamic one is placed at once.
void MovePosition_Injected(ScriptingObjectPtr self, const Vector3f* position)
{
    GetNativeOfScriptObject<Rigidbody>(self).MovePosition(*position);
}

// A rotation that is not of unit length logs an error and leaves the body as it was; no exception
// reaches the script.
void MoveRotation_Injected(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    GetNativeOfScriptObject<Rigidbody>(self).MoveRotation(*rotation);
}

// The mode is cast unchecked, and KitForce treats an unknown value as a plain force.
void AddForce_Injected(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    GetNativeOfScriptObject<Rigidbody>(self).AddForce(*force, static_cast<ForceMode>(mode));
}

// The torque is in the body's local axes; AddRelativeTorque turns it into world space.
void AddRelativeTorque_Injected(ScriptingObjectPtr self, const Vector3f* torque, int32_t mode)
{
    GetNativeOfScriptObject<Rigidbody>(self).AddRelativeTorque(*torque, static_cast<ForceMode>(mode));
}
} // namespace RigidbodyBindings
