/*
 * Turns a ray's origin and direction into a 64-bit key and keeps one cast result per key in a hash
 * map. Store and Lookup build the key in the same way from origin, direction and cell size, so a
 * result is found again only with the cell size it was stored under, or one that gives the same
 * cell. A later store under the same key replaces the earlier result.
 */
#include "Modules/ParticleSystem/CollisionResultCache.h"

#include <xxhash.h>

#include <cmath>
#include <limits>

namespace CollisionResultCacheDetail
{
// The cell index along one axis. Out-of-range quotients (a tiny or zero cell size, far positions)
// saturate and NaN gives cell 0, so the conversion never leaves int32's range.
int32_t CellIndex(float position, float cellSize)
{
    // Floor keeps the cells on both sides of zero apart: -0.2 / 0.5 = -0.4 gives cell -1, where a
    // plain cast would give 0.
    const float cell = std::floor(position / cellSize);
    if (!(cell == cell))
        return 0;
    if (cell <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // As a float the int32 maximum rounds up to 2147483648, which does not fit an int32, so
    // equality has to saturate too.
    if (cell >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(cell);
}
} // namespace CollisionResultCacheDetail

CollisionResultCache::CollisionResultCache() : m_Entries(kMemParticles) {}

CollisionResultCache CollisionResultCache::Create()
{
    return CollisionResultCache();
}

int CollisionResultCache::DirectionClass(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    // Ties go to x, then y: (1, 1, 0) is class 0, and a zero vector ends in class 1.
    if (ax >= ay && ax >= az)
        return direction.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return direction.y > 0.0f ? 2 : 3;
    return direction.z > 0.0f ? 4 : 5;
}

uint64_t CollisionResultCache::MakeKey(const Vector3f& origin, const Vector3f& direction, float cellSize)
{
    using namespace CollisionResultCacheDetail;
    // At cell size 0.5 the origin (1.3, 3, -0.2) lies in cell (2, 1, -1), because a y cell is 2
    // units tall.
    const int32_t cell[3] = {CellIndex(origin.x, cellSize), CellIndex(origin.y, cellSize * 4.0f),
                             CellIndex(origin.z, cellSize)};
    // The key never leaves the process, so the packaged 64-bit xxHash serves as the cell hash.
    const uint64_t hash = XXH64(cell, sizeof(cell), 0);
    return hash ^ static_cast<uint64_t>(DirectionClass(direction));
}

bool CollisionResultCache::Store(const Vector3f& origin, const Vector3f& direction, const Vector3f& normal,
                                 const Vector3f& point, int32_t first, int32_t second, float cellSize)
{
    Result& result = m_Entries[MakeKey(origin, direction, cellSize)];
    result.normal = normal;
    result.point = point;
    result.first = first;
    result.second = second;
    return true;
}

bool CollisionResultCache::Lookup(const Vector3f& origin, const Vector3f& direction, float cellSize, Vector3f& normal,
                                  Vector3f& point, int32_t& first, int32_t& second) const
{
    const Result* result = m_Entries.find_value(MakeKey(origin, direction, cellSize));
    if (result == nullptr)
        return false;
    normal = result->normal;
    point = result->point;
    first = result->first;
    second = result->second;
    return true;
}
