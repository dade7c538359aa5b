#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Scripting/IAudio.h"
#include "Runtime/Settings/BuildSettings.h"

namespace PlayerPauseCpp
{
int32_t s_PauseState = 0;
} // namespace PlayerPauseCpp

int32_t GetPlayerPauseState()
{
    return PlayerPauseCpp::s_PauseState;
}

void SetPlayerPause(int32_t newState, bool notify)
{
    using namespace PlayerPauseCpp;
    if (newState == s_PauseState || (newState == 1 && s_PauseState == 2))
        return;
    if (GetBuildSettingsIfPresent() == nullptr)
        return;
    // The time manager and the screen manager would hear of the change here too; neither pauses anything
    // in this player. The audio module and the playables do.
    s_PauseState = newState;
    if (IAudio* audio = GetAudioModule())
        audio->SetApplicationPause(newState != 0);
    if (newState == 0 || newState == 2)
    {
        if (DirectorManager* director = GetDirectorManagerIfExists())
            director->SetPaused(newState == 2);
    }
    if (notify && (newState == 0 || newState == 2))
        GetGlobalCallbacks().playerPauseChanged.Invoke(newState == 2);
}

void ForcePlayerPauseState(int32_t state)
{
    PlayerPauseCpp::s_PauseState = state;
}
