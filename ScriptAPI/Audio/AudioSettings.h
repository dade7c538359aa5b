#pragma once
// QuarnEngine.AudioSettings: the audio clock and the configuration-change event. The engine raises the
// event by name (InvokeOnAudioConfigurationChanged) after the audio system restarted or its output
// device changed, with whether a device change caused it. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class AudioSettings final : public System::Object
{
    SCRIPT_CLASS(AudioSettings, System::Object)

public:
    // (deviceWasChanged)
    using AudioConfigurationChangeHandler = System::Action<bool>;

    // Seconds of the audio clock without paused time; 0 while there is no audio system.
    static double get_dspTime();

    SCRIPT_STATIC_EVENT_ON(OnAudioConfigurationChanged, OnAudioConfigurationChanged, AudioConfigurationChangeHandler)
    static inline ScriptRuntime::Ref<AudioConfigurationChangeHandler> OnAudioConfigurationChanged;

private:
    // Called by the engine by name.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
};
} // namespace QuarnEngine
