// The natives of the script class QuarnEngine.RenderSettings: the active scene's fog values read,
// its ambient intensity set. Main thread (the manager table is).
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace RenderSettingsBindingsCpp
{
constexpr const char* kNoSettings = "No scene render settings are loaded; the fog values read are the defaults.";

// The fog of settings that were never changed: off, exponential squared, grey, 0.01, 0 to 300.
constexpr int32_t kDefaultFogMode = 3;
constexpr float kDefaultFogDensity = 0.01f;
constexpr float kDefaultFogEnd = 300.0f;
} // namespace RenderSettingsBindingsCpp

namespace RenderSettingsBindings
{
using namespace RenderSettingsBindingsCpp;

bool get_fog()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_IF(settings == nullptr, false, kNoSettings);
    return settings->GetFogEnabled();
}

float get_fogDensity()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_IF(settings == nullptr, kDefaultFogDensity, kNoSettings);
    return settings->GetFogDensity();
}

float get_fogEndDistance()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_IF(settings == nullptr, kDefaultFogEnd, kNoSettings);
    return settings->GetLinearFogEnd();
}

float get_fogStartDistance()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_IF(settings == nullptr, 0.0f, kNoSettings);
    return settings->GetLinearFogStart();
}

void get_fogColor_Injected(ColorRGBAf* ret)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    *ret = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    QUARN_WARN_RETURN_VOID_IF(settings == nullptr, kNoSettings);
    *ret = settings->GetFogColor();
}

int32_t get_fogMode()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_IF(settings == nullptr, kDefaultFogMode, kNoSettings);
    return static_cast<int32_t>(settings->GetFogMode());
}

// A scene always brings its settings; without an active scene there is nothing to set, which is said.
void set_ambientIntensity(float value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_VOID_IF(settings == nullptr,
                              "No scene render settings are loaded; the ambient intensity is not set.");
    settings->SetAmbientIntensity(value);
}
} // namespace RenderSettingsBindings
