/*
 * Fetches the projector's material through one bound engine getter and returns it as a typed
 * reference.
 */
#include "ScriptAPI/Core/Projector.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Material.h"

namespace QuarnEngine
{
namespace ProjectorCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// constinit demands compile-time initialisation, so the binding is ready before any dynamic
// initialiser runs.
constinit InternalCall<Types::QuarnEngine_Projector__get_material> s_GetMaterial("QuarnEngine.Projector::get_material()");
} // namespace ProjectorCpp
using namespace ProjectorCpp;

ScriptRuntime::Ref<Material> Projector::get_material()
{
    return ScriptRuntime::Ref<Material>::FromObject(s_GetMaterial.Get()(this));
}
} // namespace QuarnEngine
