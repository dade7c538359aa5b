/*
 * Forwards a script body's pose, angular velocity and body type to the engine through internal
 * calls bound by signature string. No value is kept here, so a getter asks the engine body anew.
 * set_isKinematic has no native of its own and goes through set_bodyType.
 */
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace Rigidbody2DNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The method name is both pasted into the binding type and turned into signature text, so those
// two cannot drift apart. The parameter list is written by hand.
#define QUARN_RIGIDBODY2D_NATIVE(variable, method, signature)                                                          \
    InternalCall<QuarnEngine_Rigidbody2D__##method> variable("QuarnEngine.Rigidbody2D::" #method signature)

QUARN_RIGIDBODY2D_NATIVE(s_GetPosition, get_position_Injected, "(QuarnEngine.Vector2&)");
QUARN_RIGIDBODY2D_NATIVE(s_SetPosition, set_position_Injected, "(QuarnEngine.Vector2&)");
QUARN_RIGIDBODY2D_NATIVE(s_GetRotation, get_rotation, "()");
QUARN_RIGIDBODY2D_NATIVE(s_SetRotation, set_rotation, "(System.Single)");
QUARN_RIGIDBODY2D_NATIVE(s_SetAngularVelocity, set_angularVelocity, "(System.Single)");
QUARN_RIGIDBODY2D_NATIVE(s_SetBodyType, set_bodyType, "(QuarnEngine.RigidbodyType2D)");

#undef QUARN_RIGIDBODY2D_NATIVE
} // namespace Rigidbody2DNatives

Vector2 Rigidbody2D::get_position()
{
    Vector2 result{};
    // The native writes its answer through the pointer, so Vector2 and Vector2f must keep the same
    // layout.
    Rigidbody2DNatives::s_GetPosition.Get()(this, reinterpret_cast<Vector2f*>(&result));
    return result;
}

void Rigidbody2D::set_position(Vector2 value)
{
    Rigidbody2DNatives::s_SetPosition.Get()(this, reinterpret_cast<const Vector2f*>(&value));
}

float Rigidbody2D::get_rotation()
{
    return Rigidbody2DNatives::s_GetRotation.Get()(this);
}

void Rigidbody2D::set_rotation(float value)
{
    Rigidbody2DNatives::s_SetRotation.Get()(this, value);
}

void Rigidbody2D::set_angularVelocity(float value)
{
    Rigidbody2DNatives::s_SetAngularVelocity.Get()(this, value);
}

void Rigidbody2D::set_bodyType(RigidbodyType2D value)
{
    // The enumerators cross as plain integers, so their numbers are part of the contract with the
    // engine.
    Rigidbody2DNatives::s_SetBodyType.Get()(this, static_cast<int32_t>(value));
}

void Rigidbody2D::set_isKinematic(bool value)
{
    set_bodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}
} // namespace QuarnEngine
