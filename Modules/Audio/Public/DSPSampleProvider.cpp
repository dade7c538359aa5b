/*
 * Holds references to sample providers in a list of growable arrays. Set and Insert both end in
 * Assign, which takes a reference and enables the provider; Remove goes through ReleaseSlot, which
 * disables it and gives the reference back. RemoveAll drops the arrays themselves as well, so any
 * later index fails CheckArray.
 */
#include "Modules/Audio/Public/DSPSampleProvider.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/IAudio.h"

namespace DSPSampleProviderCpp
{
void SetEnabled(AudioSampleProvider* provider, bool enabled)
{
    // Without an audio module the enabled state is left as it is, while the callers still do their
    // reference counting.
    if (IAudio* audio = GetAudioModule())
        audio->SetSampleProviderEnabled(provider, enabled);
}
} // namespace DSPSampleProviderCpp

DSPSampleProviders::DSPSampleProviders(uint32_t arrayCount) : m_Arrays(kMemAudio)
{
    for (uint32_t i = 0; i < arrayCount; ++i)
        m_Arrays.emplace_back(kMemAudio);
}

DSPSampleProviders::~DSPSampleProviders()
{
    // RemoveAll needs a set to erase from, and the destructor has no graph's set at hand. IDs
    // leave a graph's set only through an earlier Remove or RemoveAll with that set.
    ProviderIDSet unused;
    RemoveAll(unused);
}

void DSPSampleProviders::Assign(AudioSampleProvider*& slot, AudioSampleProvider* provider)
{
    AudioSampleProvider::Release(slot);
    slot = provider;
    if (provider == nullptr)
        return;
    provider->AddReference();
    DSPSampleProviderCpp::SetEnabled(provider, true);
}

void DSPSampleProviders::ReleaseSlot(AudioSampleProvider*& slot)
{
    if (slot == nullptr)
        return;
    // Disabling comes first, because the release may give up the last reference to the provider.
    DSPSampleProviderCpp::SetEnabled(slot, false);
    AudioSampleProvider::Release(slot);
    slot = nullptr;
}

bool DSPSampleProviders::CheckArray(int32_t arrayIndex) const
{
    QUARN_FAIL_RETURN_IF(arrayIndex < 0 || static_cast<uint32_t>(arrayIndex) >= m_Arrays.size(), false,
                         Format("Trying to access provider array %d of %d", arrayIndex,
                                static_cast<int32_t>(m_Arrays.size())).c_str());
    return true;
}

void DSPSampleProviders::Set(int32_t arrayIndex, int32_t itemIndex, AudioSampleProvider* provider)
{
    if (!CheckArray(arrayIndex))
        return;
    dynamic_array<AudioSampleProvider*>& array = m_Arrays[arrayIndex];
    const int32_t size = static_cast<int32_t>(array.size());
    QUARN_FAIL_RETURN_VOID_IF(itemIndex < 0 || itemIndex >= size,
                              Format("Trying to set provider at index %d in array of size %d", itemIndex, size).c_str());
    Assign(array[itemIndex], provider);
}

void DSPSampleProviders::Insert(int32_t arrayIndex, int32_t itemIndex, AudioSampleProvider* provider)
{
    if (!CheckArray(arrayIndex))
        return;
    dynamic_array<AudioSampleProvider*>& array = m_Arrays[arrayIndex];
    const int32_t size = static_cast<int32_t>(array.size());
    // An index equal to the size is refused too: in an array of three, 3 fails and only a negative
    // index appends. An empty array therefore accepts negative indices alone.
    QUARN_FAIL_RETURN_VOID_IF(itemIndex >= size,
                              Format("Trying to insert provider at index %d in array of size %d", itemIndex, size).c_str());
    const size_t at = itemIndex < 0 ? array.size() : static_cast<size_t>(itemIndex);
    // The slot is made as null first, so Assign finds no earlier provider in it and works on its
    // final place in the array. In an array of three, index 1 moves slots 1 and 2 to 2 and 3.
    array.insert(array.begin() + at, nullptr);
    Assign(array[at], provider);
}

void DSPSampleProviders::Remove(int32_t arrayIndex, int32_t itemIndex, ProviderIDSet& graphProviderIDs)
{
    if (!CheckArray(arrayIndex))
        return;
    dynamic_array<AudioSampleProvider*>& array = m_Arrays[arrayIndex];
    if (itemIndex == -1)
    {
        for (AudioSampleProvider*& slot : array)
        {
            if (slot == nullptr)
                continue;
            // The ID has to be read before ReleaseSlot, which sets the slot to null.
            graphProviderIDs.erase(slot->GetID());
            ReleaseSlot(slot);
        }
        array.clear_dealloc();
        return;
    }
    const int32_t size = static_cast<int32_t>(array.size());
    QUARN_FAIL_RETURN_VOID_IF(itemIndex < 0 || itemIndex >= size,
                              Format("Trying to remove provider at index %d in array of size %d", itemIndex, size).c_str());
    // A null slot has no ID to erase, but it is still taken out below and the gap closed.
    if (AudioSampleProvider* provider = array[itemIndex])
        graphProviderIDs.erase(provider->GetID());
    ReleaseSlot(array[itemIndex]);
    array.erase(array.begin() + itemIndex);
}

void DSPSampleProviders::RemoveAll(ProviderIDSet& graphProviderIDs)
{
    for (uint32_t i = 0; i < m_Arrays.size(); ++i)
        Remove(static_cast<int32_t>(i), -1, graphProviderIDs);
    // Cleared only after the loop, so that the indices stay valid while each array is emptied. A
    // second RemoveAll finds no arrays and does nothing.
    m_Arrays.clear_dealloc();
}
