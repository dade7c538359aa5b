#pragma once
// Values by even, positive instance ID: the IDs of file objects, which the remapper hands out
// counting up by 2 from 2 (a scene's block of them following its path IDs). Half an ID indexes pages
// of entries, made when an ID in them first gets a value and freed with their last value, so a
// load's IDs fill consecutive entries instead of hashed buckets. A value-initialised T is no value.
//
// Threads: none of its own; its owner locks.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

template <class T> class EvenIDTable
{
public:
    explicit EvenIDTable(MemLabelId label) : m_Pages(label), m_Label(label) {}
    ~EvenIDTable() { Clear(); }
    EvenIDTable(const EvenIDTable&) = delete;
    EvenIDTable& operator=(const EvenIDTable&) = delete;

    // Whether the ID has an entry here (other IDs are never found).
    static bool Holds(int32_t id) { return id > 0 && (id & 1) == 0; }

    T* Find(int32_t id)
    {
        if (!Holds(id))
            return nullptr;
        const uint32_t index = static_cast<uint32_t>(id) >> 1;
        const uint32_t page = index >> kPageBits;
        if (page >= m_Pages.size() || m_Pages[page] == nullptr)
            return nullptr;
        T& entry = m_Pages[page]->entries[index & kPageMask];
        return entry == T{} ? nullptr : &entry;
    }
    const T* Find(int32_t id) const { return const_cast<EvenIDTable*>(this)->Find(id); }

    // id: Holds(id); value: not T{}. Replaces the ID's value.
    void Set(int32_t id, const T& value)
    {
        const uint32_t index = static_cast<uint32_t>(id) >> 1;
        const uint32_t page = index >> kPageBits;
        if (page >= m_Pages.size())
            m_Pages.resize(page + 1, nullptr);
        if (m_Pages[page] == nullptr)
            m_Pages[page] = QUARN_NEW(Page, m_Label);
        T& entry = m_Pages[page]->entries[index & kPageMask];
        if (entry == T{})
        {
            ++m_Pages[page]->count;
            ++m_Count;
        }
        entry = value;
    }

    void Erase(int32_t id)
    {
        if (Find(id) == nullptr)
            return;
        const uint32_t index = static_cast<uint32_t>(id) >> 1;
        Page*& page = m_Pages[index >> kPageBits];
        page->entries[index & kPageMask] = T{};
        --m_Count;
        if (--page->count == 0)
        {
            QUARN_DELETE(page, m_Label);
            page = nullptr;
        }
    }

    void Clear()
    {
        for (Page* page : m_Pages)
            if (page != nullptr)
                QUARN_DELETE(page, m_Label);
        m_Pages.clear();
        m_Count = 0;
    }

    size_t size() const { return m_Count; }

private:
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    struct Page
    {
        T entries[size_t(1) << kPageBits]{};
        uint32_t count = 0;
    };

    dynamic_array<Page*> m_Pages; // null: a page without values
    size_t m_Count = 0;
    MemLabelId m_Label;
};
