/*
 * Holds the engine still during ads with a counter over static state. Going from 0 to 1 saves the
 * current settings and overrides them; going back to 0 writes them back. Pauses in between move
 * only the counter, so each Pause needs its own Resume. The public entry points that read the
 * counter first call EnsureStarted, which sets up the state once.
 */
#include "Libraries/Tracking/Advertising/GamePauser.h"

#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Time.h"

namespace OstrevanTracking
{
using QuarnEngine::Application;
using QuarnEngine::Camera;
using QuarnEngine::Time;
using ScriptRuntime::Ref;

void GamePauser::EnsureStarted()
{
    if (started)
        return;
    started = true;
    savedTargetFrameRate = Application::get_targetFrameRate();
    savedTimeScale = Time::get_timeScale();
    switchedOffCamera = nullptr;
    pauseCount = 0;
}

void GamePauser::ResetForTests()
{
    started = false;
    switchedOffCamera = nullptr;
    pauseCount = 0;
    savedAudioPause = false;
}

bool GamePauser::IsPaused()
{
    EnsureStarted();
    return pauseCount > 0;
}

void GamePauser::Pause(bool pauseAudio)
{
    EnsureStarted();
    if (pauseCount == 0)
    {
        Advertising::AdLog("pausing the game while an ad shows");
        // The current values are read here, not at first use, so a time scale of 0.5 set during
        // play comes back as 0.5.
        savedTimeScale = Time::get_timeScale();
        Time::set_timeScale(0.0f);
        savedTargetFrameRate = Application::get_targetFrameRate();
        Application::set_targetFrameRate(kPausedFrameRate);
        // The reference is kept because the search looks for enabled cameras and would pass over
        // this one later.
        switchedOffCamera = FindActiveCamera();
        if (switchedOffCamera)
            switchedOffCamera->set_enabled(false);
        if (pauseAudio)
            PauseAudio();
    }
    ++pauseCount;
}

void GamePauser::Resume(bool restoreAudio)
{
    EnsureStarted();
    if (pauseCount == 0)
    {
        Advertising::AdError("resume without a pause");
        return;
    }
    // After two pauses the first Resume leaves the count at 1 and the game frozen, and its
    // restoreAudio has no effect.
    if (--pauseCount > 0)
        return;
    Advertising::AdLog("resuming the game after an ad");
    Time::set_timeScale(savedTimeScale);
    Application::set_targetFrameRate(savedTargetFrameRate);
    if (switchedOffCamera)
        switchedOffCamera->set_enabled(true);
    switchedOffCamera = nullptr;
    if (restoreAudio)
        RestoreAudio();
}

void GamePauser::PauseAudio()
{
    savedAudioPause = QuarnEngine::AudioListener::get_pause();
    QuarnEngine::AudioListener::set_pause(true);
}

void GamePauser::RestoreAudio()
{
    QuarnEngine::AudioListener::set_pause(savedAudioPause);
}

Ref<Camera> GamePauser::FindActiveCamera()
{
    if (Ref<Camera> main = Camera::get_main(); main && main->get_enabled())
        return main;
    Ref<System::Array<Camera>> all = Camera::get_allCameras();
    return all && all->Length() > 0 ? (*all)[0] : Ref<Camera>();
}
} // namespace OstrevanTracking
