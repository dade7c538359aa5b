#include "ScriptAPI/Core/RenderSettings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace RenderSettingsCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_RenderSettings__set_ambientIntensity>
    s_SetAmbientIntensity("QuarnEngine.RenderSettings::set_ambientIntensity(System.Single)");
} // namespace RenderSettingsCpp

void RenderSettings::set_ambientIntensity(float value)
{
    RenderSettingsCpp::s_SetAmbientIntensity.Get()(value);
}
} // namespace QuarnEngine
