// The natives of the script class QuarnEngine.Rendering.GraphicsSettings: whether lights work in
// linear intensity (false while no graphics settings are loaded). Main thread.
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace GraphicsSettingsBindings
{
bool get_lightsUseLinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}
} // namespace GraphicsSettingsBindings
