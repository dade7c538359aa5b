#include "Modules/Audio/Public/mixer/AudioMixer.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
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
    ReleaseRuntime();
}

void AudioMixer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (AudioManager* manager = GetAudioManager(); manager != nullptr && !m_MixerNode.IsInList())
        manager->GetMixers().PushBack(m_MixerNode);
}

void AudioMixer::PreDestroyCleanup()
{
    ReleaseRuntime();
    m_MixerNode.RemoveFromList();
    Super::PreDestroyCleanup();
}

const AudioMixerConstant* AudioMixer::GetConstant()
{
    if (m_Constant != nullptr || m_ConstantFailed)
        return m_Constant.get();
    auto constant = std::make_unique<AudioMixerConstant>();
    core::string why;
    if (!ReadAudioMixerConstant(m_MixerConstant.data(), m_MixerConstant.size(), *constant, &why))
    {
        m_ConstantFailed = true;
        ErrorStringObject(Format("AudioMixer %s: the mixer data does not read: %s", GetName(), why.c_str()).c_str(),
                          GetInstanceID());
        return nullptr;
    }
    m_Constant = std::move(constant);
    return m_Constant.get();
}

void AudioMixer::SetConstantData(const uint8_t* data, size_t size)
{
    ReleaseRuntime();
    m_MixerConstant.assign(data, data + size);
    m_Constant.reset();
    m_ConstantFailed = false;
}

void AudioMixer::ReleaseRuntime()
{
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManager();
    if (manager != nullptr && manager->GetFMODSystem() != nullptr && m_Constant != nullptr)
        DestroyAudioMixerRuntime(m_Runtime, *m_Constant, *manager->GetFMODSystem());
    m_Runtime = nullptr;
}

template <class TransferFunction> void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_MixerConstant, "m_MixerConstant");
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioMixer)
