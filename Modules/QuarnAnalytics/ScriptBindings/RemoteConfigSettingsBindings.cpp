// The native of the script class QuarnEngine.RemoteConfigSettings that this build binds: the script
// object's release of its native section follower, which detaches it from the router first.
#include "Modules/QuarnAnalytics/RemoteConfigSettings.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

void RemoteConfigSettingsBindings::Internal_Destroy(void* settings)
{
    delete static_cast<QuarnEngine::Analytics::RemoteConfigSettings*>(settings);
}
