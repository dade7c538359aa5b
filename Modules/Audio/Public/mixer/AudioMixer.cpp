/*
 * Keeps four things in step: the stored mixer bytes, the constant parsed from them, the runtime
 * built on that constant, and the capture sinks. Loading only takes in bytes and registers the
 * mixer; GetConstant parses them on first demand, and the runtime is handed in through SetRuntime.
 * Tearing a runtime down needs its constant, so the constant is replaced or freed only once no
 * runtime is left. Sinks are plain records until SetUpSinks gives them DSP units, and they outlive
 * those units.
 */
#include "Modules/Audio/Public/mixer/AudioMixer.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

QUARN_IMPLEMENT_OBJECT(AudioMixer, 24100, "", TypeFlags::Sealed)

AudioMixer::AudioMixer(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

AudioMixer::~AudioMixer()
{
    // Must come first: it still uses m_Constant and walks m_Sinks, both freed below.
    ReleaseRuntime();
    for (AudioMixerSink* sink : m_Sinks)
        QUARN_DELETE(sink, kMemAudio);
    if (m_Constant != nullptr)
        QUARN_DELETE(m_Constant, kMemAudio);
}

void AudioMixer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Freshly read bytes are read into a constant on the next demand.
    if (m_Runtime == nullptr && m_Constant != nullptr)
    {
        // A live runtime keeps its constant, because ReleaseRuntime needs the same one to take the
        // runtime down.
        QUARN_DELETE(m_Constant, kMemAudio);
        m_Constant = nullptr;
    }
    // New bytes get a fresh attempt, so an earlier read failure is forgotten.
    if (m_Runtime == nullptr)
        m_ConstantFailed = false;
    // A repeated load finds the node already listed and does not register it again.
    if (AudioManager* manager = GetAudioManager(); manager != nullptr && !m_MixerNode.IsInList())
        manager->Register(AudioMemberKind::Mixer, m_MixerNode);
}

void AudioMixer::PreDestroyCleanup()
{
    ReleaseRuntime();
    m_MixerNode.RemoveFromList();
    Super::PreDestroyCleanup();
}

const AudioMixerConstant* AudioMixer::GetConstant()
{
    // A failure is remembered too, so bad bytes are parsed and reported once rather than on every
    // call.
    if (m_Constant != nullptr || m_ConstantFailed)
        return m_Constant;
    AudioMixerConstant* constant = QUARN_NEW(AudioMixerConstant, kMemAudio);
    core::string why;
    if (!ReadAudioMixerConstant(m_MixerConstant.data(), m_MixerConstant.size(), *constant, &why))
    {
        QUARN_DELETE(constant, kMemAudio);
        m_ConstantFailed = true;
        ErrorStringObject(Format("AudioMixer %s: the mixer data does not read: %s", GetName(), why.c_str()).c_str(),
                          GetInstanceID());
        return nullptr;
    }
    m_Constant = constant;
    return m_Constant;
}

void AudioMixer::SetConstantData(const uint8_t* data, size_t size)
{
    // The old runtime goes while the constant it was built from still exists.
    ReleaseRuntime();
    m_MixerConstant.assign(data, data + size);
    if (m_Constant != nullptr)
        QUARN_DELETE(m_Constant, kMemAudio);
    m_Constant = nullptr;
    m_ConstantFailed = false;
}

AudioMixerSink& AudioMixer::AddSink(AudioMixerGroup& group, float* captureBuffer, int32_t capacity)
{
    // The array holds pointers, so the returned reference stays good while m_Sinks grows. It ends
    // when SetUpSinks drops the sink or the mixer is destroyed.
    AudioMixerSink* sink = QUARN_NEW(AudioMixerSink, kMemAudio);
    sink->groupInstanceID = group.GetInstanceID();
    sink->captureBuffer.store(captureBuffer, std::memory_order_release);
    sink->capacity = capacity;
    m_Sinks.push_back(sink);
    return *sink;
}

void AudioMixer::SetUpSinks()
{
    AudioManager* manager = GetAudioManager();
    if (m_Runtime == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    static const AudioEffectInternal s_Sink(GetMixerSinkDefinition());
    for (size_t i = 0; i < m_Sinks.size();)
    {
        AudioMixerSink* sink = m_Sinks[i];
        if (sink->captureBuffer.load(std::memory_order_acquire) == nullptr)
        {
            // The unit goes before its record, because SinkProcess works on the record.
            if (sink->m_DSP != nullptr)
                QUARN_AUDIO_KIT_CHECK(sink->m_DSP->release(), kSourceFile, 640);
            QUARN_DELETE(sink, kMemAudio);
            // The last sink takes the freed slot and i stays put, so the moved one is looked at
            // next: with A, B, C and A removed, C is handled at index 0, then B.
            m_Sinks[i] = m_Sinks.back();
            m_Sinks.pop_back();
            continue;
        }
        ++i;
        if (sink->m_DSP != nullptr)
            continue;
        AudioMixerGroup* group = PPtr<AudioMixerGroup>(sink->groupInstanceID).Resolve();
        // A sink whose group is gone or not in this constant stays without a unit, and the next
        // set-up tries again.
        const int32_t index = group != nullptr ? FindAudioMixerGroup(*m_Constant, group->m_GroupID.data) : -1;
        if (index < 0)
            continue;
        AudioKit::ChannelGroup* outputGroup = m_Runtime->groups[static_cast<size_t>(index)];
        sink->m_DSP = s_Sink.CreateDSP(*manager->GetFMODSystem(), sink, nullptr, this);
        if (sink->m_DSP != nullptr && outputGroup != nullptr)
            QUARN_AUDIO_KIT_CHECK(outputGroup->addDSP(sink->m_DSP, NULL), kSourceFile, 665);
    }
}

void AudioMixer::ReleaseRuntime()
{
    // The sinks keep their records: a runtime made again gives them new units.
    for (AudioMixerSink* sink : m_Sinks)
    {
        if (sink->m_DSP != nullptr && m_Runtime != nullptr)
            QUARN_AUDIO_KIT_CHECK(sink->m_DSP->release(), kSourceFile, 676);
        sink->m_DSP = nullptr;
    }
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManager();
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
        DestroyAudioMixerRuntime(m_Runtime, *m_Constant, *manager->GetFMODSystem());
    else
        FreeAudioMixerRuntime(m_Runtime, *m_Constant);
    m_Runtime = nullptr;
}

template <class TransferFunction> void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    // Pads after the single bool, so that the next field starts aligned; the order of these calls
    // is the stored format.
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_MixerConstant, "m_MixerConstant");
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioMixer)
