/*
 * Keeps the entries in one sorted array: Store, Find and Remove all start from the binary search
 * in LowerBound, then check whether the entry at that index really has the key.
 */
#include "StandIns/Foundation/UserDefaultsDomain.h"

#include <algorithm>
#include <utility>

// Gives the index of the first key not less than the wanted one, which is also where it would be
// inserted: with keys "a" and "c", "b" gives 1 and "d" gives 2, the size.
size_t DefaultsDomain::LowerBound(std::string_view key) const
{
    // string_view compares through char_traits<char>, which orders bytes as unsigned, as memcmp does.
    const DefaultsEntry* found =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                         [](const DefaultsEntry& entry, std::string_view wanted) { return entry.key.view() < wanted; });
    return static_cast<size_t>(found - m_Entries.begin());
}

void DefaultsDomain::Store(std::string_view key, DefaultsValue value)
{
    const size_t index = LowerBound(key);
    if (index < m_Entries.size() && m_Entries[index].key.view() == key)
    {
        m_Entries[index].value = std::move(value);
        return;
    }
    DefaultsEntry entry;
    entry.key.assign(key.data(), key.size());
    entry.value = std::move(value);
    m_Entries.insert(m_Entries.begin() + index, std::move(entry));
}

// The pointer holds only until the next Store or Remove, which may move entries.
const DefaultsValue* DefaultsDomain::Find(std::string_view key) const
{
    const size_t index = LowerBound(key);
    return index < m_Entries.size() && m_Entries[index].key.view() == key ? &m_Entries[index].value : nullptr;
}

bool DefaultsDomain::Remove(std::string_view key)
{
    const size_t index = LowerBound(key);
    if (index >= m_Entries.size() || m_Entries[index].key.view() != key)
        return false;
    m_Entries.erase(m_Entries.begin() + index);
    return true;
}
