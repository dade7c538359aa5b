#pragma once
// The pair by which every system reaches a transform's live values: its hierarchy record and its
// slot there. Empty (null hierarchy) while the transform is being loaded or after it was detached.
// Plain value, copied freely; valid until the next structural change of the hierarchy, which the
// hierarchy change dispatch reports.
#include <cstdint>

struct TransformHierarchy;

struct TransformAccess
{
    TransformHierarchy* hierarchy = nullptr;
    uint32_t index = 0;

    bool IsNull() const { return hierarchy == nullptr; }
    friend bool operator==(const TransformAccess& a, const TransformAccess& b)
    {
        return a.hierarchy == b.hierarchy && a.index == b.index;
    }
};
