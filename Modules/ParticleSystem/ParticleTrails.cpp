#include "Modules/ParticleSystem/ParticleTrails.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>

namespace ParticleTrailsCpp
{
// The source position the block's allocations are recorded under, so memory reports group them
// with the trail history whichever file resizes it.
constexpr const char* kAllocationFile = "./Modules/ParticleSystem/ParticleTrails.h";
constexpr int kAllocationLine = 52;
} // namespace ParticleTrailsCpp

ParticleTrails::ParticleTrails(MemLabelId label) : m_Label(label), m_Head(label), m_Start(label), m_Count(label) {}

ParticleTrails::~ParticleTrails()
{
    if (m_Points != nullptr)
        FreeWithLabel(m_Points, m_Label);
}

void ParticleTrails::Resize(size_t particles, int64_t ringSize)
{
    using namespace ParticleTrailsCpp;
    const uint64_t newRing = ringSize == kKeepRingSize ? std::max(m_MaxPointsPerParticle, kMinRingSize)
                                                       : static_cast<uint64_t>(std::max<int64_t>(ringSize, 1));
    const size_t oldCapacity = m_ParticleCapacity;
    if (oldCapacity < particles)
    {
        m_Head.resize(particles, newRing - 1);
        m_Start.resize(particles, 0);
        m_Count.resize(particles, 0);
    }
    if (oldCapacity >= particles && newRing == m_MaxPointsPerParticle)
        return;

    const size_t bytes = particles * newRing * sizeof(ParticleTrailPoint);
    auto* points =
        bytes != 0
            ? static_cast<ParticleTrailPoint*>(AllocateWithLabel(bytes, m_Label, 4, kAllocationFile, kAllocationLine))
            : nullptr;
    const uint64_t oldRing = m_MaxPointsPerParticle;
    // Particles past the old capacity have nothing in the old block (their counts are 0).
    const size_t copied = std::min(particles, oldCapacity);
    for (size_t i = 0; i < particles; ++i)
    {
        uint64_t count = i < copied ? m_Count[i] : 0;
        // A ring smaller than the history keeps the newest points: they are the ones still drawn.
        const uint64_t skip = count > newRing ? count - newRing : 0;
        count -= skip;
        for (uint64_t j = 0; j < count; ++j)
            points[i * newRing + j] = m_Points[i * oldRing + (m_Start[i] + skip + j) % oldRing];
        m_Start[i] = 0;
        m_Count[i] = count;
        m_Head[i] = (count - 1) % newRing; // unsigned: an empty ring gets (2^64 - 1) mod newRing
    }
    if (m_Points != nullptr)
        FreeWithLabel(m_Points, m_Label);
    m_Points = points;
    m_ParticleCapacity = particles;
    m_MaxPointsPerParticle = newRing;
}

void ParticleTrails::CopyParticle(size_t dst, size_t src)
{
    if (dst == src)
        return;
    m_Head[dst] = m_Head[src];
    m_Start[dst] = m_Start[src];
    m_Count[dst] = m_Count[src];
    const uint64_t ring = m_MaxPointsPerParticle;
    for (uint64_t k = 0; k < m_Count[src]; ++k)
    {
        const uint64_t index = (m_Start[src] + k) % ring;
        m_Points[dst * ring + index] = m_Points[src * ring + index];
    }
}

void ParticleTrails::ClearParticle(size_t index)
{
    m_Head[index] = m_MaxPointsPerParticle - 1;
    m_Start[index] = 0;
    m_Count[index] = 0;
}
