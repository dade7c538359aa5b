#pragma once
// The tree winds of the scene and the winds attached to a box, advanced once a frame from the wind of
// the scene's wind zones (the wind manager in the GetWindManager slot; none there: no wind). Only winds
// marked dirty that frame are advanced; the rest are re-stamped. The directional zones' wind is asked
// for at most once per distinct update time. The step "PreUpdate/WindUpdate" runs Update.
//
// Threads: main thread.
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class MemoryPool;

// A wind attached to an axis-aligned box: it also feels the spherical zones reaching the box.
struct SpeedTreeLocalWind
{
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f extents = Vector3f(0.0f, 0.0f, 0.0f);
    SpeedTreeWind wind;
    bool dirty = false;
};

class SpeedTreeWindManager
{
public:
    struct TreeWind
    {
        SpeedTreeWind* wind;
        bool dirty;
    };

    // Local winds come from the pool, which must outlive the manager.
    SpeedTreeWindManager(MemLabelId label, MemoryPool& localWindPool);
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // The owner keeps the wind; it must be removed before it dies.
    void AddTreeWind(SpeedTreeWind& wind);
    void RemoveTreeWind(SpeedTreeWind& wind);
    // Advanced at the next update only.
    void MarkDirty(SpeedTreeWind& wind);
    SpeedTreeLocalWind* CreateLocalWind(const Vector3f& center, const Vector3f& extents);
    void DestroyLocalWind(SpeedTreeLocalWind* wind);
    size_t GetTreeWindCount() const { return m_TreeWinds.size(); }
    size_t GetLocalWindCount() const { return m_LocalWinds.size(); }

    // time: the frame's game time.
    void Update(float time);
    // The directional zones' wind, cached between updates at one time.
    Vector3f GetGlobalWind();
    // How many times the zones were asked (tests).
    int GetZoneQueryCount() const { return m_ZoneQueries; }

private:
    static void TargetFrom(SpeedTreeWind& wind, const Vector3f& force);

    dynamic_array<TreeWind> m_TreeWinds;
    std::vector<SpeedTreeLocalWind*> m_LocalWinds;
    MemoryPool& m_LocalWindPool;
    Vector3f m_CachedGlobalWind = Vector3f(0.0f, 0.0f, 0.0f);
    float m_QueryStamp = 0.0f;
    float m_LastUpdateTime = 0.0f;
    bool m_CacheValid = false;
    int m_ZoneQueries = 0;
};

// The module's manager while the module runs; null otherwise.
SpeedTreeWindManager* GetSpeedTreeWindManager();
