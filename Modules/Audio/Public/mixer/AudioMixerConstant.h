#pragma once
// The mixer constant: what a mixer's runtime is built from (groups, effects, snapshots, exposed
// parameters, the parameter count, the side-chain buffers), and its stored layout in the mixer asset
// (described at kAudioMixerConstantMagic). Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AudioMixerGroupConstant
{
    int32_t parentIndex = -1;
    int32_t volumeIndex = -1;
    int32_t pitchIndex = -1;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    uint32_t identifier[4] = {};
};

// Effect types below 0 are the mixer's own; 1 to 999 the kit's DSP types; 1000 and above plug-in
// effects by the name at (type - 1000) in the name table.
constexpr int32_t kAudioMixerEffectDuckVolume = -5;
constexpr int32_t kAudioMixerEffectReceive = -4;
constexpr int32_t kAudioMixerEffectSend = -3;
constexpr int32_t kAudioMixerEffectEmbeddedFader = -2;
constexpr int32_t kAudioMixerEffectKitMixer = -1; // the kit's DSP type 1
constexpr int32_t kAudioMixerEffectPluginBase = 1000;

struct AudioMixerEffectConstant
{
    int32_t type = 0;
    int32_t groupIndex = 0;
    int32_t sendTargetIndex = -1;
    int32_t wetLevelIndex = -1;
    int32_t referenceEffectIndex = -1;
    bool bypass = false;
    dynamic_array<int32_t> parameterIndices{kMemAudio};
};

struct AudioMixerTransitionOverride
{
    int32_t parameterIndex = 0;
    int32_t transitionType = 0;
};

struct AudioMixerSnapshotConstant
{
    dynamic_array<float> values{kMemAudio};
    int32_t transitionType = 0;
    dynamic_array<AudioMixerTransitionOverride> overrides{kMemAudio};
};

struct AudioMixerConstant
{
    dynamic_array<AudioMixerGroupConstant> groups{kMemAudio};
    dynamic_array<core::string> groupNames{kMemAudio};
    dynamic_array<AudioMixerEffectConstant> effects{kMemAudio};
    dynamic_array<core::string> pluginEffectNames{kMemAudio};
    dynamic_array<AudioMixerSnapshotConstant> snapshots{kMemAudio};
    dynamic_array<int32_t> exposedParameterIndices{kMemAudio};
    int32_t parameterCount = 0;
    int32_t sideChainBufferCount = 0;
};

// The stored layout: little-endian 32-bit words after the magic "QAMC" and the version (1): P, then G
// groups (parent, volume index, pitch index, flags 1 mute 2 solo 4 bypass effects, four identifier
// words, name as length, bytes, padded to 4); E effects (type, group, send target, wet-level index,
// reference effect, bypass, own parameter count and indices); N plug-in effect names (padded); S
// snapshots (P values as float bits, transition type, override count and (parameter, type) pairs); X
// exposed parameter indices; the side-chain buffer count.
constexpr uint32_t kAudioMixerConstantMagic = 0x434D4151; // "QAMC"
constexpr uint32_t kAudioMixerConstantVersion = 1;

// Reads the stored layout; false (with the reason in *error) on anything short, unknown or out of
// range, or a snapshot value that is not finite: every index is checked here, so the runtime reads
// the constant without checks.
bool ReadAudioMixerConstant(const uint8_t* data, size_t size, AudioMixerConstant& constant, core::string* error);
// The same checks over a constant built in memory.
bool ValidateAudioMixerConstant(const AudioMixerConstant& constant, core::string* error);
