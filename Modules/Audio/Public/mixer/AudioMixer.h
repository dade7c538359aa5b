#pragma once
// AudioMixer: the least mixer asset: the stored mixer constant (AudioMixerConstant.h gives its
// layout), its output group, suspension settings and update mode, and at run time the constant
// read, the runtime (made on demand by EnsureMixerRuntime) and its link in the manager's mixers.
// Serialized after the NamedObject part: "m_OutputGroup", "m_SuspendThreshold", "m_EnableSuspend"
// (aligned), "m_UpdateMode", "m_StartSnapshot", "m_MixerConstant" (bytes, aligned).
// Threads: main thread.
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerEffects.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/LinkedList.h"

struct AudioMixerRuntime;

class AudioMixer final : public NamedObject, public AudioMember
{
    QUARN_DECLARE_OBJECT(AudioMixer, NamedObject)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr const char* kSourceFile = "./Modules/Audio/Public/mixer/AudioMixer";
    static constexpr int32_t kUpdateModeScaledTime = 0;
    static constexpr int32_t kUpdateModeUnscaledTime = 1;

    AudioMixer(MemLabelId label, ObjectCreationMode mode);
    // Joins the manager's mixers.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;

    // The constant, read from the stored bytes on first demand; null when they do not read.
    const AudioMixerConstant* GetConstant();
    void SetConstantData(const uint8_t* data, size_t size);
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    void SetRuntime(AudioMixerRuntime* runtime) { m_Runtime = runtime; }
    // Releases the sinks' units (the records stay), then the runtime (the kit units and groups with it).
    void ReleaseRuntime();
    AudioMember::Handle& GetMixerNode() { return m_MixerNode; }
    // Moves the mixer by this frame's time (unscaled for a mixer that asks for it).
    void OnAudioUpdate() override;

    // Sinks copy what reaches a group of this mixer into a capture buffer (up to `capacity` floats);
    // the unit is made at the next set-up. A removed sink (its buffer cleared) goes at the next set-up.
    AudioMixerSink& AddSink(AudioMixerGroup& group, float* captureBuffer, int32_t capacity);
    void RemoveSink(AudioMixerSink& sink) { sink.captureBuffer.store(nullptr, std::memory_order_release); }
    const dynamic_array<AudioMixerSink*>& GetSinks() const { return m_Sinks; }
    // Drops the removed sinks and gives the others their units (the runtime must exist).
    void SetUpSinks();

    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f; // decibels
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = kUpdateModeScaledTime;
    int32_t m_StartSnapshot = 0;
    dynamic_array<uint8_t> m_MixerConstant{kMemAudio};

private:
    ~AudioMixer() override;

    AudioMixerConstant* m_Constant = nullptr; // audio label, read on first demand
    bool m_ConstantFailed = false;
    AudioMixerRuntime* m_Runtime = nullptr;
    dynamic_array<AudioMixerSink*> m_Sinks{kMemAudio};
    AudioMember::Handle m_MixerNode{this};
};
