/*
 * Translates between a file index plus path ID and the instance ID of an object, in both
 * directions. Ordinary pairs live in two tables that must change together: one ordered by file and
 * path, one keyed by ID. One file at a time can instead own a reserved block, whose IDs are
 * computed from the path ID and have no table entries. New IDs and blocks both come from one
 * counter that only rises, so a removed ID is not handed out again.
 */
#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdlib>

void Remapper::IncreaseHighestID(int64_t count)
{
    // Subtracting in 64 bits keeps the check itself from wrapping. A negative count ends the
    // process too, since it would let IDs repeat.
    if (count < 0 || 0x7fffffffll - m_HighestID < count)
    {
        FatalErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestID += static_cast<int32_t>(count);
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    // With a block starting at 2, path ID 5 gives 2 + 2 * 5 = 12. The lookup stops here, so
    // nothing is stored.
    if (m_BlockFileIndex != -1 && identifier.fileIndex == m_BlockFileIndex)
        return static_cast<int32_t>(static_cast<uint32_t>(m_BlockFirst) + 2u * static_cast<uint32_t>(identifier.pathID));
    // One walk of the tree for both the look-up and the insertion (files are read in path-ID order,
    // so the hint is usually the end).
    auto found = m_IdentifierToID.lower_bound(identifier);
    if (found != m_IdentifierToID.end() && found->first == identifier)
        return found->second;
    IncreaseHighestID(2);
    m_IdentifierToID.emplace_hint(found, identifier, m_HighestID);
    m_IDToIdentifier.insert(m_HighestID, identifier);
    return m_HighestID;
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
    // The identifier goes first because found points into the other table, whose erase would
    // invalidate it.
    m_IdentifierToID.erase(*found);
    m_IDToIdentifier.erase(instanceID);
}

void Remapper::RemoveCompleteFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs)
{
    // INT64_MIN is the lowest path ID, so the walk also covers negative ones.
    auto begin = m_IdentifierToID.lower_bound(SerializedObjectIdentifier{fileIndex, INT64_MIN});
    auto end = begin;
    for (; end != m_IdentifierToID.end() && end->first.fileIndex == fileIndex; ++end)
    {
        m_IDToIdentifier.erase(end->second);
        instanceIDs.push_back(end->second);
    }
    m_IdentifierToID.erase(begin, end);
}

void Remapper::GetLoadedInstanceIDsOfFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const
{
    const size_t first = instanceIDs.size();
    auto it = m_IdentifierToID.lower_bound(SerializedObjectIdentifier{fileIndex, INT64_MIN});
    for (; it != m_IdentifierToID.end() && it->first.fileIndex == fileIndex; ++it)
    {
        if (FindLiveObject(it->second) != nullptr)
            instanceIDs.push_back(it->second);
    }
    // Entries come in path order, not ID order. Only the newly appended part is sorted; what the
    // caller already had in the array stays put.
    std::sort(instanceIDs.begin() + first, instanceIDs.end());
    instanceIDs.erase(std::unique(instanceIDs.begin() + first, instanceIDs.end()), instanceIDs.end());
}

void Remapper::PreallocateIDs(int64_t highestPathID, int32_t fileIndex, int32_t& first, int32_t& last)
{
    // Path ID 0 takes this first ID. On a fresh Remapper a highest path ID of 10 then adds 20,
    // giving the block 2 to 22.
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
    // The counter is not lowered, so IDs of the dropped block are not given out again.
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_BlockFileIndex = -1;
}
