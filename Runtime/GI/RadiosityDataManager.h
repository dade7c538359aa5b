#pragma once
// The store of loaded GI records: system records (RadiosityData) and probe-set records (ProbeSetData)
// by hash, each hash kept once however many scenes list it. A scene's records are queued under its
// key (from the loading thread, under the mutex) and moved into the store when the scene is
// committed; the first committed record of a hash stays, later ones are released. Lookups,
// removals and the hash sets belong to the main thread and take no lock.
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/GI/RadiosityData.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <map>

// What the runtime answers about the records the kit still runs.
class IGIDataUseQuery
{
public:
    virtual ~IGIDataUseQuery() = default;
    virtual bool IsSystemInUse(const Hash128& hash) const = 0;
    virtual bool IsProbeSetInUse(const Hash128& hash) const = 0;
};

struct Hash128Order
{
    bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
};

class RadiosityDataManager
{
public:
    using HashArray = SortedHashArray<Hash128>;

    RadiosityDataManager();
    // Releases whatever is still stored or pending.
    ~RadiosityDataManager();
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

    void AddPendingSystemData(uint32_t sceneKey, const RadiosityData& data);
    void AddPendingProbeSetData(uint32_t sceneKey, const ProbeSetData& data);
    void CommitSceneData(uint32_t sceneKey);

    RadiosityData* FindSystemData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);
    void RemoveSystemData(const Hash128& hash);
    void RemoveProbeSetData(const Hash128& hash);

    // Removes every stored hash the wanted set lacks; returns Diff's count (0 when equal).
    size_t KeepOnlySystemData(HashArray& wanted);
    size_t KeepOnlyProbeSetData(HashArray& wanted);
    void RemoveUnusedSystemData(const IGIDataUseQuery& query);
    void RemoveUnusedProbeSetData(const IGIDataUseQuery& query);
    // Returns once no queueing is in progress.
    void WaitForPendingData();

    HashArray& GetSystemHashes() { return m_SystemHashes; }
    HashArray& GetProbeSetHashes() { return m_ProbeSetHashes; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }

private:
    Mutex m_Mutex;
    core::hash_map<uint32_t, dynamic_array<RadiosityData>> m_PendingSystems;
    core::hash_map<uint32_t, dynamic_array<ProbeSetData>> m_PendingProbeSets;
    HashArray m_SystemHashes;
    std::map<Hash128, RadiosityData, Hash128Order> m_Systems;
    HashArray m_ProbeSetHashes;
    std::map<Hash128, ProbeSetData, Hash128Order> m_ProbeSets;
};
