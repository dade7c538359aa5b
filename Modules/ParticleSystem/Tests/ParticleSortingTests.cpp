/*
 * Exercises the particle draw-order sorts from both ends: whole calls to SortParticles with a
 * small particle set and a translated camera, and direct calls to the range sorts on hand-built
 * pairs. A ParticleJobScratch is constructed first and owns the draw order that SortParticles
 * fills, and the tests read back indices from it rather than the particles, which keep their
 * places. Keys are floats ordered by their raw unsigned bits, which is why the distance and
 * orthographic keys are kept negative.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleSorting.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

namespace ParticleSortingTests
{
// Strips the keys so an order can be compared as one vector. The count may exceed the particle
// count when the padded tail of the draw order is under test, but must stay within the allocated
// pairs.
std::vector<uint32_t> Indices(const ParticleDrawPair* pairs, size_t count)
{
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < count; ++i)
        indices.push_back(pairs[i].index);
    return indices;
}

struct Particles
{
    // Coordinates are stored as one array per axis, so each vector is scattered over three arrays.
    // A non-empty age list must be at least as long as the position list, because it is indexed by
    // particle.
    ParticleSystemParticles p;
    explicit Particles(const std::vector<Vector3f>& positions, const std::vector<float>& ages = {})
    {
        p.Resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            for (int a = 0; a < 3; ++a)
                p.position[a][i] = positions[i][a];
            p.age[i] = ages.empty() ? 0.0f : ages[i];
            // An inverse of 0.5 means a start lifetime of 2, which scales the keys expected in the
            // age test.
            p.invStartLifetime[i] = 0.5f;
        }
    }
};

// A camera at `position` looking down the world's -z: the view matrix is a translation.
ParticleRenderParams CameraAt(const Vector3f& position)
{
    ParticleRenderParams params;
    params.worldToCamera.SetTranslate(-position);
    return params;
}

// The scratch is built without a draw order, and the sort must neither write through the null
// pointer nor allocate one.
TEST(ParticleSortingTest, ModeNoneNeedsNoDrawOrder)
{
    ParticleJobScratch scratch(7, false, false);
    EXPECT_EQ(scratch.drawOrder, nullptr);
    Particles particles({Vector3f(0, 0, 0)});
    SortParticles(CameraAt(Vector3f(0, 0, 0)), particles.p, ParticleSortMode::None, scratch);
    EXPECT_EQ(scratch.drawOrder, nullptr);
}

// Keys are negated squared distances: -1, -25, -0, -9 and -4 for indices 0 to 4. As unsigned bits,
// a larger magnitude under a set sign bit is a larger number, so descending order gives 1, 3, 4,
// 0, 2.
TEST(ParticleSortingTest, DistanceKeysDrawTheFarthestFirstAndTheCameraPositionLast)
{
    Particles particles({Vector3f(0, 0, 1), Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 0, -2)});
    ParticleJobScratch scratch(5, false, true);
    SortParticles(CameraAt(Vector3f(0, 0, 0)), particles.p, ParticleSortMode::ByDistance, scratch);
    // Reads eight entries for five particles, since the order is padded by repeating its last
    // pair.
    EXPECT_EQ(Indices(scratch.drawOrder, 8), (std::vector<uint32_t>{1, 3, 4, 0, 2, 2, 2, 2}))
        << "positions 5 to 7 repeat position 4's pair";
    EXPECT_EQ(std::bit_cast<uint32_t>(scratch.drawOrder[4].key), 0x80000000u) << "-0.0 at the camera";
    EXPECT_EQ(scratch.drawOrder[0].key, -25.0f);
}

// With the near plane at 0.5 the keys are -0.5, -3.5, 2.5 and -2.5; the x and y offsets of the
// last particle play no part. The 2.5 is clamped to at most -1e-6, which keeps its sign bit set
// and puts it after the others.
TEST(ParticleSortingTest, OrthographicKeysStayBelowZero)
{
    Particles particles({Vector3f(0, 0, -1), Vector3f(0, 0, -4), Vector3f(0, 0, 2), Vector3f(1, 1, -3)});
    ParticleRenderParams params = CameraAt(Vector3f(0, 0, 0));
    params.flags |= ParticleRenderFlags::kOrthographic;
    params.nearClip = 0.5f;
    ParticleJobScratch scratch(4, false, true);
    SortParticles(params, particles.p, ParticleSortMode::ByDistance, scratch);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LE(scratch.drawOrder[i].key, -1e-6f);
    EXPECT_EQ(Indices(scratch.drawOrder, 4), (std::vector<uint32_t>{1, 3, 0, 2}))
        << "keys near + back axis . offset: the deepest first, the one behind the camera clamped and last";
}

// Age is a percentage of the lifetime, so the first key is (100 - 10) / 0.5 = 180. An age of 120,
// already past the end of life, must still sort as the oldest.
TEST(ParticleSortingTest, AgeModesOrderByRemainingLife)
{
    Particles particles({Vector3f(), Vector3f(), Vector3f(), Vector3f()}, {10.0f, 90.0f, 50.0f, 120.0f});
    ParticleJobScratch scratch(4, false, true);
    SortParticles(CameraAt(Vector3f()), particles.p, ParticleSortMode::OldestInFront, scratch);
    EXPECT_EQ(Indices(scratch.drawOrder, 4), (std::vector<uint32_t>{0, 2, 1, 3})) << "the oldest drawn last";
    EXPECT_EQ(scratch.drawOrder[0].key, 180.0f);
    SortParticles(CameraAt(Vector3f()), particles.p, ParticleSortMode::YoungestInFront, scratch);
    EXPECT_EQ(Indices(scratch.drawOrder, 4), (std::vector<uint32_t>{3, 1, 2, 0})) << "the youngest drawn last";
}

TEST(ParticleSortingTest, ThirtyOneElementsSortByInsertionAndThirtyTwoPartitionFirst)
{
    // Equal keys show the method: insertion keeps their order, a partition pass does not.
    for (size_t n : {31u, 32u})
    {
        std::vector<ParticleDrawPair> pairs(n);
        for (size_t i = 0; i < n; ++i)
            pairs[i] = {static_cast<uint32_t>(i), -1.0f};
        // The last argument is the partition budget; passing the element count leaves plenty, so
        // the heap sort does not interfere with what the tie order reveals.
        SortDescending(pairs.data(), pairs.data() + n, static_cast<int64_t>(n));
        std::vector<uint32_t> identity(n);
        for (size_t i = 0; i < n; ++i)
            identity[i] = static_cast<uint32_t>(i);
        if (n == 31)
            EXPECT_EQ(Indices(pairs.data(), n), identity);
        else
            EXPECT_NE(Indices(pairs.data(), n), identity);
    }
}

// Agreement with a stable sort is only guaranteed while no two keys are equal, as a partition may
// swap ties. The sizes fall on both sides of the insertion threshold, and the constant seed makes
// a failure repeatable.
TEST(ParticleSortingTest, TheDrawOrderEqualsAStableSortForDistinctKeys)
{
    std::mt19937 random(296);
    std::uniform_real_distribution<float> key(-1000.0f, 1000.0f);
    for (size_t n : {2u, 33u, 65u, 200u, 5000u})
    {
        std::vector<ParticleDrawPair> pairs(n);
        for (size_t i = 0; i < n; ++i)
            pairs[i] = {static_cast<uint32_t>(i), key(random)};
        for (int direction = 0; direction < 2; ++direction)
        {
            std::vector<ParticleDrawPair> sorted = pairs;
            std::vector<ParticleDrawPair> expected = pairs;
            // The reference must compare bits, not floats, because the keys have mixed signs.
            // Descending by bits, -5, -1, 3, 1 is already in order: negatives come first by
            // falling magnitude, then positives from the largest down.
            const auto bits = [](const ParticleDrawPair& p) { return std::bit_cast<uint32_t>(p.key); };
            if (direction == 0)
            {
                SortDescending(sorted.data(), sorted.data() + n, static_cast<int64_t>(n));
                std::stable_sort(expected.begin(), expected.end(), [&](auto& a, auto& b) { return bits(a) > bits(b); });
            }
            else
            {
                SortAscending(sorted.data(), sorted.data() + n, static_cast<int64_t>(n));
                std::stable_sort(expected.begin(), expected.end(), [&](auto& a, auto& b) { return bits(a) < bits(b); });
            }
            EXPECT_EQ(Indices(sorted.data(), n), Indices(expected.data(), n)) << n << " " << direction;
        }
        {
            SCOPED_TRACE("an exhausted budget falls back to the heap sort");
            std::vector<ParticleDrawPair> sorted = pairs;
            // A budget of zero is spent before the first partition.
            SortDescending(sorted.data(), sorted.data() + n, 0);
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](auto& a, auto& b) {
                return std::bit_cast<uint32_t>(a.key) > std::bit_cast<uint32_t>(b.key);
            }));
        }
    }
}

// Random 64-bit values differ in both halves, so a comparison that looked at only 32 bits would
// leave the records out of order.
TEST(ParticleSortingTest, RibbonRecordsSortByTheirWholeValueDescending)
{
    std::mt19937_64 random(7);
    std::vector<ParticleRibbonRecord> records(300);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = {static_cast<uint32_t>(i), 0, random()};
    SortRibbonRecords(records.data(), records.data() + records.size(), static_cast<int64_t>(records.size()));
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), [](auto& a, auto& b) { return a.value > b.value; }));
}
} // namespace ParticleSortingTests
