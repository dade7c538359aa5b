/*
 * Turns the zones' wind into targets for the registered tree winds and the box winds, then
 * advances the dirty ones. Update takes the directional wind once, and a dirty wind goes through
 * TargetFrom before Advance, so it moves towards the new target in the same call. A box wind adds
 * the spherical wind at its box. A dirty flag lasts for one Update, so MarkDirty has to come
 * before it. Tree winds are only pointed at, while box winds are built in the pool and owned here.
 */
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"

#include "Runtime/BaseClasses/IWindManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <algorithm>
#include <new>

namespace
{
// Forces no longer than this count as calm, which keeps TargetFrom from dividing by a length at or
// near zero.
constexpr float kCalmForce = 1e-6f;

Vector3f ZoneWind(const WindBounds& bounds, int32_t mode)
{
    const IWindManager* zones = GetWindManager();
    return zones != nullptr ? zones->ComputeWindVector(bounds, mode) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

SpeedTreeWindManager::SpeedTreeWindManager(MemLabelId label, MemoryPool& localWindPool)
    : m_TreeWinds(label), m_LocalWindPool(localWindPool)
{
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // These were built with placement new, so the destructor is called by hand before the block
    // goes back to the pool.
    for (SpeedTreeLocalWind* wind : m_LocalWinds)
    {
        wind->~SpeedTreeLocalWind();
        m_LocalWindPool.Deallocate(wind);
    }
}

void SpeedTreeWindManager::AddTreeWind(SpeedTreeWind& wind)
{
    m_TreeWinds.push_back(TreeWind{&wind, false});
}

void SpeedTreeWindManager::RemoveTreeWind(SpeedTreeWind& wind)
{
    for (size_t i = 0; i < m_TreeWinds.size(); ++i)
        if (m_TreeWinds[i].wind == &wind)
        {
            m_TreeWinds.erase(m_TreeWinds.begin() + i);
            return;
        }
}

void SpeedTreeWindManager::MarkDirty(SpeedTreeWind& wind)
{
    for (TreeWind& entry : m_TreeWinds)
        if (entry.wind == &wind)
            entry.dirty = true;
    for (SpeedTreeLocalWind* local : m_LocalWinds)
        if (&local->wind == &wind)
            local->dirty = true;
}

SpeedTreeLocalWind* SpeedTreeWindManager::CreateLocalWind(const Vector3f& center, const Vector3f& extents)
{
    void* block = m_LocalWindPool.Allocate(sizeof(SpeedTreeLocalWind));
    if (block == nullptr)
        return nullptr;
    SpeedTreeLocalWind* wind = new (block) SpeedTreeLocalWind();
    wind->center = center;
    wind->extents = extents;
    m_LocalWinds.push_back(wind);
    return wind;
}

void SpeedTreeWindManager::DestroyLocalWind(SpeedTreeLocalWind* wind)
{
    // Only addresses are compared, so null or a pointer that is not in the list returns here
    // without being read.
    auto found = std::find(m_LocalWinds.begin(), m_LocalWinds.end(), wind);
    if (found == m_LocalWinds.end())
        return;
    m_LocalWinds.erase(found);
    wind->~SpeedTreeLocalWind();
    m_LocalWindPool.Deallocate(wind);
}

Vector3f SpeedTreeWindManager::GetGlobalWind()
{
    // The stamp is compared with the time of the last finished Update, not the one running. With
    // updates at 4, 4, 4, 4.5 and 5, the zones are asked in the first, second and fifth.
    if (!m_CacheValid || m_QueryStamp != m_LastUpdateTime)
    {
        m_CachedGlobalWind = ZoneWind(WindBounds{}, WindZoneMode::kDirectional);
        ++m_ZoneQueries;
        m_CacheValid = true;
        m_QueryStamp = m_LastUpdateTime;
    }
    return m_CachedGlobalWind;
}

void SpeedTreeWindManager::TargetFrom(SpeedTreeWind& wind, const Vector3f& force)
{
    const float strength = Magnitude(force);
    // A force of (0, 0, 0.5) gives direction (0, 0, 1) and strength 0.5. A calm force has no
    // direction, so the old target direction is passed again and only the strength falls.
    if (strength > kCalmForce)
        wind.SetTarget(force / strength, strength);
    else
        wind.SetTarget(wind.GetDirectionTarget(), 0.0f);
}

void SpeedTreeWindManager::Update(float time)
{
    const Vector3f global = GetGlobalWind();
    for (TreeWind& entry : m_TreeWinds)
    {
        if (!entry.dirty)
        {
            entry.wind->SetLastTime(time);
            continue;
        }
        TargetFrom(*entry.wind, global);
        entry.wind->Advance(true, time);
        entry.dirty = false;
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (!local->dirty)
        {
            local->wind.SetLastTime(time);
            continue;
        }
        // The spherical part depends on the box, so it is asked for per wind and never cached.
        TargetFrom(local->wind, global + ZoneWind(WindBounds{local->center, local->extents}, WindZoneMode::kSpherical));
        local->wind.Advance(true, time);
        local->dirty = false;
    }
    m_LastUpdateTime = time;
}
