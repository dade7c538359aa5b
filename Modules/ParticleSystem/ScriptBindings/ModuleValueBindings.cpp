/*
 * Resolves the particle system object handed over by a module structure to its native system,
 * raising the dedicated message for null before the general lookup is reached.
 */
#include "Modules/ParticleSystem/ScriptBindings/ModuleValueBindings.h"

#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace ModuleValueBindings
{
ParticleSystem& GetModuleSystem(ScriptingObjectPtr particleSystem)
{
    if (particleSystem == nullptr)
        ScriptingRaiseNullReferenceExceptionWithMessage(
            "Do not create your own module instances, get them from a ParticleSystem instance");
    return GetNativeOfScriptObject<ParticleSystem>(particleSystem);
}
} // namespace ModuleValueBindings
