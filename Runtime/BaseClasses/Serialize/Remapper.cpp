#include "Runtime/BaseClasses/Serialize/Remapper.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdlib>

void Remapper::IncreaseHighestID(int64_t count)
{
    if (count < 0 || 0x7fffffffll - m_HighestID < count)
    {
        FatalErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestID += static_cast<int32_t>(count);
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier, bool* created)
{
    if (created != nullptr)
        *created = false;
    if (identifier.fileIndex == -1)
        return 0;
    if (m_BlockFileIndex != -1 && identifier.fileIndex == m_BlockFileIndex)
        return static_cast<int32_t>(static_cast<uint32_t>(m_BlockFirst) + 2u * static_cast<uint32_t>(identifier.pathID));
    // One probe for both the look-up and the insertion; a new entry holds 0 until its ID is set.
    auto [entry, inserted] = FindFileTable(identifier.fileIndex, true)->try_emplace(identifier.pathID, 0);
    if (!inserted)
        return entry->second;
    IncreaseHighestID(2);
    entry->second = m_HighestID;
    m_IDToIdentifier.insert(m_HighestID, identifier);
    if (created != nullptr)
        *created = true;
    return m_HighestID;
}

void Remapper::Reserve(int32_t fileIndex, size_t count)
{
    PathIDTable* table = FindFileTable(fileIndex, true);
    table->reserve(table->size() + count);
    m_IDToIdentifier.reserve(m_IDToIdentifier.size() + count);
}

Remapper::PathIDTable* Remapper::FindFileTable(int32_t fileIndex, bool create)
{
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
    if (m_BlockFileIndex != -1 && instanceID >= m_BlockFirst && instanceID <= m_BlockLast)
    {
        identifier.fileIndex = m_BlockFileIndex;
        identifier.pathID = (instanceID - m_BlockFirst) / 2;
        return true;
    }
    const SerializedObjectIdentifier* found = m_IDToIdentifier.find_value(instanceID);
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
    const SerializedObjectIdentifier* found = m_IDToIdentifier.find_value(instanceID);
    if (found == nullptr)
        return;
    if (PathIDTable* table = FindFileTable(found->fileIndex, false))
        table->erase(found->pathID);
    m_IDToIdentifier.erase(instanceID);
}

void Remapper::RemoveCompleteFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs)
{
    auto file = m_FileTables.find(fileIndex);
    if (file == m_FileTables.end())
        return;
    // In path-ID order, as the callers unload them.
    dynamic_array<std::pair<int64_t, int32_t>> entries(kMemTempAlloc);
    entries.reserve(file->second.size());
    for (const auto& [pathID, instanceID] : file->second)
        entries.emplace_back(pathID, instanceID);
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries)
    {
        m_IDToIdentifier.erase(entry.second);
        instanceIDs.push_back(entry.second);
    }
    if (m_LastFileTable == &file->second)
        m_LastFileTable = nullptr;
    m_FileTables.erase(file);
}

void Remapper::GetLoadedInstanceIDsOfFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const
{
    const size_t first = instanceIDs.size();
    auto file = m_FileTables.find(fileIndex);
    if (file != m_FileTables.end())
    {
        for (const auto& [pathID, instanceID] : file->second)
        {
            if (FindLiveObject(instanceID) != nullptr)
                instanceIDs.push_back(instanceID);
        }
    }
    std::sort(instanceIDs.begin() + first, instanceIDs.end());
    instanceIDs.erase(std::unique(instanceIDs.begin() + first, instanceIDs.end()), instanceIDs.end());
}

void Remapper::PreallocateIDs(int64_t highestPathID, int32_t fileIndex, int32_t& first, int32_t& last)
{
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
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_BlockFileIndex = -1;
}
