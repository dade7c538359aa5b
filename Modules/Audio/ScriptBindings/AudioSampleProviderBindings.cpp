// The natives of QuarnEngine.Audio.AudioPlayableOutput (the evaluate-on-seek flag) and of
// QuarnEngine.Experimental.Audio.AudioSampleProvider (the release of a provider and the link to its
// script object). Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"

namespace AudioPlayableOutputBindings
{
void InternalSetEvaluateOnSeek(const PlayableOutputHandle* output, bool value)
{
    if (auto* audioOutput = dynamic_cast<AudioPlayableOutput*>(&PlayableOutputOrRaise(output)))
        audioOutput->SetEvaluateOnSeek(value);
}
} // namespace AudioPlayableOutputBindings

namespace AudioSampleProviderBindings
{
bool InternalRemove(uint32_t providerId)
{
    return AudioSampleProvider::Unregister(providerId);
}

void InternalSetScriptingPtr(uint32_t providerId, ScriptingObjectPtr provider)
{
    AudioSampleProvider* found = nullptr;
    if (!AudioSampleProvider::Acquire(providerId, &found))
        return;
    found->SetScriptingObject(provider);
    AudioSampleProvider::Release(found);
}
} // namespace AudioSampleProviderBindings
