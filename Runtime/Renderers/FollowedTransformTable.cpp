/*
 * Maps a transform's address to a renderer by probing forward from a hashed home slot until the
 * key or an empty slot turns up. Add grows the array before it is more than half full, so a probe
 * meets an empty slot, and Remove closes its gap so that no run is cut in two. The array is freed
 * with the last entry, which is why lookups test the count before they hash.
 */
#include "Runtime/Renderers/FollowedTransformTable.h"

namespace FollowedTransformTableCpp
{
// Must be a power of two: slots wrap with size - 1 as a mask, and doubling keeps that true.
constexpr size_t kFirstCapacity = 64;
// Fibonacci hashing of the address without its alignment bits.
constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;
} // namespace FollowedTransformTableCpp

FollowedTransformTable::FollowedTransformTable(MemLabelId label) : m_Entries(label)
{
}

size_t FollowedTransformTable::Home(const Transform* transform) const
{
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(transform)) >> 4;
    // Needs a non-empty array, since the mask comes from its size.
    return static_cast<size_t>((key * FollowedTransformTableCpp::kGoldenRatio) >> 32) & (m_Entries.size() - 1);
}

bool FollowedTransformTable::Add(const Transform* transform, MeshRenderer* renderer)
{
    if (transform == nullptr || Find(transform) != nullptr)
        return false;
    // Counts the new entry too: 64 slots take 32 entries, and the 33rd (66 > 64) doubles them. An
    // empty array grows here as well.
    if (2 * (m_Count + 1) > m_Entries.size())
        Grow();
    size_t slot = Home(transform);
    while (m_Entries[slot].transform != nullptr)
        slot = (slot + 1) & (m_Entries.size() - 1);
    m_Entries[slot] = Entry{transform, renderer};
    ++m_Count;
    return true;
}

void FollowedTransformTable::Remove(const Transform* transform, const MeshRenderer* renderer)
{
    if (transform == nullptr || m_Count == 0)
        return;
    const size_t mask = m_Entries.size() - 1;
    size_t slot = Home(transform);
    while (m_Entries[slot].transform != transform)
    {
        if (m_Entries[slot].transform == nullptr)
            return;
        slot = (slot + 1) & mask;
    }
    if (m_Entries[slot].renderer != renderer)
        return;
    // Each later entry of the run moves into the hole unless its home lies between the hole and it.
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; m_Entries[next].transform != nullptr; next = (next + 1) & mask)
    {
        const size_t home = Home(m_Entries[next].transform);
        // The second form is for a run that wraps. With 64 slots, the hole at 62 and the entry at
        // 1, a home of 63 stays put, while a home of 62 moves into the hole.
        const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (homeAfterHole)
            continue;
        m_Entries[hole] = m_Entries[next];
        hole = next;
    }
    m_Entries[hole] = Entry{};
    if (--m_Count == 0)
        m_Entries.clear_dealloc();
}

MeshRenderer* FollowedTransformTable::Find(const Transform* transform) const
{
    if (transform == nullptr || m_Count == 0)
        return nullptr;
    for (size_t slot = Home(transform);; slot = (slot + 1) & (m_Entries.size() - 1))
    {
        if (m_Entries[slot].transform == transform)
            return m_Entries[slot].renderer;
        if (m_Entries[slot].transform == nullptr)
            return nullptr;
    }
}

const void* FollowedTransformTable::GetSearchStart(const Transform* transform) const
{
    return m_Count == 0 ? nullptr : &m_Entries[Home(transform)];
}

void FollowedTransformTable::Grow()
{
    dynamic_array<Entry> old(m_Entries.get_memory_label());
    old.swap(m_Entries);
    m_Entries.resize(old.empty() ? FollowedTransformTableCpp::kFirstCapacity : 2 * old.size());
    // Add counts the entries again, and the doubled array has room for them without growing
    // further.
    m_Count = 0;
    for (const Entry& entry : old)
        if (entry.transform != nullptr)
            Add(entry.transform, entry.renderer);
}
