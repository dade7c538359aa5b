#include "Modules/ParticleSystem/ParticleTrails.h"

#include <gtest/gtest.h>

#include <vector>

namespace ParticleTrailsTestsDetail
{
// Records `count` points into particle i's ring starting at ring index `start`, point k at x = value + k.
void Fill(ParticleTrails& trails, size_t particle, uint64_t start, uint64_t count, float value)
{
    const uint64_t ring = trails.GetMaxPointsPerParticle();
    for (uint64_t k = 0; k < count; ++k)
        trails.RingSlot(particle, (start + k) % ring) = {Vector3f(value + float(k), 0.0f, 0.0f), float(k)};
    trails.SetRing(particle, (start + count - 1) % ring, start, count);
}

std::vector<float> Xs(const ParticleTrails& trails, size_t particle)
{
    std::vector<float> xs;
    for (uint64_t j = 0; j < trails.GetCount(particle); ++j)
        xs.push_back(trails.Point(particle, j).position.x);
    return xs;
}
} // namespace ParticleTrailsTestsDetail

using namespace ParticleTrailsTestsDetail;

TEST(ParticleTrails, KeepsOrGrowsTheRingWhenResized)
{
    ParticleTrails trails(kMemParticles);
    trails.Resize(2, ParticleTrails::kKeepRingSize);
    EXPECT_EQ(trails.GetMaxPointsPerParticle(), 4u); // a fresh history gets rings of 4
    EXPECT_EQ(trails.GetParticleCapacity(), 2u);
    Fill(trails, 0, 2, 3, 10.0f);

    // More particles, same ring: the new particles start empty, the old keep their points.
    trails.Resize(5, 4);
    EXPECT_EQ(trails.GetParticleCapacity(), 5u);
    for (size_t i = 2; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(trails.GetHead(i), 3u);
        EXPECT_EQ(trails.GetStart(i), 0u);
        EXPECT_EQ(trails.GetCount(i), 0u);
    }
    EXPECT_EQ(Xs(trails, 0), (std::vector<float>{10.0f, 11.0f, 12.0f}));
    // The same capacity and ring size change nothing.
    Fill(trails, 0, 2, 3, 10.0f);
    trails.Resize(5, 4);
    EXPECT_EQ(trails.GetStart(0), 2u);

    // A new ring size re-linearises: 3 points from ring index 2 land at 0, 1, 2 with head 2.
    trails.Resize(5, 8);
    EXPECT_EQ(trails.GetMaxPointsPerParticle(), 8u);
    EXPECT_EQ(trails.GetStart(0), 0u);
    EXPECT_EQ(trails.GetHead(0), 2u);
    EXPECT_EQ(trails.RingSlot(0, 0).position.x, 10.0f);
    EXPECT_EQ(trails.RingSlot(0, 2).position.x, 12.0f);
    EXPECT_EQ(trails.GetHead(1), 7u); // empty: (2^64 - 1) mod 8
    // Keeping the size now keeps 8, not 4.
    trails.Resize(6, ParticleTrails::kKeepRingSize);
    EXPECT_EQ(trails.GetMaxPointsPerParticle(), 8u);
    EXPECT_EQ(Xs(trails, 0), (std::vector<float>{10.0f, 11.0f, 12.0f}));
}

TEST(ParticleTrails, KeepsTheNewestPointsWhenTheRingShrinksBelowTheCount)
{
    ParticleTrails trails(kMemParticles);
    trails.Resize(1, 8);
    Fill(trails, 0, 5, 7, 0.0f); // wraps around the ring end
    trails.Resize(1, 4);
    EXPECT_EQ(trails.GetCount(0), 4u);
    EXPECT_EQ(trails.GetHead(0), 3u);
    EXPECT_EQ(Xs(trails, 0), (std::vector<float>{3.0f, 4.0f, 5.0f, 6.0f}));
}

TEST(ParticleTrails, DropsParticlesPastTheNewCapacityWhenResizedSmaller)
{
    ParticleTrails trails(kMemParticles);
    trails.Resize(4, 4);
    Fill(trails, 1, 1, 2, 5.0f);
    Fill(trails, 3, 0, 4, 9.0f);
    trails.Resize(2, 8);
    EXPECT_EQ(trails.GetParticleCapacity(), 2u);
    EXPECT_EQ(Xs(trails, 1), (std::vector<float>{5.0f, 6.0f}));
}

TEST(ParticleTrails, CopiesOneHistoryOrLeavesItWhenCopiedOntoItself)
{
    ParticleTrails trails(kMemParticles);
    trails.Resize(3, 4);
    Fill(trails, 0, 3, 3, 1.0f);
    Fill(trails, 2, 0, 1, 50.0f);
    trails.CopyParticle(2, 0);
    EXPECT_EQ(trails.GetStart(2), 3u);
    EXPECT_EQ(trails.GetHead(2), 1u);
    EXPECT_EQ(Xs(trails, 2), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    trails.CopyParticle(0, 0);
    EXPECT_EQ(Xs(trails, 0), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(trails.GetHead(0), 1u);
}
