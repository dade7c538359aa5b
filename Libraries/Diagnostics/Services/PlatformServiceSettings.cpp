/*
 * Goes back to the recorded scene by name and keeps the name, so a later call loads it again.
 */
#include "Libraries/Diagnostics/Services/PlatformServiceSettings.h"

#include "ScriptAPI/Core/SceneManager.h"

namespace OstrevanDiagnostics
{
void PlatformServiceSettings::ReturnToScene()
{
    if (System::String::IsNullOrEmpty(ReturnSceneName.Get()))
        return;
    QuarnEngine::SceneManagement::SceneManager::LoadScene(ReturnSceneName);
}
} // namespace OstrevanDiagnostics
