/*
 * Registers the mixer group class with the object system, reads and writes its fields, and gives
 * it a fresh identifier when the awake mode asks for one.
 */
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"

namespace AudioMixerGroupCpp
{
constexpr AudioMixerGroupClassAttribute kAttribute{AudioMixerGroup::kClassAttributeValue};
constexpr TypeAttributeEntry kAttributes[] = {MakeTypeAttribute(kAttribute)};
} // namespace AudioMixerGroupCpp

QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(AudioMixerGroup, 273, "", TypeFlags::Sealed, AudioMixerGroupCpp::kAttributes)

AudioMixerGroup::AudioMixerGroup(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

void AudioMixerGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The mode is tested as a bit mask: 4 and 5 both bring a new GUID, while 3 keeps the loaded
    // one.
    if ((static_cast<int32_t>(mode) & kAwakeNewIdentifierBit) != 0)
        m_GroupID = GenerateGUID();
}

template <class TransferFunction> void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    // The base fields come first and these follow in serialized order, so moving a line changes
    // the data layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioMixerGroup)
