#pragma once
// TapSequenceSceneOpener: opens a hidden scene after requiredTaps taps (OnTap, from whatever tap source the
// scene wires), none more than resetSeconds of real time after the one before, so a paused game counts
// too. The last of them raises Opened, records the active scene as the one to return to and loads
// sceneToOpen. Subscribing to Opened is safe on any thread; the rest runs on the main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class TapSequenceSceneOpener final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TapSequenceSceneOpener, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_EVENT_ACCESSOR void add_Opened(ScriptRuntime::Ref<System::Action<>> handler);
    SCRIPT_EVENT_ACCESSOR void remove_Opened(ScriptRuntime::Ref<System::Action<>> handler);
    void Update();
    void OnTap();
    // The two steps at the real time given.
    SCRIPT_HIDDEN void UpdateAt(float now);
    SCRIPT_HIDDEN void TapAt(float now);

    int32_t tapCount = 0;
    int32_t requiredTaps = 5;
    ScriptRuntime::Ref<System::String> sceneToOpen;
    float lastTapTime = 0.0f;
    float resetSeconds = 5.0f;
    ScriptRuntime::Ref<System::Action<>> Opened;
};
} // namespace OstrevanDiagnostics
