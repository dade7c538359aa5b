#pragma once
// One domain of the user defaults stand-in (the saved application domain or the in-memory
// registration domain): entries sorted by key, each key once, a stored value replacing the one
// before. Keys are counted bytes compared as unsigned bytes, so a key holding a NUL byte (which the
// file spells %00) is a key of its own and never folds onto the shorter key before it.
//
// Threads: one at a time (UserDefaults guards its domains with its mutex).
#include "StandIns/Foundation/UserDefaultsValue.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <string_view>

class DefaultsDomain
{
public:
    explicit DefaultsDomain(MemLabelId label) : m_Entries(label) {}

    void Store(std::string_view key, DefaultsValue value);
    const DefaultsValue* Find(std::string_view key) const;
    // False when the domain has no such key.
    bool Remove(std::string_view key);
    // In key order.
    const dynamic_array<DefaultsEntry>& GetEntries() const { return m_Entries; }

private:
    size_t LowerBound(std::string_view key) const;

    dynamic_array<DefaultsEntry> m_Entries;
};
