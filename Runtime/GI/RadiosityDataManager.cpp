/*
 * Stores records in maps and keeps beside each map a sorted set of the same hashes, which can be
 * compared with a wanted set. Records wait in a list per scene until a commit puts them into map
 * and set together; RemoveRecord takes them out of both, which keeps the two in step. Templates
 * serve both kinds of record, with the Release overloads choosing the matching release. Records
 * are copied with their pointers, so at each step exactly one holder may release them.
 */
#include "Runtime/GI/RadiosityDataManager.h"

namespace
{
void Release(RadiosityData& data)
{
    ReleaseRadiosityData(data);
}

void Release(ProbeSetData& data)
{
    ReleaseProbeSetData(data);
}

// Moves a scene's pending records into the map, the first record of a hash staying.
template <class Record, class Pending, class Map>
void CommitPending(uint32_t sceneKey, Pending& pending, Map& stored, SortedHashArray<Hash128>& hashes)
{
    dynamic_array<Record>* records = pending.find_value(sceneKey);
    if (records == nullptr)
        return;
    for (Record& record : *records)
    {
        // A record already stored is left alone, so pointers to it from the Find methods stay
        // valid. The rejected one has memory of its own, which must be released here because its
        // list is about to go.
        if (stored.emplace(record.hash, record).second)
            hashes.Add(record.hash);
        else
            Release(record);
    }
    // No release is needed with the list: each of its records now belongs to the map or has been
    // released above.
    pending.erase(sceneKey);
}

// The hash is used again after the erase, so it must not refer to the key inside the map entry.
// The helpers below pass hashes from their own temporary lists.
template <class Map> void RemoveRecord(const Hash128& hash, Map& stored, SortedHashArray<Hash128>& hashes)
{
    auto found = stored.find(hash);
    if (found != stored.end())
    {
        // The record is a plain struct that frees nothing itself, so erasing it without this would
        // leak its members.
        Release(found->second);
        stored.erase(found);
    }
    hashes.Remove(hash);
}

// Only the surplus is acted on: with A and B stored and B and C wanted, A is removed and bringing
// in C is left to the caller. The removed hashes sit in a separate list, so the stored set can
// change during the loop.
template <class Map> size_t KeepOnly(SortedHashArray<Hash128>& wanted, Map& stored, SortedHashArray<Hash128>& hashes)
{
    dynamic_array<Hash128> added(kMemTempAlloc);
    dynamic_array<Hash128> removed(kMemTempAlloc);
    const size_t differences = hashes.Diff(wanted, added, removed);
    for (const Hash128& hash : removed)
        RemoveRecord(hash, stored, hashes);
    return differences;
}

template <class Map, class InUse> void RemoveUnused(Map& stored, SortedHashArray<Hash128>& hashes, InUse&& inUse)
{
    // Collected first and removed in a second pass, since erasing the current entry inside the
    // loop over the map would invalidate its iterator.
    SortedHashArray<Hash128> unused(kMemTempAlloc);
    for (const auto& entry : stored)
        if (!inUse(entry.first))
            unused.Add(entry.first);
    for (const Hash128& hash : unused)
        RemoveRecord(hash, stored, hashes);
}

template <class Pending> void ReleasePending(Pending& pending)
{
    for (auto& entry : pending)
        for (auto& record : entry.second)
            Release(record);
    pending.clear();
}
} // namespace

RadiosityDataManager::RadiosityDataManager() : m_SystemHashes(kMemGI), m_ProbeSetHashes(kMemGI) {}

// Takes no lock, so no loading thread may still be queueing records at this point.
RadiosityDataManager::~RadiosityDataManager()
{
    ReleasePending(m_PendingSystems);
    ReleasePending(m_PendingProbeSets);
    for (auto& entry : m_Systems)
        Release(entry.second);
    for (auto& entry : m_ProbeSets)
        Release(entry.second);
}

// The copy takes over the ownership: the caller must not release its own record afterwards.
void RadiosityDataManager::AddPendingSystemData(uint32_t sceneKey, const RadiosityData& data)
{
    Mutex::AutoLock lock(m_Mutex);
    dynamic_array<RadiosityData>& list = m_PendingSystems[sceneKey];
    // A new scene key gets a default-constructed list, so the label is set before the first
    // push_back allocates.
    list.set_memory_label(kMemGI);
    list.push_back(data);
}

void RadiosityDataManager::AddPendingProbeSetData(uint32_t sceneKey, const ProbeSetData& data)
{
    Mutex::AutoLock lock(m_Mutex);
    dynamic_array<ProbeSetData>& list = m_PendingProbeSets[sceneKey];
    list.set_memory_label(kMemGI);
    list.push_back(data);
}

void RadiosityDataManager::CommitSceneData(uint32_t sceneKey)
{
    Mutex::AutoLock lock(m_Mutex);
    CommitPending<RadiosityData>(sceneKey, m_PendingSystems, m_Systems, m_SystemHashes);
    CommitPending<ProbeSetData>(sceneKey, m_PendingProbeSets, m_ProbeSets, m_ProbeSetHashes);
}

// The pointer leads into the map and stays valid until this record is removed; adding or removing
// others does not move it.
RadiosityData* RadiosityDataManager::FindSystemData(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    return found == m_Systems.end() ? nullptr : &found->second;
}

ProbeSetData* RadiosityDataManager::FindProbeSetData(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found == m_ProbeSets.end() ? nullptr : &found->second;
}

void RadiosityDataManager::RemoveSystemData(const Hash128& hash)
{
    RemoveRecord(hash, m_Systems, m_SystemHashes);
}

void RadiosityDataManager::RemoveProbeSetData(const Hash128& hash)
{
    RemoveRecord(hash, m_ProbeSets, m_ProbeSetHashes);
}

size_t RadiosityDataManager::KeepOnlySystemData(HashArray& wanted)
{
    return KeepOnly(wanted, m_Systems, m_SystemHashes);
}

size_t RadiosityDataManager::KeepOnlyProbeSetData(HashArray& wanted)
{
    return KeepOnly(wanted, m_ProbeSets, m_ProbeSetHashes);
}

void RadiosityDataManager::RemoveUnusedSystemData(const IGIDataUseQuery& query)
{
    RemoveUnused(m_Systems, m_SystemHashes, [&](const Hash128& hash) { return query.IsSystemInUse(hash); });
}

void RadiosityDataManager::RemoveUnusedProbeSetData(const IGIDataUseQuery& query)
{
    RemoveUnused(m_ProbeSets, m_ProbeSetHashes, [&](const Hash128& hash) { return query.IsProbeSetInUse(hash); });
}

void RadiosityDataManager::WaitForPendingData()
{
    // Taking the lock is the wait: it is granted once a thread inside an AddPending call has left.
    // Queueing that starts later is not covered.
    Mutex::AutoLock lock(m_Mutex);
}
