/*
 * Keeps each particle's trail as a ring of time-stamped points. Update first makes the rings
 * available and carries out a pending reset, then advances the shared trail clock, and only then
 * visits the particles: expired points leave at the oldest end, and a new point is added at the
 * head if the particle qualifies. Expiry compares the clock with a point's stamp plus
 * TrailLifetime, so stamps and clock must restart together or not at all.
 */
#include "Modules/ParticleSystem/Modules/TrailModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <algorithm>

TrailModule::TrailModule(MemLabelId label)
    : lifetime(label), colorOverLifetime(label), widthOverTrail(label), colorOverTrail(label)
{
    Reset();
}

void TrailModule::Reset()
{
    SetEnabled(false);
    mode = static_cast<int32_t>(TrailMode::PerParticle);
    ratio = 1.0f;
    lifetime.Reset(MinMaxCurveState::Constant, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = static_cast<int32_t>(TrailTextureMode::Stretch);
    ribbonCount = 1;
    shadowBias = 0.5f;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    attachRibbonsToTransform = false;
    colorOverLifetime.Reset(MinMaxGradientState::Color);
    widthOverTrail.Reset(MinMaxCurveState::Constant, 1.0f);
    colorOverTrail.Reset(MinMaxGradientState::Color);
    resetPending = false;
    trailClock = 0.0f;
}

float TrailModule::TrailLifetime(const ParticleSystemParticles& particles, size_t index,
                                 const float* const sizes[3]) const
{
    const float t = particles.age[index] * 0.01f;
    const float r = ParticleRandom01(particles.randomSeed[index], TrailModuleRandom::kLifetime);
    float v = lifetime.Evaluate(t, r);
    // Three-axis sizes count by their largest axis. A curve value of 0.5 on a 4 s particle gives 2
    // s, and a size of 3 makes that 6 s.
    if (sizeAffectsLifetime)
    {
        float size = sizes[0][index];
        if (particles.usesSize3D)
            size = std::max({size, sizes[1][index], sizes[2][index]});
        v *= size;
    }
    return v / particles.invStartLifetime[index];
}

void TrailModule::ClearTrails(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex)
{
    if (!particles.usesTrails)
        return;
    toIndex = std::min(toIndex, particles.trails.GetParticleCapacity());
    for (size_t i = fromIndex; i < toIndex; ++i)
        particles.trails.ClearParticle(i);
}

void TrailModule::Update(const ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex,
                         size_t toIndex, const float* deltaTime)
{
    particles.EnableTrails();
    ParticleTrails& trails = particles.trails;
    if (resetPending)
    {
        // Clears the whole capacity, not just the range of this call, because the flag is dropped
        // right after and no later call would clear the rest.
        ClearTrails(particles, 0, trails.GetParticleCapacity());
        resetPending = false;
    }
    // Moves once per call, by the first delta only, and applies to every particle's trail.
    trailClock += deltaTime[0];
    toIndex = std::min({toIndex, particles.Count(), trails.GetParticleCapacity()});

    const float* sizes[3];
    GetParticleSizeArrays(particles, sizes);
    const bool transformToWorld =
        worldSpace && data.settings->moveWithTransform != static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    const Matrix4x4f& localToWorld = data.state->localToWorld;
    const float minDistanceSquared = minVertexDistance * minVertexDistance;

    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        uint64_t count = trails.GetCount(i);
        if (count > 0)
        {
            const float life = TrailLifetime(particles, i, sizes);
            uint64_t start = trails.GetStart(i);
            const uint64_t ring = trails.GetMaxPointsPerParticle();
            // Tests the second oldest point. With life 2, clock 5 and stamps 1, 2.5 and 4, the
            // first point goes because 4.5 has passed, and 2.5 stays because 6 has not.
            while (count >= 2 && trailClock > life + trails.Point(i, 1).time)
            {
                start = (start + 1) % ring;
                --count;
                // Stored inside the loop because Point counts from the ring's stored start.
                trails.SetRing(i, trails.GetHead(i), start, count);
            }
            if (count == 1 && trailClock > life + trails.Point(i, 0).time)
            {
                count = 0;
                trails.ClearParticle(i);
            }
        }
        // Comes after expiry, so particles that record nothing still lose old points. Ratio 0 is
        // tested on its own because a random value of exactly 0 would pass the comparison.
        if (ratio == 0.0f || ParticleRandom01(particles.randomSeed[i], TrailModuleRandom::kRatio) > ratio ||
            particles.age[i] >= 100.0f)
            continue;
        Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
        if (transformToWorld)
            p = localToWorld.MultiplyPoint3(p);
        if (count > 0)
        {
            const Vector3f newest = trails.RingSlot(i, trails.GetHead(i)).position;
            const Vector3f d = p - newest;
            // With a minimum distance of 0, a particle that has not moved still adds no duplicate
            // point.
            if (d.x * d.x + d.y * d.y + d.z * d.z <= minDistanceSquared)
                continue;
        }
        if (count == trails.GetMaxPointsPerParticle())
            trails.Resize(trails.GetParticleCapacity(), static_cast<int64_t>(2 * trails.GetMaxPointsPerParticle()));
        // Ring size, head and start are read again because Resize may have changed them since the
        // expiry step.
        const uint64_t ring = trails.GetMaxPointsPerParticle();
        const uint64_t head = (trails.GetHead(i) + 1) % ring;
        trails.RingSlot(i, head) = ParticleTrailPoint{p, trailClock};
        trails.SetRing(i, head, trails.GetStart(i), trails.GetCount(i) + 1);
    }
}
