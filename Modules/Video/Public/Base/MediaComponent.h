#pragma once
// The owner's list of a video's audio track outputs, one per audio track: the owner sets each
// track's routing (enabled, API only, or an audio source to play through), the media loader reads
// it to choose between a processing tap and the player's direct output, and preparing an output
// for the tap's format gives it a sample provider and, when heard through the engine, a channel.
// Main thread, except ClearAudioTrackOutputs, which the tap's audio thread also calls (it only
// discards queued frames, which the provider allows from its producer).
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioSampleProvider;
class AudioSampleProviderChannel;

struct AudioTrackOutput
{
    int32_t audioSource = 0;           // instance ID of an AudioSource
    uint32_t routedToAudioSource = 0;  // play the track through that source
    AudioSampleProviderChannel* channel = nullptr;
    AudioSampleProvider* provider = nullptr; // one reference, or null
    bool enabled = false;
    bool prepared = false;
    bool apiOnly = false;
};

typedef dynamic_array<AudioTrackOutput> AudioTrackOutputs;

// Each false (or 0) for a track past the list.
bool IsAudioTrackOutputEnabled(const AudioTrackOutputs& outputs, uint16_t track);
// API only, or an audio source that resolves to a live object.
bool HasAudioTrackTarget(const AudioTrackOutputs& outputs, uint16_t track);
uint32_t GetAudioTrackSampleProviderId(const AudioTrackOutputs& outputs, uint16_t track);
// Every entry's provider drops the samples it holds.
void ClearAudioTrackOutputs(const AudioTrackOutputs& outputs);
// A provider for the format into the output, and a channel for it unless API only; true when the
// output can take samples (also for a channel count or rate of 0, which prepares nothing).
// fillSilence is the owner's state flag handed to the provider.
bool PrepareAudioTrackOutput(AudioTrackOutputs& outputs, uint16_t track, uint16_t channels, uint32_t sampleRate,
                             bool fillSilence);
// Drops every output's channel and provider (the owner's teardown).
void ReleaseAudioTrackOutputs(AudioTrackOutputs& outputs);
