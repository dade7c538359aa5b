// The trail module: its stored form and clamps, and the recording of trail points (which particles
// carry a trail, the minimum distance, the lifetime of points, dead particles, the reset of a change of
// space), on its own and inside a system's update.
#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TrailModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// count particles at rest at the origin, all 4 s old at age 0, seeds 1, 2, 3, ...
struct TrailBuffer
{
    // Ages are percentages of life here, and the lifetime is held as its inverse, so 4 s is stored
    // as 0.25. Seed i + 1 matters beyond variety: the ratio test recomputes the choice of carriers
    // from exactly these seeds.
    explicit TrailBuffer(size_t count, float startLifetime = 4.0f)
    {
        particles.Reserve(count + ParticleSystemParticles::kCapacityGranule);
        particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            particles.age[i] = 0.0f;
            particles.invStartLifetime[i] = 1.0f / startLifetime;
            particles.randomSeed[i] = static_cast<uint32_t>(i + 1);
            particles.startSize[0][i] = 1.0f;
            for (int c = 0; c < 3; ++c)
                particles.position[c][i] = 0.0f;
        }
        // Turns on the trail storage that Count, Point and the module's update work on.
        particles.EnableTrails();
    }
    // One update of the module over every particle after dt seconds.
    void Step(TrailModule& module, float dt)
    {
        // Runs the trail module alone: nothing here integrates velocity, so a particle changes
        // place only when a test calls MoveX before the step. Successive calls add up to one
        // running clock, which shows in the point times that the lifetime test reads back.
        ParticleSystemUpdateData data(nullptr, &settings, &state, dt, 0);
        module.Update(data, particles, 0, particles.Count(), &dt);
    }
    void MoveX(size_t i, float x) { particles.position[0][i] = x; }
    uint64_t Count(size_t i) const { return particles.trails.GetCount(i); }
    // Point j of particle i, 0 the oldest.
    const ParticleTrailPoint& Point(size_t i, uint64_t j) const { return particles.trails.Point(i, j); }

    ParticleSystemParticles particles;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
};

// With a minimum distance of 0 each movement between two steps gives a point, while a particle
// that has not moved gets none after its first. Tests can therefore count points by counting
// moves.
TrailModule EnabledTrailModule()
{
    TrailModule module(kMemParticles);
    module.SetEnabled(true);
    module.minVertexDistance = 0.0f;
    return module;
}
} // namespace TrailModuleTestsDetail

using namespace TrailModuleTestsDetail;

// Each case sets raw values on a live module, writes it out, reads the bytes into a fresh module
// and checks that second one. The clamps under test are those of the read, and resetPending tells
// whether the read changed a setting that makes existing trails useless.
TEST(TrailModule, StoredValuesAreClampedOnRead)
{
    struct Case
    {
        const char* name;
        std::function<void(TrailModule&)> write;
        std::function<void(const TrailModule&)> check;
    };
    const std::vector<Case> cases = {
        {"mode 5 reads as ribbons and resets the trails", [](TrailModule& m) { m.mode = 5; },
         [](const TrailModule& m) {
             // An out-of-range mode goes to the nearest end: 5 becomes Ribbon, and -3 in the next
             // case becomes PerParticle. Only the first differs from the mode the fresh module
             // already had, so only the first asks for a reset.
             EXPECT_EQ(m.GetMode(), TrailMode::Ribbon);
             EXPECT_TRUE(m.resetPending);
         }},
        {"mode -3 reads as particle trails", [](TrailModule& m) { m.mode = -3; },
         [](const TrailModule& m) {
             EXPECT_EQ(m.GetMode(), TrailMode::PerParticle);
             EXPECT_FALSE(m.resetPending);
         }},
        {"ribbon count 0 reads as 1", [](TrailModule& m) { m.ribbonCount = 0; },
         [](const TrailModule& m) { EXPECT_EQ(m.ribbonCount, 1); }},
        {"ribbon count 7 stays", [](TrailModule& m) { m.ribbonCount = 7; },
         [](const TrailModule& m) { EXPECT_EQ(m.ribbonCount, 7); }},
        {"texture mode 9 reads as 3", [](TrailModule& m) { m.textureMode = 9; },
         [](const TrailModule& m) { EXPECT_EQ(m.textureMode, 3); }},
        {"ratio above 1", [](TrailModule& m) { m.ratio = 2.0f; },
         [](const TrailModule& m) { EXPECT_EQ(m.ratio, 1.0f); }},
        {"lifetime within 0..1",
         [](TrailModule& m) {
             // Both constants of the curve lie outside the range, on opposite sides, so each must
             // be clamped by itself: the upper one from 3 to 1, the lower one from -1 to 0.
             m.lifetime.Reset(MinMaxCurveState::TwoConstants, 3.0f);
             m.lifetime.SetMinScalar(-1.0f);
         },
         [](const TrailModule& m) {
             EXPECT_EQ(m.lifetime.GetScalar(), 1.0f);
             EXPECT_EQ(m.lifetime.GetMinScalar(), 0.0f);
         }},
        {"negative distance, bias and width",
         [](TrailModule& m) {
             m.minVertexDistance = -1.0f;
             m.shadowBias = -2.0f;
             m.widthOverTrail.Reset(MinMaxCurveState::Constant, -4.0f);
         },
         [](const TrailModule& m) {
             EXPECT_EQ(m.minVertexDistance, 0.0f);
             EXPECT_EQ(m.shadowBias, 0.0f);
             EXPECT_EQ(m.widthOverTrail.GetScalar(), 0.0f);
         }},
        {"world space switched resets the trails", [](TrailModule& m) { m.worldSpace = true; },
         [](const TrailModule& m) {
             EXPECT_TRUE(m.worldSpace);
             EXPECT_TRUE(m.resetPending);
         }},
        {"the bools keep their order",
         [](TrailModule& m) {
             // The bools are given a mix of values, with two left at their defaults
             // (splitSubEmitterRibbons false, sizeAffectsWidth true). A read that took
             // neighbouring bools in another order than the write would land a value in the wrong
             // field and fail here.
             m.dieWithParticles = false;
             m.generateLightingData = true;
             m.attachRibbonsToTransform = true;
             m.colorOverTrail.Reset(MinMaxGradientState::TwoColors);
         },
         [](const TrailModule& m) {
             EXPECT_FALSE(m.dieWithParticles);
             EXPECT_TRUE(m.generateLightingData);
             EXPECT_TRUE(m.attachRibbonsToTransform);
             EXPECT_FALSE(m.splitSubEmitterRibbons);
             EXPECT_TRUE(m.sizeAffectsWidth);
             EXPECT_EQ(m.colorOverTrail.GetMode(), MinMaxGradientState::TwoColors);
             // None of the settings changed in this case makes recorded points invalid, so the
             // trails are kept.
             EXPECT_FALSE(m.resetPending);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrailModule written(kMemParticles);
        written.SetEnabled(true);
        c.write(written);
        // The written bytes hold the raw values: the write clamps only the live ones.
        ByteBuffer bytes(kMemTest);
        WriteValue(written, bytes);
        // The reader has to be a new module: its default mode and space are what the stored ones
        // are compared with when a reset is decided.
        TrailModule read(kMemParticles);
        ReadValue(read, bytes);
        EXPECT_TRUE(read.GetEnabled());
        c.check(read);
    }
}

// Which particles carry a trail depends on their seed alone, so the choice holds from one update
// to the next. If it were drawn anew each time, trails would get gaps and the exact counts per
// step below would not come out.
TEST(TrailModule, RatioPicksTheSameParticlesEveryUpdate)
{
    TrailBuffer buffer(400);
    TrailModule module = EnabledTrailModule();
    module.ratio = 0.5f;
    size_t carriers = 0;
    for (int step = 1; step <= 3; ++step)
    {
        // All particles move by 1 before each step, so a carrier gains exactly one point per step
        // and has 1, 2 and then 3 points.
        for (size_t i = 0; i < 400; ++i)
            buffer.MoveX(i, static_cast<float>(step));
        buffer.Step(module, 0.1f);
        carriers = 0;
        for (size_t i = 0; i < 400; ++i)
        {
            // The same draw the module is expected to make: a particle carries a trail when its
            // random number is at most the ratio.
            const bool chosen = ParticleRandom01(static_cast<uint32_t>(i + 1), TrailModuleRandom::kRatio) <= 0.5f;
            EXPECT_EQ(buffer.Count(i), chosen ? static_cast<uint64_t>(step) : 0u) << "particle " << i;
            carriers += chosen ? 1 : 0;
        }
    }
    // Half of 400 is 200 carriers. The band of 40 on either side catches a biased draw without
    // depending on the exact number.
    EXPECT_GT(carriers, 160u);
    EXPECT_LT(carriers, 240u);

    module.ratio = 0.0f;
    TrailBuffer none(8);
    none.Step(module, 0.1f);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(none.Count(i), 0u);
}

TEST(TrailModule, APointNeedsMoreThanTheMinimumDistanceExceptTheFirst)
{
    TrailBuffer buffer(1);
    TrailModule module = EnabledTrailModule();
    module.minVertexDistance = 0.2f;
    // With a minimum of 0.2: the point at 0 is the first and needs no distance, 0.1 is too near,
    // 0.2 is exactly the minimum and still not enough, 0.45 gives the second point, and 0.5 is
    // only 0.05 beyond that one.
    const float xs[] = {0.0f, 0.1f, 0.2f, 0.45f, 0.5f};
    const uint64_t counts[] = {1, 1, 1, 2, 2};
    for (size_t k = 0; k < std::size(xs); ++k)
    {
        buffer.MoveX(0, xs[k]);
        buffer.Step(module, 0.1f);
        EXPECT_EQ(buffer.Count(0), counts[k]) << "at x " << xs[k];
    }
    EXPECT_EQ(buffer.Point(0, 1).position.x, 0.45f);
}

TEST(TrailModule, PointsExpireAfterTheirLifetimeButTheOldestWaitsForTheNext)
{
    // Lifetime 0.5 of a 4 s particle: points live 2 s.
    TrailBuffer buffer(2);
    TrailModule module = EnabledTrailModule();
    module.lifetime.Reset(MinMaxCurveState::Constant, 0.5f);
    const float* sizes[3] = {buffer.particles.startSize[0].data(), nullptr, nullptr};
    // The lifetime curve is a fraction of the particle's own lifetime, so 0.5 x 4 s gives 2 s.
    // Only the x size is passed, the other two axes being null.
    EXPECT_FLOAT_EQ(module.TrailLifetime(buffer.particles, 0, sizes), 2.0f);
    std::vector<std::vector<float>> timesAtClock;
    for (int clock = 0; clock <= 4; ++clock)
    {
        buffer.MoveX(0, static_cast<float>(clock)); // particle 1 stays at its first point
        // The first step takes no time, so the first point carries time 0 and the point recorded
        // at clock n carries time n.
        buffer.Step(module, clock == 0 ? 0.0f : 1.0f);
        // The times are copied out at each clock because later steps drop points from the same
        // ring.
        std::vector<float> times;
        for (uint64_t j = 0; j < buffer.Count(0); ++j)
            times.push_back(buffer.Point(0, j).time);
        timesAtClock.push_back(times);
    }
    // At clock 2 the first point is exactly 2 s old. Reaching the lifetime does not expire a
    // point, only passing it does.
    EXPECT_EQ(timesAtClock[2], (std::vector<float>{0.0f, 1.0f, 2.0f}));
    // At 3 the point of 0 has expired, but the one of 1 only just reaches its end: both stay.
    EXPECT_EQ(timesAtClock[3], (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    // At 4 the point of 1 is 3 s old and has expired, which releases the point of 0 before it. The
    // point of 2 is just 2 s old and not yet expired, so the point of 1 stays as the oldest.
    EXPECT_EQ(timesAtClock[4], (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    // A single point goes once it has expired; a particle still alive starts again with a new first point.
    ASSERT_EQ(buffer.Count(1), 1u);
    // Particle 1 never moves. Its point of time 0 is 2 s old at clock 2 and stays, is 3 s old at
    // clock 3 and goes, and the same step records a new first point with time 3. At clock 4 that
    // one is 1 s old.
    EXPECT_EQ(buffer.Point(1, 0).time, 3.0f);
}

TEST(TrailModule, RingsGrowWhenFullAndKeepEveryPoint)
{
    TrailBuffer buffer(3);
    TrailModule module = EnabledTrailModule();
    // Points live the full 4 s of the particle, and the 11 steps together last 0.11 s. Nothing
    // expires, so a missing point could only have been lost when the ring grew or wrapped.
    module.lifetime.Reset(MinMaxCurveState::Constant, 1.0f);
    for (int step = 0; step < 11; ++step)
    {
        // Only the middle particle moves. The others keep a single point, so its ring has to grow
        // although its neighbours need no room.
        buffer.MoveX(1, static_cast<float>(step));
        buffer.Step(module, 0.01f);
    }
    ASSERT_EQ(buffer.Count(1), 11u);
    // The capacity is one number for all particles, so growing for one particle affects the
    // storage of every other. The points must keep their order (point j at x = j), and particle 0
    // must keep its own count.
    EXPECT_GE(buffer.particles.trails.GetMaxPointsPerParticle(), 11u);
    for (uint64_t j = 0; j < 11; ++j)
        EXPECT_EQ(buffer.Point(1, j).position.x, static_cast<float>(j));
    EXPECT_EQ(buffer.Count(0), 1u);
}

TEST(TrailModule, DeadParticlesRecordNothingAndASwitchOfSpaceEmptiesEveryTrail)
{
    TrailBuffer buffer(2);
    TrailModule module = EnabledTrailModule();
    // An age of 100 percent is the end of life, so this particle gets no points although it moves
    // just as far as particle 0.
    buffer.particles.age[1] = 100.0f;
    for (int step = 0; step < 3; ++step)
    {
        buffer.MoveX(0, static_cast<float>(step));
        buffer.MoveX(1, static_cast<float>(step));
        buffer.Step(module, 0.1f);
    }
    EXPECT_EQ(buffer.Count(0), 3u);
    EXPECT_EQ(buffer.Count(1), 0u);

    // Switched through the stored form, as a change of the setting arrives.
    TrailModule changed = module;
    changed.worldSpace = true;
    ByteBuffer bytes(kMemTest);
    WriteValue(changed, bytes);
    // Reading into the live module compares the stored space with the current one. The difference
    // raises resetPending but does not yet touch the points, which the module cannot reach from
    // here.
    ReadValue(module, bytes);
    ASSERT_TRUE(module.resetPending);
    // World space while the system simulates locally: the emitter's matrix places the point.
    buffer.state.localToWorld.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    buffer.MoveX(0, 5.0f);
    // The update carries out the pending reset first and then records, so the three old points
    // give way to one new one. Local x 5 plus the emitter's offset of 10 puts it at 15. Were the
    // old points kept, the trail would mix local and world positions.
    buffer.Step(module, 0.1f);
    EXPECT_FALSE(module.resetPending);
    ASSERT_EQ(buffer.Count(0), 1u);
    EXPECT_EQ(buffer.Point(0, 0).position.x, 15.0f);
}

TEST_F(ParticleSystemObjectTest, TrailsAreRecordedInTheUpdateAndEmptiedInRibbonMode)
{
    TrailModule& trails = m_System->GetModules().trailModule;
    trails.SetEnabled(true);
    trails.minVertexDistance = 0.0f;
    m_System->GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    // Restarting makes the second of simulation begin from an empty system, and the start speed of
    // 2 makes particles move in each fixed step, which the minimum distance of 0 turns into
    // points.
    m_System->Simulate(1.0f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    ParticleSystemParticles& particles = m_System->GetParticles();
    ASSERT_GT(particles.Count(), 0u);
    ASSERT_TRUE(particles.usesTrails);
    // The oldest particle moved through every step since its birth.
    uint64_t most = 0;
    // The largest count is searched for, so the check does not depend on the order in which
    // particles are stored.
    for (size_t i = 0; i < particles.Count(); ++i)
        most = std::max(most, particles.trails.GetCount(i));
    EXPECT_GT(most, 5u);
    // Points run from oldest to newest, so the newest has index count - 1. This relies on particle
    // 0 having at least one point, since the count is unsigned. The newest point must also lie
    // within the bounds the update computed.
    const Vector3f newest = particles.trails.Point(0, particles.trails.GetCount(0) - 1).position;
    const Vector3f& lo = m_System->GetState().boundsMin;
    const Vector3f& hi = m_System->GetState().boundsMax;
    EXPECT_TRUE(newest.x >= lo.x && newest.y >= lo.y && newest.z >= lo.z);
    EXPECT_TRUE(newest.x <= hi.x && newest.y <= hi.y && newest.z <= hi.z);

    // The mode is set on the live module, not through a read, so no read could have asked for a
    // reset. The next update itself must empty the per-particle trails.
    trails.mode = static_cast<int32_t>(TrailMode::Ribbon);
    // Without the restart flag the same particles carry on, so the zero counts below come from
    // emptying trails and not from starting over.
    m_System->Simulate(0.1f, ParticleSystemSimulateFlags::kFixedStep);
    for (size_t i = 0; i < particles.Count(); ++i)
        EXPECT_EQ(particles.trails.GetCount(i), 0u);
}

TEST_F(ParticleSystemObjectTest, TrailsThatOutliveTheirParticlesKeepThemInPlace)
{
    TrailModule& trails = m_System->GetModules().trailModule;
    trails.SetEnabled(true);
    // With this off, a particle past its lifetime is kept as long as its trail still has points,
    // because the points are stored with the particle.
    trails.dieWithParticles = false;
    trails.minVertexDistance = 0.0f;
    InitialModule& initial = m_System->GetModules().initialModule;
    initial.startLifetime.Reset(MinMaxCurveState::Constant, 0.5f);
    initial.startSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    // Particles live 0.5 s. Those born in the first 0.2 s are past their end when the first call
    // stops at 0.7 s, and the second call then updates them while already dead.
    m_System->Simulate(0.7f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    m_System->Simulate(0.3f, ParticleSystemSimulateFlags::kFixedStep);
    ParticleSystemParticles& particles = m_System->GetParticles();
    size_t outlived = 0;
    size_t stopped = 0;
    for (size_t i = 0; i < particles.Count(); ++i)
    {
        // An age above 100 percent marks a particle that is kept only for its trail, so the living
        // ones are skipped.
        if (particles.age[i] <= 100.0f)
            continue;
        ++outlived;
        EXPECT_GT(particles.trails.GetCount(i), 0u);
        const bool still = particles.velocity[0][i] == 0.0f && particles.velocity[1][i] == 0.0f &&
                           particles.velocity[2][i] == 0.0f;
        // Counted, not required of each one: a particle that passed its end during the very last
        // step may still have its velocity.
        stopped += still ? 1 : 0;
    }
    EXPECT_GT(outlived, 0u);
    // Those past the end before the last step stood still in it.
    EXPECT_GT(stopped, 0u);
}
