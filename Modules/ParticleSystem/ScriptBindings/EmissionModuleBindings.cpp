// The natives of the script struct QuarnEngine.ParticleSystem/EmissionModule: its enabled flag, kept by
// the particle system the module belongs to (the module crosses as that system; a null or destroyed
// system raises NullReferenceException). Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace EmissionModuleBindings
{
bool get_enabled_Injected(ScriptingObjectPtr particleSystem)
{
    return GetNativeOfScriptObject<ParticleSystem>(particleSystem).GetEmissionEnabled();
}

void set_enabled_Injected(ScriptingObjectPtr particleSystem, bool value)
{
    GetNativeOfScriptObject<ParticleSystem>(particleSystem).SetEmissionEnabled(value);
}
} // namespace EmissionModuleBindings
