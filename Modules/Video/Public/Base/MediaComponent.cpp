/*
 * Decides where each audio track of a video sends its samples and builds the objects for it.
 * PrepareAudioTrackOutput replaces a track's provider, then adds a channel unless the track is API
 * only, and records the result in the prepared flag. The queries read that state back, and
 * DropProvider is the one place that takes an output apart, both before a new preparation and at
 * teardown.
 */
#include "Modules/Video/Public/Base/MediaComponent.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"

namespace MediaComponentRouting
{
// Looks the object up by ID on each call instead of keeping a pointer, so a source destroyed in
// the meantime is not reached through a stale address.
AudioSource* ResolveSource(int32_t instanceID)
{
    PPtr<AudioSource> source;
    source.SetInstanceID(instanceID);
    return source.Resolve();
}

// The registry's reference goes with the output's: taps and channels find the provider by its ID.
void DropProvider(AudioTrackOutput& output)
{
    // The channel goes before the provider it was created for.
    AudioSampleProviderChannel::Destroy(output.channel);
    output.channel = nullptr;
    // Unregistering needs the provider's ID, so it comes before the reference is given up.
    if (output.provider != nullptr)
        AudioSampleProvider::Unregister(output.provider->GetID());
    AudioSampleProvider::Release(output.provider);
    output.provider = nullptr;
    output.prepared = false;
}
} // namespace MediaComponentRouting

bool IsAudioTrackOutputEnabled(const AudioTrackOutputs& outputs, uint16_t track)
{
    return track < outputs.size() && outputs[track].enabled;
}

bool HasAudioTrackTarget(const AudioTrackOutputs& outputs, uint16_t track)
{
    if (track >= outputs.size())
        return false;
    return outputs[track].apiOnly || MediaComponentRouting::ResolveSource(outputs[track].audioSource) != nullptr;
}

uint32_t GetAudioTrackSampleProviderId(const AudioTrackOutputs& outputs, uint16_t track)
{
    // An output can hold a provider and still be unprepared, when its channel could not be made;
    // it then reports 0.
    if (track >= outputs.size() || !outputs[track].prepared || outputs[track].provider == nullptr)
        return 0;
    return outputs[track].provider->GetID();
}

void ClearAudioTrackOutputs(const AudioTrackOutputs& outputs)
{
    for (const AudioTrackOutput& output : outputs)
        if (output.provider != nullptr)
            output.provider->DiscardQueuedFrames();
}

bool PrepareAudioTrackOutput(AudioTrackOutputs& outputs, uint16_t track, uint16_t channels, uint32_t sampleRate,
                             bool fillSilence)
{
    // Checked before the track itself, so an empty format succeeds even for a disabled or unknown
    // track and leaves any existing provider in place.
    if (channels == 0 || sampleRate == 0)
        return true;
    if (!IsAudioTrackOutputEnabled(outputs, track))
        return false;
    AudioTrackOutput& output = outputs[track];
    // Preparing again starts from an empty output, so a format change does not leave the old
    // provider or channel behind.
    MediaComponentRouting::DropProvider(output);
    const uint32_t providerID = AudioSampleProvider::Create(channels, sampleRate);
    if (!AudioSampleProvider::Acquire(providerID, &output.provider))
        return false;
    output.provider->SetFillSilence(fillSilence);
    bool prepared = false;
    // Routing through a source takes precedence over API only when both are set.
    if (output.routedToAudioSource != 0)
    {
        AudioSource* source = MediaComponentRouting::ResolveSource(output.audioSource);
        if (source != nullptr && source->IsPersistent())
            WarningString("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.");
        else if (source != nullptr)
        {
            output.channel = AudioSampleProviderChannel::Create(providerID);
            if (output.channel != nullptr)
                source->AdoptChannel(output.channel->GetChannel());
        }
        // The channel is null when the source is gone, is persistent, or the channel could not be
        // created; each case leaves the output unprepared.
        prepared = output.channel != nullptr;
    }
    else if (output.apiOnly)
        prepared = true;
    else
    {
        output.channel = AudioSampleProviderChannel::Create(providerID);
        prepared = output.channel != nullptr;
    }
    output.prepared = prepared;
    return prepared;
}

void ReleaseAudioTrackOutputs(AudioTrackOutputs& outputs)
{
    for (AudioTrackOutput& output : outputs)
        MediaComponentRouting::DropProvider(output);
}
