/*
 * Reads both values from the engine material through internal calls named by script signature.
 * Each call object is a function-local static shared by all materials, and the wrapper caches no
 * value.
 */
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
float PhysicsMaterial2D::get_bounciness()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PhysicsMaterial2D__get_bounciness> s_Call(
        "QuarnEngine.PhysicsMaterial2D::get_bounciness()");
    return s_Call.Get()(this);
}

float PhysicsMaterial2D::get_friction()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PhysicsMaterial2D__get_friction> s_Call(
        "QuarnEngine.PhysicsMaterial2D::get_friction()");
    return s_Call.Get()(this);
}
} // namespace QuarnEngine
