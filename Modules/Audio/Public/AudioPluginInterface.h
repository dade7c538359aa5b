#pragma once
// The native audio plug-in interface: the effect and parameter definitions a plug-in hands over
// (read in place, so the layouts bind), the per-instance state record every definition callback
// receives, and the registry of loaded plug-ins that offer definitions.
// Threads: the registry on the main thread; the callbacks on the kit's mixer thread (process) and
// the main thread (the rest).
#include "Modules/Audio/Public/AudioEffectHost.h"

#include <cstddef>
#include <cstdint>

struct AudioPluginEffectState;
struct AudioEffectDefinitionRecord;
namespace AudioKit
{
class DSP;
}

struct AudioPluginParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
    int32_t reserved; // zero in the engine's own definitions
};
static_assert(sizeof(AudioPluginParameterDefinition) == 64);

// Every callback answers 0 for success; anything else reaches the kit as kResultUnsupported.
using AudioPluginCallback = int32_t (*)(AudioPluginEffectState* state);
using AudioPluginProcessCallback = int32_t (*)(AudioPluginEffectState* state, float* in, float* out, uint32_t length,
                                               int32_t inChannels, int32_t outChannels);
using AudioPluginSetPositionCallback = int32_t (*)(AudioPluginEffectState* state, uint32_t position);
using AudioPluginSetFloatParameterCallback = int32_t (*)(AudioPluginEffectState* state, int32_t index, float value);
using AudioPluginGetFloatParameterCallback = int32_t (*)(AudioPluginEffectState* state, int32_t index, float* value,
                                                         char* valueText);
using AudioPluginGetFloatBufferCallback = int32_t (*)(AudioPluginEffectState* state, const char* name, float* buffer,
                                                      int32_t numSamples);

struct AudioPluginEffectDefinition
{
    static constexpr uint64_t kFlagSideChainTarget = 1u << 0;
    static constexpr uint64_t kFlagSpatializer = 1u << 1;
    static constexpr uint64_t kFlagAmbisonicDecoder = 1u << 2;
    static constexpr uint64_t kFlagListenerData = 1u << 4;
    static constexpr uint32_t kStructSize = 136;

    uint32_t structSize;
    uint32_t parameterStructSize;
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    AudioPluginCallback create;
    AudioPluginCallback release;
    AudioPluginCallback reset;
    AudioPluginProcessCallback process;
    AudioPluginSetPositionCallback setPosition;
    AudioPluginParameterDefinition* parameterDefinitions;
    AudioPluginSetFloatParameterCallback setFloatParameter;
    AudioPluginGetFloatParameterCallback getFloatParameter;
    AudioPluginGetFloatBufferCallback getFloatBuffer; // not called by the engine
};
static_assert(sizeof(AudioPluginEffectDefinition) == 136 && offsetof(AudioPluginEffectDefinition, name) == 32 &&
              offsetof(AudioPluginEffectDefinition, parameterDefinitions) == 104);

struct AudioPluginEffectState
{
    static constexpr uint32_t kStructSize = 80;
    static constexpr uint32_t kHostAPIVersion = 0x10402;
    static constexpr uint32_t kFlagHostMask = 0x3; // running, player paused: copied before each callback
    static constexpr uint32_t kFlagMuted = 1u << 2;
    static constexpr uint32_t kFlagSideChainTarget = 1u << 3;

    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t padding;
    EffectHostState* hostState;
    SpatializerListenerData* spatializerData;
    uint32_t dspBufferLength;
    uint32_t hostAPIVersion;
    void* ownerData;
    uint8_t zero[32];
    AudioEffectDefinitionRecord* definition;
    AudioKit::DSP* dsp;
};
static_assert(sizeof(AudioPluginEffectState) == 128 && offsetof(AudioPluginEffectState, flags) == 40 &&
              offsetof(AudioPluginEffectState, hostState) == 48 && offsetof(AudioPluginEffectState, dspBufferLength) == 64 &&
              offsetof(AudioPluginEffectState, ownerData) == 72 && offsetof(AudioPluginEffectState, definition) == 112);

// A plug-in's list of definitions: answers their count and points `definitions` at its array.
using AudioPluginGetDefinitionsFunction = int32_t (*)(AudioPluginEffectDefinition*** definitions);

// Main thread. A plug-in of a name already registered replaces its function.
void RegisterAudioPlugin(const char* name, AudioPluginGetDefinitionsFunction getDefinitions);
void UnregisterAudioPlugin(const char* name);
size_t GetAudioPluginCount();
// The definitions of the plug-in at `index`: their count (0 out of range or without a function).
int32_t GetAudioPluginEffectDefinitions(size_t index, AudioPluginEffectDefinition*** definitions);
