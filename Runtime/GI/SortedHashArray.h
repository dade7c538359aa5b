#pragma once
// A set of elements keyed by Hash128 that must be kept equal to a set computed elsewhere. Elements are
// appended in any order and sorted (and made unique, the first of equal keys staying) only when read;
// the combined hash of the keys tells two sets equal without a walk, and otherwise Diff finds the
// added and removed keys in one merge. One thread.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

inline bool Hash128Less(const Hash128& a, const Hash128& b)
{
    return a.halves[0] != b.halves[0] ? a.halves[0] < b.halves[0] : a.halves[1] < b.halves[1];
}

// The key of an element: the element itself for Hash128, else its GetKey().
template <class T> struct SortedHashArrayKey
{
    static const Hash128& Get(const T& element) { return element.GetKey(); }
};
template <> struct SortedHashArrayKey<Hash128>
{
    static const Hash128& Get(const Hash128& element) { return element; }
};

template <class T, class KeyOf = SortedHashArrayKey<T>> class SortedHashArray
{
public:
    using iterator = T*;
    using const_iterator = const T*;

    // Indices of RemoveMany kept on the stack up to this count, in temporary memory above it.
    static constexpr size_t kStackIndexCount = 499;

    explicit SortedHashArray(MemLabelId label = kMemDynamicArray) : m_Items(label) {}

    void Add(const T& element)
    {
        m_Items.push_back(element);
        MarkChanged();
    }

    iterator Find(const Hash128& key)
    {
        Sort();
        T* found =
            std::lower_bound(m_Items.begin(), m_Items.end(), key,
                             [](const T& element, const Hash128& k) { return Hash128Less(KeyOf::Get(element), k); });
        return found != m_Items.end() && KeyOf::Get(*found) == key ? found : m_Items.end();
    }

    bool Remove(const Hash128& key)
    {
        T* found = Find(key);
        if (found == m_Items.end())
            return false;
        if (m_Items.size() > 1)
            *found = m_Items.back();
        m_Items.pop_back();
        MarkChanged();
        return true;
    }

    void RemoveMany(const Hash128* keys, size_t count)
    {
        size_t stackIndices[kStackIndexCount];
        size_t* indices =
            count <= kStackIndexCount
                ? stackIndices
                : static_cast<size_t*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(size_t), alignof(size_t)));
        size_t found = 0;
        for (size_t i = 0; i < count; ++i)
        {
            T* element = Find(keys[i]);
            if (element != m_Items.end())
                indices[found++] = static_cast<size_t>(element - m_Items.begin());
        }
        std::sort(indices, indices + found);
        found = static_cast<size_t>(std::unique(indices, indices + found) - indices);
        for (size_t i = found; i-- > 0;)
        {
            if (indices[i] + 1 != m_Items.size())
                m_Items[indices[i]] = m_Items.back();
            m_Items.pop_back();
        }
        if (found > 0)
            MarkChanged();
        if (indices != stackIndices)
            QUARN_FREE(kMemTempAlloc, indices);
    }

    void Clear()
    {
        m_Items.clear();
        MarkChanged();
    }

    const Hash128& GetCombinedHash()
    {
        if (m_HashStale)
        {
            Sort();
            uint64_t seeds[2] = {0, 0};
            for (const T& element : m_Items)
                ComputeSpookyHash128(KeyOf::Get(element).bytes, sizeof(Hash128), seeds[0], seeds[1]);
            m_CombinedHash.halves[0] = seeds[0];
            m_CombinedHash.halves[1] = seeds[1];
            m_HashStale = false;
        }
        return m_CombinedHash;
    }

    // this is the current set, wanted the set it should become: keys only in wanted go to added
    // (wanted's elements), keys only here to removed (these elements). Returns added plus removed.
    template <class Added, class Removed> size_t Diff(SortedHashArray& wanted, Added& added, Removed& removed)
    {
        if (GetCombinedHash() == wanted.GetCombinedHash())
            return 0;
        const T* mine = begin();
        const T* theirs = wanted.begin();
        size_t differences = 0;
        while (mine != end() || theirs != wanted.end())
        {
            if (theirs == wanted.end() || (mine != end() && Hash128Less(KeyOf::Get(*mine), KeyOf::Get(*theirs))))
            {
                removed.push_back(*mine++);
                ++differences;
            }
            else if (mine == end() || Hash128Less(KeyOf::Get(*theirs), KeyOf::Get(*mine)))
            {
                added.push_back(*theirs++);
                ++differences;
            }
            else
            {
                ++mine;
                ++theirs;
            }
        }
        return differences;
    }

    iterator begin()
    {
        Sort();
        return m_Items.begin();
    }
    iterator end() { return m_Items.end(); }
    size_t size()
    {
        Sort();
        return m_Items.size();
    }
    bool empty() const { return m_Items.empty(); }

private:
    void MarkChanged()
    {
        m_NeedsSort = true;
        m_HashStale = true;
    }

    void Sort()
    {
        if (!m_NeedsSort)
            return;
        if (m_Items.size() >= 2)
        {
            std::stable_sort(m_Items.begin(), m_Items.end(),
                             [](const T& a, const T& b) { return Hash128Less(KeyOf::Get(a), KeyOf::Get(b)); });
            T* last = std::unique(m_Items.begin(), m_Items.end(),
                                  [](const T& a, const T& b) { return KeyOf::Get(a) == KeyOf::Get(b); });
            const size_t kept = static_cast<size_t>(last - m_Items.begin());
            while (m_Items.size() > kept)
                m_Items.pop_back();
        }
        m_NeedsSort = false;
    }

    dynamic_array<T> m_Items;
    bool m_NeedsSort = false;
    bool m_HashStale = false;
    Hash128 m_CombinedHash;
};
