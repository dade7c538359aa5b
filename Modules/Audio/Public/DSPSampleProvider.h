#pragma once
// The sample providers a DSP graph node reads: a list of arrays, each slot holding one provider
// reference or null. A provider put into a slot is enabled for queuing and one taken out disabled
// again, through the audio module. Bad array or slot indices log an error and change nothing.
//
// Threads: the DSP graph's owner thread (main thread).
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class AudioSampleProvider;

class DSPSampleProviders
{
public:
    // The IDs of every provider a graph's nodes hold.
    using ProviderIDSet = std::set<uint32_t>;

    explicit DSPSampleProviders(uint32_t arrayCount);
    ~DSPSampleProviders();
    DSPSampleProviders(const DSPSampleProviders&) = delete;
    DSPSampleProviders& operator=(const DSPSampleProviders&) = delete;

    // Into an existing slot (its previous provider released).
    void Set(int32_t arrayIndex, int32_t itemIndex, AudioSampleProvider* provider);
    // A negative item index appends; one below the size inserts there, moving later slots up.
    void Insert(int32_t arrayIndex, int32_t itemIndex, AudioSampleProvider* provider);
    // Item index -1 empties the whole array; another takes that slot out and closes the gap. Each
    // provider's ID leaves the graph's set.
    void Remove(int32_t arrayIndex, int32_t itemIndex, ProviderIDSet& graphProviderIDs);
    void RemoveAll(ProviderIDSet& graphProviderIDs);

    uint32_t GetArrayCount() const { return static_cast<uint32_t>(m_Arrays.size()); }
    const dynamic_array<AudioSampleProvider*>& GetArray(uint32_t index) const { return m_Arrays[index]; }

private:
    static void Assign(AudioSampleProvider*& slot, AudioSampleProvider* provider);
    static void ReleaseSlot(AudioSampleProvider*& slot);
    bool CheckArray(int32_t arrayIndex) const;

    dynamic_array<dynamic_array<AudioSampleProvider*>> m_Arrays;
};
