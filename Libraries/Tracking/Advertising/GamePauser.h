#pragma once
// GamePauser: freezes the game while a full-screen ad covers it: time scale 0, one frame a second, the
// active camera off and, on request, all audio paused through the listener's pause. Pauses nest; only
// the first one saves and changes anything, and only the resume that ends the last one restores.
// Process-wide state. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanTracking
{
class GamePauser final : public System::Object
{
    SCRIPT_CLASS(GamePauser, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kPausedFrameRate = 1;

    static bool IsPaused();
    static void Pause(bool pauseAudio);
    static void Resume(bool restoreAudio);
    static void PauseAudio();
    static void RestoreAudio();
    // The main camera when it is enabled, else the first enabled camera, else null.
    static ScriptRuntime::Ref<QuarnEngine::Camera> FindActiveCamera();

    // Tests: back to the state of first use.
    SCRIPT_HIDDEN static void ResetForTests();

    static inline int32_t savedTargetFrameRate = 0;
    static inline float savedTimeScale = 1.0f;
    static inline ScriptRuntime::Ref<QuarnEngine::Camera> switchedOffCamera;
    static inline int32_t pauseCount = 0;
    static inline bool savedAudioPause = false;

private:
    static void EnsureStarted();
    static inline bool started = false;
};
} // namespace OstrevanTracking
