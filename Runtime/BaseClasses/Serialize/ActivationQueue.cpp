/*
 * Queued entries sit in one array, and either of two tables maps an ID to its array index plus
 * one. Erasing only blanks an entry, so the other slots stay valid until compaction rewrites them.
 */
#include "Runtime/BaseClasses/Serialize/ActivationQueue.h"

// The returned pointer goes stale once Add grows the array or Erase compacts it.
ActivationQueue::Entry* ActivationQueue::Find(int32_t instanceID)
{
    const uint32_t* slot =
        EvenIDTable<uint32_t>::Holds(instanceID) ? m_Slots.Find(instanceID) : m_OtherSlots.find_value(instanceID);
    return slot != nullptr ? &m_Entries[*slot - 1] : nullptr;
}

void ActivationQueue::SetSlot(int32_t instanceID, uint32_t slot)
{
    if (EvenIDTable<uint32_t>::Holds(instanceID))
        m_Slots.Set(instanceID, slot);
    else
        m_OtherSlots[instanceID] = slot;
}

void ActivationQueue::Add(const Entry& entry)
{
    m_Entries.push_back(entry);
    SetSlot(entry.instanceID, static_cast<uint32_t>(m_Entries.size()));
    ++m_Count;
}

void ActivationQueue::Erase(int32_t instanceID)
{
    Entry* entry = Find(instanceID);
    if (entry == nullptr)
        return;
    entry->object = nullptr;
    if (EvenIDTable<uint32_t>::Holds(instanceID))
        m_Slots.Erase(instanceID);
    else
        m_OtherSlots.erase(instanceID);
    if (--m_Count == 0)
    {
        Clear();
        return;
    }
    // Objects integrated one at a time while others stay: the skipped entries are dropped once
    // they outnumber the queued ones, so a walk costs at most twice the queue.
    if (m_Entries.size() - m_Count <= m_Count)
        return;
    // With five entries, the third erase leaves two queued and three blank, and compaction starts.
    // Since kept never exceeds i, copying forward in place overwrites no entry still to be read.
    size_t kept = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].object == nullptr)
            continue;
        m_Entries[kept] = m_Entries[i];
        ++kept;
        SetSlot(m_Entries[kept - 1].instanceID, static_cast<uint32_t>(kept));
    }
    m_Entries.resize(kept);
}

void ActivationQueue::Clear()
{
    m_Entries.clear();
    m_Slots.Clear();
    m_OtherSlots.clear();
    m_Count = 0;
}
