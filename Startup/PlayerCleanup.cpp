#include "Startup/PlayerCleanup.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerFirstScene.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Scripting/IAudio.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace PlayerCleanupCpp
{
void SendToAllActiveGameObjects(const MessageIdentifier& message)
{
    // IDs first: a handler may destroy game objects, its own or others.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(FindLiveObject(id));
        if (gameObject != nullptr && gameObject->IsActive())
        {
            MessageData data;
            gameObject->SendMessageAny(message, data);
        }
    }
}
} // namespace PlayerCleanupCpp

bool PlayerSendQuitAndStop(bool force)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    // Script code may refuse a quit that is not forced; the quitting event follows the messages.
    const bool scripts = GetLoadedCoreScriptingClasses() != nullptr;
    if (scripts && !force && !Scripting::QuarnEngine::ApplicationProxy::Internal_ApplicationWantsToQuit())
        return false;
    PlayerCleanupCpp::SendToAllActiveGameObjects(kOnApplicationQuit);
    if (scripts)
        Scripting::QuarnEngine::ApplicationProxy::Internal_ApplicationQuit();
    // Audio stops before graphics: the video players hear of the quit and the audio manager pauses
    // (its kit system goes with the managers).
    if (IAudio* audio = GetAudioModule())
    {
        audio->NotifyVideoPlayersQuit();
        audio->SetApplicationPause(true);
    }
    // Scenes still loading are dropped and the loading thread stops; the script side's quit
    // question and the screen stop come with those systems.
    StopPlayerPreloading();
    return true;
}

bool PlayerCleanup(bool force)
{
    ForcePlayerPauseState(2);
    if (!PlayerSendQuitAndStop(force))
    {
        ForcePlayerPauseState(0);
        return false;
    }
    GetGlobalCallbacks().playerQuitting.Invoke();
    // What the game saved in its preferences reaches the disk before anything shuts down.
    PlayerPrefs::Sync();
    StopInput();
    ReleasePlayerPreloading();
    RunCleanup(StartupStage::ObjectModel);
    return true;
}
