#pragma once
// ParticleTrails: the trail points every particle of one system has recorded, one ring of a fixed
// size per particle, all rings in one block so that recording a point never allocates. Owned by the
// particle buffer as its trails channel; written by the trail module and read by the trail geometry
// from the system's update job, or from the main thread once that job is done.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One recorded point: where the particle was and the trail clock when it was recorded.
struct ParticleTrailPoint
{
    Vector3f position;
    float time;
};
static_assert(sizeof(ParticleTrailPoint) == 16, "trail points are 16 bytes");

class ParticleTrails
{
public:
    // Keeps the current ring size on a resize (at least 4, the size a fresh history gets).
    static constexpr int64_t kKeepRingSize = -1;
    static constexpr uint64_t kMinRingSize = 4;

    explicit ParticleTrails(MemLabelId label);
    ~ParticleTrails();
    ParticleTrails(const ParticleTrails&) = delete;
    ParticleTrails& operator=(const ParticleTrails&) = delete;

    // Lays the history out for `particles` particles of rings of `ringSize` points (or the kept
    // size). Every ring is re-linearised, oldest point first; a ring smaller than a particle's count
    // keeps that particle's newest points. Particles at `particles` and above are dropped.
    void Resize(size_t particles, int64_t ringSize);
    // Particle dst's history becomes a copy of src's.
    void CopyParticle(size_t dst, size_t src);
    // Empties one particle's ring (its newest index ring size - 1, oldest 0, count 0).
    void ClearParticle(size_t index);

    // Point j of particle i, 0 the oldest.
    ParticleTrailPoint& Point(size_t particle, uint64_t j)
    {
        return m_Points[particle * m_MaxPointsPerParticle + (m_Start[particle] + j) % m_MaxPointsPerParticle];
    }
    const ParticleTrailPoint& Point(size_t particle, uint64_t j) const
    {
        return m_Points[particle * m_MaxPointsPerParticle + (m_Start[particle] + j) % m_MaxPointsPerParticle];
    }
    // The slot at ring index `ringIndex` of particle i, whatever it holds.
    ParticleTrailPoint& RingSlot(size_t particle, uint64_t ringIndex)
    {
        return m_Points[particle * m_MaxPointsPerParticle + ringIndex];
    }

    uint64_t GetHead(size_t particle) const { return m_Head[particle]; }
    uint64_t GetStart(size_t particle) const { return m_Start[particle]; }
    uint64_t GetCount(size_t particle) const { return m_Count[particle]; }
    void SetRing(size_t particle, uint64_t head, uint64_t start, uint64_t count)
    {
        m_Head[particle] = head;
        m_Start[particle] = start;
        m_Count[particle] = count;
    }
    size_t GetParticleCapacity() const { return m_ParticleCapacity; }
    uint64_t GetMaxPointsPerParticle() const { return m_MaxPointsPerParticle; }

private:
    MemLabelId m_Label;
    ParticleTrailPoint* m_Points = nullptr; // m_ParticleCapacity rings of m_MaxPointsPerParticle
    dynamic_array<uint64_t> m_Head;         // ring index of the newest point
    dynamic_array<uint64_t> m_Start;        // ring index of the oldest point
    dynamic_array<uint64_t> m_Count;        // points held, at most the ring size
    size_t m_ParticleCapacity = 0;
    uint64_t m_MaxPointsPerParticle = 0;
};
