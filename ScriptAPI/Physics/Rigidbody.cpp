/*
 * Forwards script calls on a rigid body to engine natives that are found by name. A static slot
 * for each native holds its full signature text; a member function asks its slot for the function
 * with Get() and calls it with this as the first argument. Vectors and quaternions cross by
 * pointer: a getter passes a zeroed local for the native to fill and returns it by value, while a
 * setter passes the address of its own by-value parameter. Flags and floats cross by value. The
 * slots are the state held here.
 */
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace RigidbodyNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The method name is used twice: pasted into the name of the signature type and turned into the
// lookup text. With get_isKinematic and "()" the type is QuarnEngine_Rigidbody__get_isKinematic
// and the text is "QuarnEngine.Rigidbody::get_isKinematic()". constinit makes the build fail if a
// slot would need code to run at startup, so a slot can be used from other static initializers.
#define QUARN_RIGIDBODY_NATIVE(variable, method, signature)                                                            \
    constinit InternalCall<QuarnEngine_Rigidbody__##method> variable("QuarnEngine.Rigidbody::" #method signature)

QUARN_RIGIDBODY_NATIVE(s_GetVelocity, get_velocity_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_SetVelocity, set_velocity_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_GetAngularVelocity, get_angularVelocity_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_SetAngularVelocity, set_angularVelocity_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_GetIsKinematic, get_isKinematic, "()");
QUARN_RIGIDBODY_NATIVE(s_SetIsKinematic, set_isKinematic, "(System.Boolean)");
QUARN_RIGIDBODY_NATIVE(s_SetFreezeRotation, set_freezeRotation, "(System.Boolean)");
QUARN_RIGIDBODY_NATIVE(s_GetPosition, get_position_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_SetPosition, set_position_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_GetRotation, get_rotation_Injected, "(QuarnEngine.Quaternion&)");
QUARN_RIGIDBODY_NATIVE(s_SetMaxAngularVelocity, set_maxAngularVelocity, "(System.Single)");
QUARN_RIGIDBODY_NATIVE(s_MovePosition, MovePosition_Injected, "(QuarnEngine.Vector3&)");
QUARN_RIGIDBODY_NATIVE(s_MoveRotation, MoveRotation_Injected, "(QuarnEngine.Quaternion&)");
QUARN_RIGIDBODY_NATIVE(s_AddForce, AddForce_Injected, "(QuarnEngine.Vector3&,QuarnEngine.ForceMode)");
QUARN_RIGIDBODY_NATIVE(s_AddRelativeTorque, AddRelativeTorque_Injected, "(QuarnEngine.Vector3&,QuarnEngine.ForceMode)");

#undef QUARN_RIGIDBODY_NATIVE

// The four overloads reinterpret the address and copy nothing, so the script type and the engine
// type must keep the same size and member order. The pointer is good only while the referenced
// value lives, which for the callers below is the length of the native call.
Vector3f* Native(Vector3& value)
{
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
} // namespace RigidbodyNatives
using namespace RigidbodyNatives;

Vector3 Rigidbody::get_velocity()
{
    Vector3 result{};
    s_GetVelocity.Get()(this, Native(result));
    return result;
}

void Rigidbody::set_velocity(Vector3 value)
{
    s_SetVelocity.Get()(this, Native(value));
}

Vector3 Rigidbody::get_angularVelocity()
{
    Vector3 result{};
    s_GetAngularVelocity.Get()(this, Native(result));
    return result;
}

void Rigidbody::set_angularVelocity(Vector3 value)
{
    s_SetAngularVelocity.Get()(this, Native(value));
}

bool Rigidbody::get_isKinematic()
{
    return s_GetIsKinematic.Get()(this);
}

void Rigidbody::set_isKinematic(bool value)
{
    s_SetIsKinematic.Get()(this, value);
}

void Rigidbody::set_freezeRotation(bool value)
{
    s_SetFreezeRotation.Get()(this, value);
}

Vector3 Rigidbody::get_position()
{
    Vector3 result{};
    s_GetPosition.Get()(this, Native(result));
    return result;
}

void Rigidbody::set_position(Vector3 value)
{
    s_SetPosition.Get()(this, Native(value));
}

Quaternion Rigidbody::get_rotation()
{
    Quaternion result{};
    s_GetRotation.Get()(this, Native(result));
    return result;
}

void Rigidbody::set_maxAngularVelocity(float value)
{
    s_SetMaxAngularVelocity.Get()(this, value);
}

void Rigidbody::MovePosition(Vector3 position)
{
    s_MovePosition.Get()(this, Native(position));
}

void Rigidbody::MoveRotation(Quaternion rot)
{
    s_MoveRotation.Get()(this, Native(rot));
}

void Rigidbody::AddForce(Vector3 force)
{
    // Goes through the two-argument overload, so both forms reach the same native; the mode sent
    // is 0.
    AddForce(force, ForceMode::Force);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    // The signature text names the ForceMode enum, but the native takes a plain 32-bit integer,
    // hence the cast; Impulse goes across as 1.
    s_AddForce.Get()(this, Native(force), static_cast<int32_t>(mode));
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode)
{
    s_AddRelativeTorque.Get()(this, Native(torque), static_cast<int32_t>(mode));
}
} // namespace QuarnEngine
