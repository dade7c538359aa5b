#pragma once
// AudioEffectInternal: an effect definition (a plug-in's, or the engine's own built-in effects) made
// into kit DSP units. The wrapper shares one definition record by count; every unit it creates gets
// an instance state record that the kit's callbacks hand to the definition's callbacks.
// Threads: construction, copies and CreateDSP on the main thread; the forwarders on the kit's
// threads (process on the mixer thread).
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/AudioKit/AudioKit.h"

// The shared record of one wrapped definition.
struct AudioEffectDefinitionRecord
{
    AudioKit::DSPDescription description;
    dynamic_array<AudioKit::DSPParameterDesc> kitParameters{kMemAudio};
    dynamic_array<core::string> kitParameterTexts{kMemAudio};
    AudioPluginEffectDefinition definition; // the first 136 bytes, copied
    char name[32];
    dynamic_array<AudioPluginParameterDefinition> parameters{kMemAudio};
    int32_t referenceCount = 1;
};

class AudioEffectInternal
{
public:
    explicit AudioEffectInternal(const AudioPluginEffectDefinition& definition);
    // The kit's own DSP of that type instead of a wrapped definition.
    explicit AudioEffectInternal(int32_t kitDSPType);
    AudioEffectInternal(const AudioEffectInternal& other);
    AudioEffectInternal& operator=(const AudioEffectInternal&) = delete;
    ~AudioEffectInternal();

    // A new kit unit, null on failure (the kit's result in *result when given).
    AudioKit::DSP* CreateDSP(AudioKit::System& system, void* effectData, float* sideChainBuffer, void* ownerData,
                             SpatializerListenerData** spatializerData = nullptr, AudioKit::Result* result = nullptr) const;

    const char* GetName() const { return m_Record != nullptr ? m_Record->name : ""; }
    uint64_t GetFlags() const { return m_Record != nullptr ? m_Record->definition.flags : 0; }
    bool IsSideChainTarget() const { return (GetFlags() & AudioPluginEffectDefinition::kFlagSideChainTarget) != 0; }
    bool IsInvalid() const { return m_Invalid; }
    bool m_Seen = true; // registry bookkeeping
    // The plug-in's own definition this wrapper was made from (the registry's identity for it).
    const AudioPluginEffectDefinition* GetSource() const { return m_Source; }

    // The instance state of a unit this class created (null for others).
    static AudioPluginEffectState* GetState(AudioKit::DSP* dsp);

private:
    AudioEffectDefinitionRecord* m_Record = nullptr;
    const AudioPluginEffectDefinition* m_Source = nullptr;
    bool m_Invalid = false;
    int32_t m_KitDSPType = 0;
};
