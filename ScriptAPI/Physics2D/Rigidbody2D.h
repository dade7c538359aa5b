#pragma once
// QuarnEngine.Rigidbody2D: the script wrapper of an engine 2D rigid body: its pose, its velocities
// and its body type. Angles are in degrees. A destroyed body raises NullReferenceException; values
// that are not finite are refused by the engine body with a warning. Main thread.
#include "Runtime/Math/Vector2fInRegister.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace QuarnEngine
{
namespace Detail
{
// The velocity's natives, kept in the header so that a script's read or write of the velocity inlines
// into its code and passes the vector in registers.
inline ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Rigidbody2D__get_velocity>
    g_Rigidbody2DGetVelocity("QuarnEngine.Rigidbody2D::get_velocity()");
inline ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Rigidbody2D__set_velocity>
    g_Rigidbody2DSetVelocity("QuarnEngine.Rigidbody2D::set_velocity(QuarnEngine.Vector2)");
} // namespace Detail

// How the body moves: under forces, only as set, or not at all.
enum class RigidbodyType2D : int32_t
{
    Dynamic = 0,
    Kinematic = 1,
    Static = 2,
};

class Rigidbody2D : public Component
{
    SCRIPT_CLASS(Rigidbody2D, Component)

public:
    Vector2 get_position();
    void set_position(Vector2 value);
    float get_rotation();
    void set_rotation(float value);
    Vector2 get_velocity()
    {
        const Vector2f velocity = UnpackInRegister(Detail::g_Rigidbody2DGetVelocity.Get()(this));
        return Vector2{velocity.x, velocity.y};
    }
    void set_velocity(Vector2 value) { Detail::g_Rigidbody2DSetVelocity.Get()(this, Vector2f(value.x, value.y)); }
    void set_angularVelocity(float value); // degrees per second
    // The body's colliders keep their contacts through the change: no exit, no enter.
    void set_bodyType(RigidbodyType2D value);
    // True makes the body kinematic, false dynamic (whatever it was before).
    void set_isKinematic(bool value);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::RigidbodyType2D)
