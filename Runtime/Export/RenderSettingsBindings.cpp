// The natives of the script class QuarnEngine.RenderSettings: the active scene's ambient intensity.
// Main thread (the manager table is).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace RenderSettingsBindings
{
// A scene always brings its settings; without an active scene there is nothing to set, which is said.
void set_ambientIntensity(float value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    QUARN_WARN_RETURN_VOID_IF(settings == nullptr,
                              "No scene render settings are loaded; the ambient intensity is not set.");
    settings->SetAmbientIntensity(value);
}
} // namespace RenderSettingsBindings
