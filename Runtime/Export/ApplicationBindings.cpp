// The natives of the script class QuarnEngine.Application that read what the player was built with.
// Main thread.
#include "Generated/ScriptBindingSignatures.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"
#include "Runtime/Utilities/BuildVersion.h"

namespace ApplicationBindingsCpp
{
// Empty before the player settings are loaded.
const char* SettingsText(const core::string PlayerSettings::*field)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? (settings->*field).c_str() : "";
}
} // namespace ApplicationBindingsCpp

namespace ApplicationBindings
{
ScriptingStringPtr get_quarnVersion()
{
    return ScriptingStringNew(GetBuildVersion());
}

ScriptingStringPtr get_productName()
{
    return ScriptingStringNew(ApplicationBindingsCpp::SettingsText(&PlayerSettings::productName));
}

ScriptingStringPtr get_version()
{
    return ScriptingStringNew(ApplicationBindingsCpp::SettingsText(&PlayerSettings::bundleVersion));
}
} // namespace ApplicationBindings
