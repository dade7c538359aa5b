/*
 * Ties a script object to a native sample provider through its ID. Create stores the ID and owner
 * and then registers the object with the engine, and the two Invoke methods carry frame counts to
 * subscribers. Dispose undoes the registration, and a zero ID marks a handle already released.
 */
#include "ScriptAPI/Audio/AudioSampleProvider.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Experimental::Audio
{
namespace AudioSampleProviderCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_Experimental_Audio_AudioSampleProvider__InternalRemove> s_InternalRemove(
    "QuarnEngine.Experimental.Audio.AudioSampleProvider::InternalRemove(System.UInt32)");
constinit InternalCall<QuarnEngine_Experimental_Audio_AudioSampleProvider__InternalSetScriptingPtr> s_InternalSetScriptingPtr(
    "QuarnEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,QuarnEngine.Experimental."
    "Audio.AudioSampleProvider)");
} // namespace AudioSampleProviderCpp

ScriptRuntime::Ref<AudioSampleProvider> AudioSampleProvider::Create(uint32_t providerId,
                                                                     ScriptRuntime::Ref<QuarnEngine::Object> ownerObj)
{
    ScriptRuntime::Ref<AudioSampleProvider> provider = ScriptRuntime::New<AudioSampleProvider>();
    provider->id = providerId;
    provider->owner = ownerObj;
    // Registered last, so the engine receives an object whose ID and owner are already set.
    AudioSampleProviderCpp::s_InternalSetScriptingPtr(providerId, provider.Get());
    return provider;
}

AudioSampleProvider::~AudioSampleProvider()
{
    try
    {
        Dispose();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        ErrorString(("A sample provider could not be released: " + exception.Get()->ToString()->ToUtf8()).c_str());
    }
}

void AudioSampleProvider::Dispose()
{
    if (id == 0)
        return;
    // The link is cut while the ID still names the provider. The ID is cleared last, so a raise
    // midway leaves it set and a later Dispose tries again.
    AudioSampleProviderCpp::s_InternalSetScriptingPtr(id, nullptr);
    if (owner == nullptr)
        AudioSampleProviderCpp::s_InternalRemove(id);
    id = 0;
}

void AudioSampleProvider::InvokeSampleFramesAvailable(int32_t sampleFrameCount)
{
    // The local reference keeps the handler list alive if a handler unsubscribes during the call.
    // The count must not be negative: the cast would turn -1 into 4294967295.
    if (ScriptRuntime::Ref<SampleFramesHandler> handlers = sampleFramesAvailable)
        handlers->Invoke(ScriptRuntime::Ref<AudioSampleProvider>(this), static_cast<uint32_t>(sampleFrameCount));
}

void AudioSampleProvider::InvokeSampleFramesOverflow(int32_t droppedSampleFrameCount)
{
    if (ScriptRuntime::Ref<SampleFramesHandler> handlers = sampleFramesOverflow)
        handlers->Invoke(ScriptRuntime::Ref<AudioSampleProvider>(this), static_cast<uint32_t>(droppedSampleFrameCount));
}
} // namespace QuarnEngine::Experimental::Audio
