/*
 * Keeps two tables in step: one per file from path ID to instance ID, and one from instance ID
 * back to identifier. GetOrCreateInstanceID fills both, while Remove and RemoveCompleteFile empty
 * both; changing only one would leave a stale mapping. A block reserved by PreallocateIDs is
 * answered by arithmetic before either table is consulted, and adds no entries to them. The
 * highest ID only grows, so removed or released IDs are not handed out again.
 */
#include "Runtime/BaseClasses/Serialize/Remapper.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdlib>

void Remapper::IncreaseHighestID(int64_t count)
{
    // Compares by subtracting in 64 bits, so even a count of INT64_MAX cannot wrap the test
    // itself. A negative count is fatal too, as it would hand out used IDs again.
    if (count < 0 || 0x7fffffffll - m_HighestID < count)
    {
        FatalErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestID += static_cast<int32_t>(count);
}

namespace RemapperCpp
{
// Path IDs below twice a file's entry count and this many more index the dense array: room for a
// file numbered from 1 with gaps, while a file of hashed path IDs stays in the hash.
constexpr size_t kDenseSlack = 1024;
} // namespace RemapperCpp

// The reference holds only until the next add, which may move the storage. The caller must store a
// nonzero ID: a slot left at 0 counts as empty and would be counted again by the next call.
int32_t& Remapper::PathIDTable::FindOrAdd(int64_t pathID)
{
    // Growing comes before the look-up, so a key still in the hash moves to the array before it is
    // searched for there. With no entries the limit is 2 * 1 + 1024 = 1026: path ID 1025 goes to
    // the array, 1026 to the hash.
    if (pathID >= 0 && static_cast<uint64_t>(pathID) >= m_Dense.size() &&
        static_cast<uint64_t>(pathID) < 2 * (m_Count + 1) + RemapperCpp::kDenseSlack)
        GrowDense(pathID);
    if (pathID >= 0 && static_cast<uint64_t>(pathID) < m_Dense.size())
    {
        int32_t& entry = m_Dense[static_cast<size_t>(pathID)];
        m_Count += entry == 0 ? 1 : 0;
        return entry;
    }
    auto [entry, inserted] = m_Sparse.try_emplace(pathID, 0);
    m_Count += inserted ? 1 : 0;
    return entry->second;
}

void Remapper::PathIDTable::GrowDense(int64_t pathID)
{
    const size_t from = m_Dense.size();
    // Doubling (capped by the limit) keeps a file numbered in order from growing once an object.
    const size_t limit = 2 * (m_Count + 1) + RemapperCpp::kDenseSlack;
    // An empty table asked for path ID 1 grows to max(2, min(1026, 64)) = 64 slots; with IDs 1 to
    // 63 stored, path ID 64 grows it to 192.
    const size_t to = std::max(static_cast<size_t>(pathID) + 1, std::min(limit, 2 * from + 64));
    m_Dense.resize(to);
    if (m_Sparse.size() == 0)
        return;
    // Keys are collected first and erased after the walk, because erasing would disturb the
    // iteration. The entries only change place, so m_Count stays as it is.
    dynamic_array<int64_t> moved(kMemTempAlloc);
    for (const auto& [key, instanceID] : m_Sparse)
    {
        if (key >= 0 && static_cast<uint64_t>(key) >= from && static_cast<uint64_t>(key) < to)
        {
            m_Dense[static_cast<size_t>(key)] = instanceID;
            moved.push_back(key);
        }
    }
    for (int64_t key : moved)
        m_Sparse.erase(key);
}

void Remapper::PathIDTable::Erase(int64_t pathID)
{
    if (pathID >= 0 && static_cast<uint64_t>(pathID) < m_Dense.size())
    {
        int32_t& entry = m_Dense[static_cast<size_t>(pathID)];
        // An empty slot subtracts nothing, so erasing an absent path ID leaves the count right.
        // The array does not shrink.
        m_Count -= entry != 0 ? 1 : 0;
        entry = 0;
        return;
    }
    m_Count -= m_Sparse.erase(pathID);
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier, bool* created)
{
    if (created != nullptr)
        *created = false;
    if (identifier.fileIndex == -1)
        return 0;
    // IDs from the block are reported as not created, even when asked for the first time.
    if (m_BlockFileIndex != -1 && identifier.fileIndex == m_BlockFileIndex)
        return static_cast<int32_t>(static_cast<uint32_t>(m_BlockFirst) + 2u * static_cast<uint32_t>(identifier.pathID));
    // One look-up for both the finding and the adding; a new entry holds 0 until its ID is set.
    int32_t& entry = FindFileTable(identifier.fileIndex, true)->FindOrAdd(identifier.pathID);
    if (entry != 0)
        return entry;
    IncreaseHighestID(2);
    entry = m_HighestID;
    // The reverse entry must be written along with the forward one, or GetIdentifier and Remove
    // would not know the new ID.
    m_IDToIdentifier.Set(m_HighestID, identifier);
    if (created != nullptr)
        *created = true;
    return m_HighestID;
}

void Remapper::Reserve(int32_t fileIndex, size_t count)
{
    FindFileTable(fileIndex, true)->Reserve(count);
}

Remapper::PathIDTable* Remapper::FindFileTable(int32_t fileIndex, bool create)
{
    // Objects of one file tend to be asked for in a row, so this skips the map search. A failed
    // search without create leaves the remembered table alone.
    if (m_LastFileTable != nullptr && fileIndex == m_LastFileIndex)
        return m_LastFileTable;
    auto found = m_FileTables.find(fileIndex);
    if (found == m_FileTables.end())
    {
        if (!create)
            return nullptr;
        found = m_FileTables.try_emplace(fileIndex, kMemSerialization).first;
    }
    m_LastFileIndex = fileIndex;
    m_LastFileTable = &found->second;
    return m_LastFileTable;
}

bool Remapper::GetIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    // True here says that the ID lies in the block, not that the file holds an object with that
    // path ID.
    if (m_BlockFileIndex != -1 && instanceID >= m_BlockFirst && instanceID <= m_BlockLast)
    {
        identifier.fileIndex = m_BlockFileIndex;
        identifier.pathID = (instanceID - m_BlockFirst) / 2;
        return true;
    }
    const SerializedObjectIdentifier* found = m_IDToIdentifier.Find(instanceID);
    if (found == nullptr)
    {
        identifier = SerializedObjectIdentifier{-1, 0};
        return false;
    }
    identifier = *found;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    // The pointer leads into m_IDToIdentifier, so the file table is updated first and the entry
    // behind the pointer erased last. Block IDs have no entry and are ignored.
    const SerializedObjectIdentifier* found = m_IDToIdentifier.Find(instanceID);
    if (found == nullptr)
        return;
    if (PathIDTable* table = FindFileTable(found->fileIndex, false))
        table->Erase(found->pathID);
    m_IDToIdentifier.Erase(instanceID);
}

void Remapper::RemoveCompleteFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs)
{
    auto file = m_FileTables.find(fileIndex);
    if (file == m_FileTables.end())
        return;
    // In path-ID order, as the callers unload them.
    dynamic_array<std::pair<int64_t, int32_t>> entries(kMemTempAlloc);
    entries.reserve(file->second.size());
    file->second.ForEach([&](int64_t pathID, int32_t instanceID) { entries.emplace_back(pathID, instanceID); });
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries)
    {
        m_IDToIdentifier.Erase(entry.second);
        instanceIDs.push_back(entry.second);
    }
    // The remembered pointer would dangle once the map node is erased, and FindFileTable would
    // return it for the same file index.
    if (m_LastFileTable == &file->second)
        m_LastFileTable = nullptr;
    m_FileTables.erase(file);
}

void Remapper::GetLoadedInstanceIDsOfFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const
{
    // Results are appended; only the part from here on is sorted and stripped of duplicates, so
    // what the caller already had stays untouched.
    const size_t first = instanceIDs.size();
    auto file = m_FileTables.find(fileIndex);
    if (file != m_FileTables.end())
    {
        file->second.ForEach([&](int64_t, int32_t instanceID) {
            if (FindLiveObject(instanceID) != nullptr)
                instanceIDs.push_back(instanceID);
        });
    }
    std::sort(instanceIDs.begin() + first, instanceIDs.end());
    instanceIDs.erase(std::unique(instanceIDs.begin() + first, instanceIDs.end()), instanceIDs.end());
}

void Remapper::PreallocateIDs(int64_t highestPathID, int32_t fileIndex, int32_t& first, int32_t& last)
{
    // Steps past the last ID handed out, so path ID 0 gets an ID of its own. With a highest ID of
    // 10 and a highest path ID of 3, the block is 12 to 18, and path ID 3 maps to 12 + 2 * 3 = 18.
    IncreaseHighestID(2);
    m_BlockFirst = m_HighestID;
    // A path ID past the ID range fails the overflow check rather than wrapping the doubling.
    IncreaseHighestID(highestPathID > 0x7fffffffll ? INT64_MAX : 2 * std::max<int64_t>(highestPathID, 0));
    m_BlockLast = m_HighestID;
    m_BlockFileIndex = fileIndex;
    first = m_BlockFirst;
    last = m_BlockLast;
}

void Remapper::ClearPreallocation()
{
    // The highest ID is not lowered, so later objects get IDs above the old block. Identifiers of
    // its file go through the tables again.
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_BlockFileIndex = -1;
}
