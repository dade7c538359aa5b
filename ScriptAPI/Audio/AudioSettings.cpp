/*
 * Reads the audio clock straight from the engine and passes configuration changes on to script
 * subscribers.
 */
#include "ScriptAPI/Audio/AudioSettings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace AudioSettingsCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_AudioSettings__get_dspTime> s_get_dspTime("QuarnEngine.AudioSettings::get_dspTime()");
} // namespace AudioSettingsCpp

double AudioSettings::get_dspTime()
{
    return AudioSettingsCpp::s_get_dspTime();
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // Null means nobody subscribed; the local reference keeps the list alive if a handler changes
    // the event meanwhile.
    if (ScriptRuntime::Ref<AudioConfigurationChangeHandler> handlers = OnAudioConfigurationChanged)
        handlers->Invoke(deviceWasChanged);
}
} // namespace QuarnEngine
