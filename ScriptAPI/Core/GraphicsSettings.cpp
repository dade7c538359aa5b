/*
 * Reads the flag for linear light intensity straight from the engine through one native; the value
 * is not cached here, so each call asks the engine again.
 */
#include "ScriptAPI/Core/GraphicsSettings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace Rendering
{
namespace GraphicsSettingsCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Rendering_GraphicsSettings__get_lightsUseLinearIntensity>
    s_GetLightsUseLinearIntensity("QuarnEngine.Rendering.GraphicsSettings::get_lightsUseLinearIntensity()");
} // namespace GraphicsSettingsCpp

bool GraphicsSettings::get_lightsUseLinearIntensity()
{
    return GraphicsSettingsCpp::s_GetLightsUseLinearIntensity.Get()();
}
} // namespace Rendering
} // namespace QuarnEngine
