#pragma once
// The persistent manager's objects that were read and wait for integration, in the order they were
// produced: a load appends its objects one after another. A look-up by ID reads a slot table instead
// of a hashed bucket (the IDs of file objects index its pages; any other ID, which only a damaged
// file could make, is hashed). Entries taken out are skipped until the queue empties or they
// outnumber the rest.
//
// Threads: none of its own; the persistent manager's integration lock guards it.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/EvenIDTable.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

class ActivationQueue
{
public:
    struct Entry
    {
        Object* object = nullptr; // null: taken out of the queue
        int32_t instanceID = 0;
        bool completed = false;
        bool loadStarted = false;
    };

    explicit ActivationQueue(MemLabelId label) : m_Entries(label), m_Slots(label), m_OtherSlots(label) {}
    Entry* Find(int32_t instanceID);
    // entry.instanceID: not queued.
    void Add(const Entry& entry);
    void Erase(int32_t instanceID);
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(m_Entries.size() + count); }
    size_t size() const { return m_Count; }
    // visit(entry) for every queued object, in the order produced.
    template <class Visit> void ForEach(Visit visit)
    {
        for (Entry& entry : m_Entries)
            if (entry.object != nullptr)
                visit(entry);
    }

private:
    void SetSlot(int32_t instanceID, uint32_t slot);

    dynamic_array<Entry> m_Entries;
    EvenIDTable<uint32_t> m_Slots; // index in m_Entries + 1
    core::hash_map<int32_t, uint32_t> m_OtherSlots;
    size_t m_Count = 0;
};
