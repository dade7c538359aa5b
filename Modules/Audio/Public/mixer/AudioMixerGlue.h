#pragma once
// The manager's side of audio mixers: the runtime made on demand, the per-frame update, a group's
// output for sources, the routing of a mixer's output into its output group (or "FX_UseVol"), and
// waking a chain of mixers. Each reports "Mixer is not initialized" when the runtime cannot be made.
// Threads: main thread.
#include "StandIns/AudioKit/AudioKit.h"

#include <cstdint>

class AudioManager;
class AudioMixer;
class AudioMixerGroup;

bool EnsureMixerRuntime(AudioMixer& mixer);
void UpdateMixer(AudioMixer& mixer, float deltaTime);
// The kit group sources routed to the group play into: null for a group the mixer does not have.
AudioKit::ChannelGroup* GetGroupOutput(AudioMixer& mixer, const uint32_t identifier[4]);
// The channel group of an AudioMixerGroup (through its mixer); null when it has none.
AudioKit::ChannelGroup* GetMixerGroupChannelGroup(AudioMixerGroup& group);
void RouteMixerOutput(AudioMixer& mixer);
void RerouteMixer(AudioMixer& mixer);
// With null: every active source and every mixer; else those whose output group belongs to mixer.
void RerouteTargetsOf(AudioManager& manager, AudioMixer* mixer);
void WakeMixerChain(AudioMixer& mixer);
