/*
 * Forwards the scene's ambient intensity and fog queries to engine natives. Each static method
 * takes its constant-initialised InternalCall object, gets the callable with Get() and invokes it
 * at once, so nothing is cached here and every read asks the engine again. As the properties are
 * static, no object is passed along.
 */
#include "ScriptAPI/Core/RenderSettings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace RenderSettingsCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_RenderSettings__set_ambientIntensity>
    s_SetAmbientIntensity("QuarnEngine.RenderSettings::set_ambientIntensity(System.Single)");
constinit InternalCall<QuarnEngine_RenderSettings__get_fog> s_GetFog("QuarnEngine.RenderSettings::get_fog()");
constinit InternalCall<QuarnEngine_RenderSettings__get_fogMode> s_GetFogMode(
    "QuarnEngine.RenderSettings::get_fogMode()");
// A colour is not returned by value: the native writes it through the Color& named in the
// signature, which get_fogColor supplies.
constinit InternalCall<QuarnEngine_RenderSettings__get_fogColor_Injected> s_GetFogColor(
    "QuarnEngine.RenderSettings::get_fogColor_Injected(QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_RenderSettings__get_fogDensity> s_GetFogDensity(
    "QuarnEngine.RenderSettings::get_fogDensity()");
constinit InternalCall<QuarnEngine_RenderSettings__get_fogStartDistance> s_GetFogStartDistance(
    "QuarnEngine.RenderSettings::get_fogStartDistance()");
constinit InternalCall<QuarnEngine_RenderSettings__get_fogEndDistance> s_GetFogEndDistance(
    "QuarnEngine.RenderSettings::get_fogEndDistance()");
} // namespace RenderSettingsCpp

void RenderSettings::set_ambientIntensity(float value)
{
    RenderSettingsCpp::s_SetAmbientIntensity.Get()(value);
}

bool RenderSettings::get_fog()
{
    return RenderSettingsCpp::s_GetFog.Get()();
}

FogMode RenderSettings::get_fogMode()
{
    // The native's number becomes the enum unchecked, so FogMode must keep the engine's values; 2
    // reads as Exponential.
    return static_cast<FogMode>(RenderSettingsCpp::s_GetFogMode.Get()());
}

Color RenderSettings::get_fogColor()
{
    // The engine's colour record has the script colour's layout.
    Color color{};
    // The native fills the local in place, so the pointer is needed only during this call.
    RenderSettingsCpp::s_GetFogColor.Get()(reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}

float RenderSettings::get_fogDensity()
{
    return RenderSettingsCpp::s_GetFogDensity.Get()();
}

float RenderSettings::get_fogStartDistance()
{
    return RenderSettingsCpp::s_GetFogStartDistance.Get()();
}

float RenderSettings::get_fogEndDistance()
{
    return RenderSettingsCpp::s_GetFogEndDistance.Get()();
}
} // namespace QuarnEngine
