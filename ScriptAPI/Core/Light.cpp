/*
 * Exposes an engine light's properties to scripts, with one native call per getter or setter and
 * no value kept on this side. The light itself is passed as the first argument of each call.
 * Colours cross by address and enums as numbers.
 */
#include "ScriptAPI/Core/Light.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace LightNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

#define QUARN_LIGHT_NATIVE(variable, method, signature)                                                               \
    constinit InternalCall<QuarnEngine_Light__##method> variable("QuarnEngine.Light::" #method signature)

// The text lists only the declared parameters, "()" here, although the call also passes the light:
// the instance is implied by the signature.
QUARN_LIGHT_NATIVE(s_GetType, get_type, "()");
QUARN_LIGHT_NATIVE(s_GetSpotAngle, get_spotAngle, "()");
QUARN_LIGHT_NATIVE(s_GetColor, get_color_Injected, "(QuarnEngine.Color&)");
QUARN_LIGHT_NATIVE(s_SetColor, set_color_Injected, "(QuarnEngine.Color&)");
QUARN_LIGHT_NATIVE(s_GetIntensity, get_intensity, "()");
QUARN_LIGHT_NATIVE(s_SetIntensity, set_intensity, "(System.Single)");
QUARN_LIGHT_NATIVE(s_GetBounceIntensity, get_bounceIntensity, "()");
QUARN_LIGHT_NATIVE(s_GetRange, get_range, "()");
QUARN_LIGHT_NATIVE(s_SetRange, set_range, "(System.Single)");
QUARN_LIGHT_NATIVE(s_GetShadows, get_shadows, "()");
#undef QUARN_LIGHT_NATIVE
} // namespace LightNatives

LightType Light::get_type()
{
    // Area and Rectangle are both 3, so the result cannot tell them apart and a switch over it may
    // name only one.
    return static_cast<LightType>(LightNatives::s_GetType.Get()(this));
}

float Light::get_spotAngle()
{
    return LightNatives::s_GetSpotAngle.Get()(this);
}

Color Light::get_color()
{
    Color value;
    // The native writes straight into the script colour, which relies on Color and ColorRGBAf
    // having the same layout.
    LightNatives::s_GetColor.Get()(this, reinterpret_cast<ColorRGBAf*>(&value));
    return value;
}

void Light::set_color(Color value)
{
    // Points at the by-value parameter, so the address is valid just for the duration of this
    // call.
    LightNatives::s_SetColor.Get()(this, reinterpret_cast<const ColorRGBAf*>(&value));
}

float Light::get_intensity()
{
    return LightNatives::s_GetIntensity.Get()(this);
}

void Light::set_intensity(float value)
{
    LightNatives::s_SetIntensity.Get()(this, value);
}

float Light::get_bounceIntensity()
{
    return LightNatives::s_GetBounceIntensity.Get()(this);
}

float Light::get_range()
{
    return LightNatives::s_GetRange.Get()(this);
}

void Light::set_range(float value)
{
    LightNatives::s_SetRange.Get()(this, value);
}

LightShadows Light::get_shadows()
{
    // The cast does not check the number, so LightShadows must match the engine's numbering.
    return static_cast<LightShadows>(LightNatives::s_GetShadows.Get()(this));
}
} // namespace QuarnEngine
