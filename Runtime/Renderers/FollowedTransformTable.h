#pragma once
// The renderer that follows a transform, found from the transform's address alone: an update job
// reaches it without the transform's game object and component list. An open-addressing table
// (linear probing, at most half full, a removal shifts the entries after it back), written on the
// main thread and read by update jobs while the main thread waits for them.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class MeshRenderer;
class Transform;

class FollowedTransformTable
{
public:
    explicit FollowedTransformTable(MemLabelId label);

    // False, with nothing changed, for a null key or a key that has a value already.
    bool Add(const Transform* transform, MeshRenderer* renderer);
    // Removes the key's entry when it holds this value.
    void Remove(const Transform* transform, const MeshRenderer* renderer);
    // Null for a key without an entry.
    MeshRenderer* Find(const Transform* transform) const;
    // Where the key's search starts, for a look-ahead; null while the table is empty.
    const void* GetSearchStart(const Transform* transform) const;
    size_t GetCount() const { return m_Count; }

private:
    struct Entry
    {
        const Transform* transform = nullptr;
        MeshRenderer* renderer = nullptr;
    };

    size_t Home(const Transform* transform) const;
    void Grow();

    dynamic_array<Entry> m_Entries;
    size_t m_Count = 0;
};
