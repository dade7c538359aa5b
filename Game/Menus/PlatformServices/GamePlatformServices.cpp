/*
 * Chooses between a simulated and a Game Center component on its own object and reports the
 * outcome as a result code.
 */
#include "Game/Menus/PlatformServices/GamePlatformServices.h"

#include "Libraries/Tracking/GamersNetworkBackends.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
namespace GamersNetworkResult = OstrevanTracking::GamersNetworkResult;

int32_t GamePlatformServices::CreateBackend()
{
    // forceSimulation wins everywhere; otherwise only the editor simulates, unless
    // useServiceInEditor is set.
    const bool simulate = forceSimulation || (QuarnEngine::Application::get_isEditor() && !useServiceInEditor);
    Ref<OstrevanTracking::GamersNetworkImplementation> chosen;
    if (simulate)
        chosen = GetComponent<OstrevanTracking::GamersNetworkSimulation>();
    else
        chosen = GetComponent<OstrevanTracking::GameCenterImplementation>();
    // The other component is not tried as a fallback, and backend keeps its earlier value.
    if (!chosen)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR(kNoBackendText));
        return GamersNetworkResult::kFailed;
    }
    backend = chosen;
    return GamersNetworkResult::kSuccess;
}
} // namespace Brenvik
