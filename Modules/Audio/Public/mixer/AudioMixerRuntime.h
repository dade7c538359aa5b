#pragma once
// The mixer runtime: a mixer constant made into kit channel groups with effect units ("MuteGroup"
// for muted groups' sources, a fader per group), moved each frame from snapshot to snapshot along
// the transition curves, with mute and solo, and suspended while silent.
// Threads: main thread; the effects' processes run on the kit's mixer thread.
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerEffects.h"
#include "StandIns/AudioKit/AudioKit.h"


struct AudioMixerRuntime
{
    static constexpr const char* kSourceFile = "./Modules/Audio/Public/mixer/audiomixerruntime";

    dynamic_array<AudioKit::ChannelGroup*> groups{kMemAudio};
    AudioKit::ChannelGroup* muteGroup = nullptr;
    // One per group, and one record per effect (audio label; their atomics keep them in place).
    AudioMixerFaderState* embeddedFaders = nullptr;
    AudioMixerFaderState* vuFaders = nullptr;
    dynamic_array<AudioKit::DSP*> vuFaderUnits{kMemAudio};
    AudioMixerEffectRecord* effects = nullptr;
    dynamic_array<float> sideChainPool{kMemAudio};
    dynamic_array<uint8_t> groupMuted{kMemAudio};
    dynamic_array<float> startValues{kMemAudio};
    dynamic_array<float> currentValues{kMemAudio};
    dynamic_array<float> lastAppliedValues{kMemAudio};
    dynamic_array<uint8_t> changed{kMemAudio};
    dynamic_array<float> blendTargets{kMemAudio};
    dynamic_array<float> exposedOverrides{kMemAudio};
    float transitionProgress = 1.0f;
    float transitionDuration = 0.0f;
    bool blendMode = false;
    int32_t targetSnapshot = 0;
    int32_t outputSampleRate = 48000;
    bool suspended = false;
};

// Null when the constant is not valid; kit failures on the way are printed and skipped.
AudioMixerRuntime* CreateAudioMixerRuntime(const AudioMixerConstant& constant, AudioKit::System& system,
                                           int32_t startSnapshot, bool suspendEnabled);
void DestroyAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, AudioKit::System& system);
// The runtime's memory alone, for a kit system already gone with its units and groups.
void FreeAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant);
void UpdateAudioMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, AudioKit::System& system,
                             float deltaTime, float suspendThreshold);

// The transition curve value between start and target at progress t.
float AudioMixerTransitionValue(int32_t type, float start, float target, float t);

// Mute and solo over the groups' tree, set on every group.
void ResolveAudioMixerMuteSolo(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
void SetAudioMixerGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, int32_t group, bool muted);
// Group index by identifier, -1 when absent.
int32_t FindAudioMixerGroup(const AudioMixerConstant& constant, const uint32_t identifier[4]);
// The group's channel group, or "MuteGroup" while the group is muted.
AudioKit::ChannelGroup* GetAudioMixerGroupOutput(AudioMixerRuntime& runtime, int32_t group);
void AttachAudioMixerMaster(AudioMixerRuntime& runtime, AudioKit::ChannelGroup& parent);
void ApplyAudioMixerBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
void SetAudioMixerAwake(AudioMixerRuntime& runtime, bool awake);
