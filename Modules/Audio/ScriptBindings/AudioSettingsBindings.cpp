// The natives of the script class QuarnEngine.AudioSettings: the audio clock. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Audio/Public/AudioManager.h"

namespace AudioSettingsBindings
{
double get_dspTime()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}
} // namespace AudioSettingsBindings
