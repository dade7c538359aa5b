/*
 * Checks how the particle buffer grows, copies, empties and takes in new particles. New particles
 * arrive in two calls: ReserveForEmission lengthens the buffer and returns a block, the caller
 * writes into that block, and PlaceEmittedParticles then closes gaps or replaces older particles.
 * The emission tests mark particles through position x and read the marks back, so one list shows
 * both who survived and in which slot. The ring index belongs to the caller and carries over from
 * one emission to the next.
 */
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include "Modules/ParticleSystem/ParticleSystemEmission.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemParticlesTestsDetail
{
// Emits `n` particles, particle k of the emission marked by position x = mark + k, as a system does:
// reserve the block, write from its first index, place.
size_t Emit(ParticleSystemParticles& particles, size_t n, size_t cap, ParticleSystemRingBufferMode mode,
            int32_t& ringIndex, float mark, std::vector<float>* replaced = nullptr)
{
    // The block may be smaller than asked: a request for 10 into an empty buffer with cap 6 and no
    // ring grants 6. The writes, the placing and the result therefore go by block.count, not by n.
    const ParticleEmissionBlock block = ReserveForEmission(particles, n, cap, mode);
    for (size_t k = 0; k < block.count; ++k)
        particles.position[0][block.firstIndex + k] = mark + float(k);
    // The callback gets the index of a particle about to go while its old values are still there,
    // so the mark has to be read inside it; after the call the slot may hold a new particle.
    PlaceEmittedParticles(particles, block, block.count, cap, mode, ringIndex,
                          [&](size_t index)
                          {
                              if (replaced != nullptr)
                                  replaced->push_back(particles.position[0][index]);
                          });
    return block.count;
}

std::vector<float> Marks(const ParticleSystemParticles& particles)
{
    return std::vector<float>(particles.position[0].begin(), particles.position[0].end());
}
} // namespace ParticleSystemParticlesTestsDetail

using namespace ParticleSystemParticlesTestsDetail;

TEST(ParticleSystemParticles, SwitchedChannelsTakeTheirDefaultsAndStayOnWhenEnabled)
{
    ParticleSystemParticles particles;
    // Reserving before the channels are switched on lets the capacity check below show that they
    // take the buffer's room of 32 and not just its 6 particles.
    particles.Reserve(32);
    particles.Resize(6);
    for (size_t i = 0; i < 6; ++i)
        particles.startSize[0][i] = float(i);
    particles.EnableAxisOfRotation();
    particles.EnableVelocityScale();
    particles.EnableMeshIndex();
    particles.EnableTrailData();
    particles.EnableLights();
    particles.EnableCurrentSize();
    for (size_t i = 0; i < 6; ++i)
        particles.currentSize[0][i] = 10.0f + float(i);
    // Enabling copies x into y and z as x stands at that moment, so both sizes are filled first:
    // for particle 2, start size reads 2 and current size 12 in z.
    particles.EnableSize3D();
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(particles.axisOfRotation[0][i], 0.0f);
        EXPECT_EQ(particles.axisOfRotation[1][i], 1.0f);
        EXPECT_EQ(particles.axisOfRotation[2][i], 0.0f);
        EXPECT_EQ(particles.velocityScale[i], 1.0f);
        EXPECT_EQ(particles.meshIndex[i], -1);
        EXPECT_EQ(particles.trailData[i], 0u);
        EXPECT_FALSE(particles.lightFlags.Get(i));
        EXPECT_EQ(particles.startSize[1][i], float(i)); // y and z copied from x
        EXPECT_EQ(particles.startSize[2][i], float(i));
        EXPECT_EQ(particles.currentSize[2][i], 10.0f + float(i));
    }
    EXPECT_EQ(particles.axisOfRotation[1].capacity(), 32u);

    // Growing keeps every switched channel at the buffer's length.
    particles.EnableRotation3D();
    particles.EnableAngularVelocity();
    particles.Reserve(64);
    particles.Resize(40);
    const std::vector<const dynamic_array<float>*> arrays = {
        &particles.axisOfRotation[2], &particles.velocityScale, &particles.startSize[2],
        &particles.currentSize[1],    &particles.rotation[1],   &particles.angularVelocity[2]};
    for (const dynamic_array<float>* array : arrays)
        EXPECT_EQ(array->size(), 40u);
    EXPECT_EQ(particles.meshIndex.size(), 40u);
    EXPECT_EQ(particles.lightFlags.Size(), 40u);

    // 3D size and rotation switched off keep their arrays; the others cannot be switched off.
    particles.DisableSize3D();
    particles.DisableRotation3D();
    // Shrinking tells followers from leftovers: x and the velocity scale drop to 8, while the y
    // and z arrays switched off stay at 40. Their length therefore says nothing about the particle
    // count.
    particles.Resize(8);
    EXPECT_EQ(particles.startSize[1].size(), 40u);
    EXPECT_EQ(particles.rotation[2].size(), 40u);
    EXPECT_EQ(particles.startSize[0].size(), 8u);
    EXPECT_EQ(particles.velocityScale.size(), 8u);
    EXPECT_TRUE(particles.usesVelocityScale);
}

TEST(ParticleSystemParticles, CopiesEveryPresentChannelWhenAParticleMoves)
{
    ParticleSystemParticles particles;
    particles.EnableTrails();
    particles.EnableLights();
    particles.EnableCustomData(1);
    particles.SetEmitAccumulatorCount(2);
    particles.Reserve(32);
    particles.Resize(4);
    particles.position[2][3] = 7.0f;
    particles.color[3] = ColorRGBA32(1, 2, 3, 4);
    particles.randomSeed[3] = 99u;
    particles.customData[1][3][3] = 5.0f;
    particles.emitAccumulator[1][3] = 0.5f;
    particles.lightFlags.Set(3, true);
    particles.trails.RingSlot(3, 0) = {Vector3f(8.0f, 0.0f, 0.0f), 0.0f};
    particles.trails.SetRing(3, 0, 0, 1);
    // Particle 0 starts with an empty trail, so the count of 1 found after the copy comes from
    // particle 3.
    particles.trails.ClearParticle(0);
    // The destination comes first and the source second; swapped, the values set for particle 3
    // would be lost.
    particles.CopyParticle(0, 3);
    EXPECT_EQ(particles.position[2][0], 7.0f);
    EXPECT_EQ(particles.color[0].b, 3);
    EXPECT_EQ(particles.randomSeed[0], 99u);
    EXPECT_EQ(particles.customData[1][3][0], 5.0f);
    EXPECT_EQ(particles.emitAccumulator[1][0], 0.5f);
    EXPECT_TRUE(particles.lightFlags.Get(0));
    EXPECT_EQ(particles.trails.GetCount(0), 1u);
    EXPECT_EQ(particles.trails.Point(0, 0).position.x, 8.0f);
}

TEST(ParticleSystemParticles, EmissionRespectsTheCapAndLeavesNoGapWhenPlaced)
{
    // Without a ring buffer a full buffer emits nothing.
    ParticleSystemParticles full;
    int32_t ring = 0;
    EXPECT_EQ(Emit(full, 10, 6, ParticleSystemRingBufferMode::Disabled, ring, 0.0f), 6u);
    EXPECT_EQ(Emit(full, 10, 6, ParticleSystemRingBufferMode::Disabled, ring, 100.0f), 0u);
    EXPECT_EQ(full.Count(), 6u);
    EXPECT_EQ(Marks(full), (std::vector<float>{0, 1, 2, 3, 4, 5}));

    // A count not a multiple of 4: the block starts at 8, and the emitted particles close the gap.
    struct Case
    {
        size_t emitted;
        std::vector<float> marks;
    };
    // Five old particles fill slots 0 to 4 and the block starts at 8, leaving 5, 6 and 7 open. The
    // last emitted particles move down, up to three of them: with 5 emitted into 8 to 12, marks
    // 12, 13 and 14 go to 5, 6 and 7 while 10 and 11 stay at 8 and 9. With 2 emitted both move,
    // which leaves 7 live particles.
    const std::vector<Case> cases = {
        {1, {0, 1, 2, 3, 4, 10}},
        {2, {0, 1, 2, 3, 4, 10, 11}},
        {5, {0, 1, 2, 3, 4, 12, 13, 14, 10, 11}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.emitted);
        ParticleSystemParticles particles;
        int32_t index = 0;
        Emit(particles, 5, 100, ParticleSystemRingBufferMode::Disabled, index, 0.0f);
        const ParticleEmissionBlock block =
            ReserveForEmission(particles, c.emitted, 100, ParticleSystemRingBufferMode::Disabled);
        EXPECT_EQ(block.firstIndex, 8u);
        EXPECT_EQ(block.oldCount, 5u);
        // Between the two calls the count includes the gap and is padded to a multiple of 4, and
        // the capacity to a multiple of 32, so the buffer cannot be read as live particles until
        // the block is placed.
        EXPECT_EQ(particles.Count() % 4, 0u);
        EXPECT_EQ(particles.Capacity() % 32, 0u);
        for (size_t k = 0; k < c.emitted; ++k)
            particles.position[0][block.firstIndex + k] = 10.0f + float(k);
        PlaceEmittedParticles(particles, block, c.emitted, 100, ParticleSystemRingBufferMode::Disabled, index,
                              [](size_t) {});
        EXPECT_EQ(Marks(particles), c.marks);
    }
}

TEST(ParticleSystemParticles, RingBuffersReplaceTheOldestWhenFull)
{
    // Paused with cap 0: every emission empties the buffer, each particle reported as it goes.
    {
        ParticleSystemParticles particles;
        int32_t ring = 3;
        std::vector<float> gone;
        Emit(particles, 3, 0, ParticleSystemRingBufferMode::PauseUntilReplaced, ring, 0.0f, &gone);
        EXPECT_EQ(particles.Count(), 0u);
        EXPECT_EQ(ring, 0);
        EXPECT_EQ(gone, (std::vector<float>{0, 1, 2}));
        Emit(particles, 2, 0, ParticleSystemRingBufferMode::PauseUntilReplaced, ring, 5.0f, &gone);
        EXPECT_EQ(particles.Count(), 0u);
        EXPECT_EQ(gone.size(), 5u);
    }
    // Paused with cap 4: the new particles overwrite the oldest slots in turn.
    {
        ParticleSystemParticles particles;
        int32_t ring = 0;
        std::vector<float> gone;
        Emit(particles, 4, 4, ParticleSystemRingBufferMode::PauseUntilReplaced, ring, 0.0f, &gone);
        Emit(particles, 3, 4, ParticleSystemRingBufferMode::PauseUntilReplaced, ring, 10.0f, &gone);
        EXPECT_EQ(Marks(particles), (std::vector<float>{10, 11, 12, 3}));
        EXPECT_EQ(gone, (std::vector<float>{0, 1, 2}));
        EXPECT_EQ(ring, 3);
    }
    // Looping: the first slots keep looping with the new particles; the displaced ones live on past
    // the cap until they die.
    {
        ParticleSystemParticles particles;
        int32_t ring = 0;
        Emit(particles, 4, 4, ParticleSystemRingBufferMode::LoopUntilReplaced, ring, 0.0f);
        // Marks 10 and 11 take slots 0 and 1, and the displaced 0 and 1 move to the end, so the
        // buffer holds 6 particles against a cap of 4.
        Emit(particles, 2, 4, ParticleSystemRingBufferMode::LoopUntilReplaced, ring, 10.0f);
        EXPECT_EQ(Marks(particles), (std::vector<float>{10, 11, 2, 3, 0, 1}));
        EXPECT_EQ(ring, 2);
        particles.Resize(4); // the displaced particles died
        // From index 2 the marks 20, 21 and 22 go to slots 2, 3 and 0, wrapping after the fourth.
        // The displaced 2, 3 and 10 are appended in that order, and the index ends at (2 + 3) mod
        // 4 = 1.
        Emit(particles, 3, 4, ParticleSystemRingBufferMode::LoopUntilReplaced, ring, 20.0f);
        EXPECT_EQ(Marks(particles), (std::vector<float>{22, 11, 20, 21, 2, 3, 10}));
        EXPECT_EQ(ring, 1);
    }
    // A ring index left past a cap that has shrunk wraps into the ring, in both modes.
    for (ParticleSystemRingBufferMode mode :
         {ParticleSystemRingBufferMode::PauseUntilReplaced, ParticleSystemRingBufferMode::LoopUntilReplaced})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        ParticleSystemParticles particles;
        int32_t ring = 0;
        Emit(particles, 4, 4, mode, ring, 0.0f);
        ring = 9; // the cap was larger before
        Emit(particles, 1, 4, mode, ring, 10.0f);
        EXPECT_EQ(particles.position[0][1], 10.0f); // slot 9 mod 4
        EXPECT_EQ(ring, 2);
    }
    // Looping with cap 0 only resets the ring index.
    {
        ParticleSystemParticles particles;
        int32_t ring = 2;
        // With the same cap the paused mode above empties the buffer; here the 3 particles stay,
        // so a looping ring does not hold the count to its cap.
        Emit(particles, 3, 0, ParticleSystemRingBufferMode::LoopUntilReplaced, ring, 0.0f);
        EXPECT_EQ(particles.Count(), 3u);
        EXPECT_EQ(ring, 0);
    }
}

TEST(ParticleSystemParticles, EstimateCoversRatesAndTheLargestBurstWindowWhenCapped)
{
    ParticleSystemEmissionData emission;
    emission.rateOverTime.Reset(MinMaxCurveState::TwoConstants, 10.0f);
    // The estimate goes by the upper constant: 10 plus 1.5 over distance gives the rate of 11.5
    // used below, and this lower bound of 2 does not enter.
    emission.rateOverTime.SetMinScalar(2.0f);
    emission.rateOverDistance.Reset(MinMaxCurveState::Constant, 1.5f);
    emission.burstCount = 3;
    // For a lifetime of 2 s the window from 0 holds 5 + 7 = 12, as 2.5 is out of its reach; the
    // window from 1 wins with 27.
    const float times[3] = {0.0f, 1.0f, 2.5f};
    const float counts[3] = {5.0f, 7.0f, 20.0f};
    for (int i = 0; i < 3; ++i)
    {
        emission.bursts[i].time = times[i];
        emission.bursts[i].countCurve.Reset(MinMaxCurveState::Constant, counts[i]);
    }
    // ceil(2 x 11.5) = 23, and the window from 1.0 holds 7 + 20 = 27 within 2 s.
    EXPECT_EQ(EstimateMaxParticles(2.0f, emission), 50u);
    // A lifetime of 0.5 s: no two bursts share a window; base ceil(5.75) = 6.
    EXPECT_EQ(EstimateMaxParticles(0.5f, emission), 26u);
    // Damaged values: a NaN lifetime counts as none, an infinite rate saturates.
    EXPECT_EQ(EstimateMaxParticles(std::numeric_limits<float>::quiet_NaN(), emission), 20u);
    emission.rateOverTime.Reset(MinMaxCurveState::Constant, std::numeric_limits<float>::infinity());
    EXPECT_EQ(EstimateMaxParticles(2.0f, emission), size_t(1e15));
    // Zero times an infinite rate would be NaN, so a lifetime of 0 has to drop the rate part and
    // leave the largest burst, 20.
    EXPECT_EQ(EstimateMaxParticles(0.0f, emission), 20u);

    struct Case
    {
        std::string name;
        size_t estimate;
        size_t cap;
        ParticleSystemRingBufferMode mode;
        size_t reserved;
    };
    // The estimate is cut to the caps and rounded up to a multiple of 32: 50 gives 64, 100 gives
    // 128 and 50,000 gives 50,016. A looping ring is spared the particle cap because its displaced
    // particles live on past it, so 5000 becomes 5024.
    const std::vector<Case> cases = {
        {"under both caps", 50, 1000, ParticleSystemRingBufferMode::Disabled, 64},
        {"at the particle cap", 5000, 100, ParticleSystemRingBufferMode::Disabled, 128},
        {"ring buffer ignores the particle cap", 5000, 100, ParticleSystemRingBufferMode::LoopUntilReplaced, 5024},
        {"at 50,000", 900000, 1000000, ParticleSystemRingBufferMode::Disabled, 50016},
        {"nothing", 0, 1000, ParticleSystemRingBufferMode::Disabled, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReservedParticleCount(c.estimate, c.cap, c.mode), c.reserved);
    }
}

TEST(ParticleSystemParticles, ClearEmptiesParticlesAndEventsWhenCalled)
{
    ParticleSystemParticles particles;
    particles.SetTriggerInside(true);
    particles.Reserve(32);
    particles.Resize(5);
    particles.triggerInside.Set(2, true);
    particles.collisionEvents.push_back(ParticleCollisionEvent());
    particles.triggerEvents[int(ParticleTriggerEventType::Enter)].push_back(1);
    particles.Clear();
    EXPECT_EQ(particles.Count(), 0u);
    EXPECT_TRUE(particles.collisionEvents.empty());
    EXPECT_TRUE(particles.triggerEvents[int(ParticleTriggerEventType::Enter)].empty());
    // Growing back to 5 brings slot 2 into use again; a flag that outlived Clear would mark a new
    // particle as inside.
    particles.Resize(5);
    EXPECT_FALSE(particles.triggerInside.Get(2));
    particles.SetTriggerInside(false);
    EXPECT_FALSE(particles.triggerInside.IsAllocated());
}

TEST(ParticleSystemParticles, CollisionEventsSortByTheSecondIdAndStopWhenRecordingIsOff)
{
    ParticleSystemParticles particles;
    particles.SetCollisionEventRecording(true);
    const int32_t ids[] = {7, -3, 7, 0, -3, 12};
    for (size_t i = 0; i < 6; ++i)
    {
        ParticleCollisionEvent event;
        event.secondInstanceID = ids[i];
        event.colliderInstanceID = static_cast<int32_t>(i);
        particles.collisionEvents.push_back(event);
    }
    SortCollisionEvents(particles.collisionEvents);
    std::vector<int32_t> sorted;
    for (const ParticleCollisionEvent& event : particles.collisionEvents)
        sorted.push_back(event.secondInstanceID);
    EXPECT_EQ(sorted, (std::vector<int32_t>{-3, -3, 0, 7, 7, 12})); // signed: negative IDs first
    EXPECT_TRUE(particles.RecordsCollisionEvents());
    // Switching off also drops the events already recorded, so they have to be read first.
    particles.SetCollisionEventRecording(false);
    EXPECT_TRUE(particles.collisionEvents.empty());
    EXPECT_FALSE(particles.RecordsCollisionEvents());
}
