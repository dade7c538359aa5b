#pragma once
// Results of the particle collision module's world ray casts, kept so that a later ray starting in
// the same cell and pointing along the same principal direction (axis and sign) takes the earlier
// result instead of being cast again. Cells are cubes of the module's voxel size, four times taller
// along y. Owned by the collision module; one thread at a time (the module's update).
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

class CollisionResultCache
{
public:
    // The cast result, stored and returned unchanged.
    struct Result
    {
        Vector3f normal;
        Vector3f point;
        int32_t first = 0;
        int32_t second = 0;
    };

    // An empty cache: no storage until the first Store.
    static CollisionResultCache Create();

    // Inserts the result under the ray's key, or replaces the result already there. Always true.
    bool Store(const Vector3f& origin, const Vector3f& direction, const Vector3f& normal, const Vector3f& point,
               int32_t first, int32_t second, float cellSize);
    // True with the stored result when the ray's key is present; else false with the outputs untouched.
    bool Lookup(const Vector3f& origin, const Vector3f& direction, float cellSize, Vector3f& normal, Vector3f& point,
                int32_t& first, int32_t& second) const;

    size_t GetEntryCount() const { return m_Entries.size(); }

    // The key: the hash of the ray's cell, XOR its direction class (0..5: +x, -x, +y, -y, +z, -z).
    static uint64_t MakeKey(const Vector3f& origin, const Vector3f& direction, float cellSize);
    static int DirectionClass(const Vector3f& direction);

private:
    // Buckets are chosen by the key's upper half: its lower bits carry the direction class.
    struct KeyHash
    {
        uint32_t operator()(uint64_t key) const noexcept { return static_cast<uint32_t>(key >> 32); }
    };

    CollisionResultCache();

    core::hash_map<uint64_t, Result, KeyHash> m_Entries;
};
