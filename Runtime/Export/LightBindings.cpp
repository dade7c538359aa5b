// The natives of the script class QuarnEngine.Light: the light's type, colour, intensities, range,
// spot angle and shadow type. A null receiver or a destroyed light raises NullReferenceException.
// Main thread.
#include "Runtime/LightData/Light.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace LightBindings
{
int32_t get_type(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(GetNativeOfScriptObject<Light>(self).GetType());
}

float get_spotAngle(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Light>(self).GetSpotAngle();
}

void get_color_Injected(ScriptingObjectPtr self, ColorRGBAf* ret)
{
    *ret = GetNativeOfScriptObject<Light>(self).GetColor();
}

void set_color_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    GetNativeOfScriptObject<Light>(self).SetColor(*value);
}

float get_intensity(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Light>(self).GetIntensity();
}

void set_intensity(ScriptingObjectPtr self, float value)
{
    GetNativeOfScriptObject<Light>(self).SetIntensity(value);
}

float get_bounceIntensity(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Light>(self).GetBounceIntensity();
}

float get_range(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Light>(self).GetRange();
}

void set_range(ScriptingObjectPtr self, float value)
{
    GetNativeOfScriptObject<Light>(self).SetRange(value);
}

int32_t get_shadows(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Light>(self).GetShadowType();
}
} // namespace LightBindings
