// The natives of the script class QuarnEngine.Rigidbody2D: the body's pose and velocities (angles in
// degrees) and its body type. A null receiver or a destroyed body raises NullReferenceException and
// does nothing else; values that are not finite are refused by the body with its warning. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Math/Vector2fInRegister.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace Rigidbody2DBindings
{
float get_rotation(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Rigidbody2D>(self).GetRotation();
}

void set_rotation(ScriptingObjectPtr self, float degrees)
{
    GetNativeOfScriptObject<Rigidbody2D>(self).SetRotation(degrees);
}

void get_position_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = GetNativeOfScriptObject<Rigidbody2D>(self).GetPosition();
}

void set_position_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    GetNativeOfScriptObject<Rigidbody2D>(self).SetPosition(*value);
}

// The velocity goes by value, in registers: scripts read and write it every frame.
Vector2f get_velocity(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Rigidbody2D>(self).GetVelocity();
}

void set_velocity(ScriptingObjectPtr self, Vector2f value)
{
    GetNativeOfScriptObject<Rigidbody2D>(self).SetVelocity(UnpackInRegister(value));
}

void set_angularVelocity(ScriptingObjectPtr self, float degreesPerSecond)
{
    GetNativeOfScriptObject<Rigidbody2D>(self).SetAngularVelocity(degreesPerSecond);
}

void set_bodyType(ScriptingObjectPtr self, int32_t bodyType)
{
    GetNativeOfScriptObject<Rigidbody2D>(self).SetBodyType(static_cast<RigidbodyType2D>(bodyType), false);
}
} // namespace Rigidbody2DBindings
