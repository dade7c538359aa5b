// The natives of the script class QuarnEngine.PhysicsMaterial2D: the material's friction and
// bounciness. A null receiver or a destroyed material raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace PhysicsMaterial2DBindings
{
float get_bounciness(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<PhysicsMaterial2D>(self).GetBounciness();
}

float get_friction(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<PhysicsMaterial2D>(self).GetFriction();
}
} // namespace PhysicsMaterial2DBindings
