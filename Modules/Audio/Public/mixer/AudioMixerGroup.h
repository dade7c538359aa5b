#pragma once
// AudioMixerGroup (class ID 273): names one group of an audio mixer by its identifier; sources and
// mixers route into it. Serialized after the NamedObject part: "m_AudioMixer" ("PPtr<AudioMixer>"),
// "m_GroupID" ("GUID"), "m_Children" ("vector" of "PPtr<AudioMixerGroup>", aligned).
// Threads: main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioMixer;

// The group's class attribute record (its meaning is the type registry's).
struct AudioMixerGroupClassAttribute
{
    int32_t value;
    static constexpr const char* kAttributeKindName = "AudioMixerGroupClassAttribute";
};

class AudioMixerGroup final : public NamedObject
{
    QUARN_DECLARE_OBJECT(AudioMixerGroup, NamedObject)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kClassAttributeValue = 243;
    // The awake mode bit that gives the group a fresh identifier.
    static constexpr int32_t kAwakeNewIdentifierBit = 4;

    AudioMixerGroup(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
    dynamic_array<PPtr<AudioMixerGroup>> m_Children{kMemAudio};

private:
    ~AudioMixerGroup() override = default;
};
