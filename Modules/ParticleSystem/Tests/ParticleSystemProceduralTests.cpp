/*
 * Checks when a particle system may be rebuilt from a closed form instead of being stepped, and
 * that the rebuild gives the same result. Emissions are kept as pending records with a time, an
 * elapsed part, a count and a spacing; a rebuild turns them into particles and uses them up. The
 * first two tests cover what refuses the form and what does not, the next one the records, and the
 * last two compare a rebuild with stepping and with formulas. They start from MakeSupported,
 * except the record test, which writes the state directly.
 */
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemProceduralTests
{
using ParticleCurveTestSupport::Key;

// Five keys have no polynomial form.
void MakeWavy(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    const Keyframe keys[] = {Key(0.0f, 0.0f), Key(0.2f, 1.0f), Key(0.4f, -1.0f), Key(0.7f, 2.0f), Key(1.0f, 0.5f)};
    curve.EditMaxCurve().Assign(keys, std::size(keys));
    // The rebuild reads the keys as they stand, so it has to follow Assign, and its result is
    // stored as the curve's flag.
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
}

class ParticleSystemProceduralTest : public ParticleSystemObjectTest
{
protected:
    // A cone drawing afresh, and rotation, velocity and force curves that integrate.
    void MakeSupported()
    {
        ParticleSystemModules& modules = m_System->GetModules();
        modules.shapeModule.SetEnabled(true);
        modules.shapeModule.type = ShapeType::Cone;
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 1.0f);
        modules.rotationModule.SetEnabled(true);
        modules.rotationModule.separateAxes = true;
        // Two constants are allowed for rotation, while the same mode for gravity refuses the
        // closed form in the test below.
        modules.rotationModule.x.Reset(MinMaxCurveState::TwoConstants, 2.0f);
        modules.velocityModule.SetEnabled(true);
        modules.velocityModule.x.Reset(MinMaxCurveState::Curve, 2.0f); // the 0-to-1 ramp has a polynomial form
        modules.velocityModule.y.Reset(MinMaxCurveState::Curve, 0.0f); // the three axes share a mode
        modules.velocityModule.z.Reset(MinMaxCurveState::Curve, 0.0f);
        modules.forceModule.SetEnabled(true);
        modules.forceModule.y.Reset(MinMaxCurveState::Constant, -3.0f);
    }

    const std::vector<ParticlePendingEmission> Records() const
    {
        std::vector<ParticlePendingEmission> records;
        const ParticleSystemState& state = m_System->GetState();
        for (size_t i = 0; i < state.PendingEmissionCount(); ++i)
            records.push_back(state.GetPendingEmission(i));
        return records;
    }
};

TEST_F(ParticleSystemProceduralTest, EachConditionRefusesTheClosedFormWhenBroken)
{
    MakeSupported();
    // Without this check a setup that was never supported would pass each case below.
    ASSERT_TRUE(m_System->IsProceduralSupported());
    struct Case
    {
        std::string name;
        std::function<void(ParticleSystem&)> breakIt;
    };
    // Each entry starts from a supported system and breaks one condition, so a refusal can be
    // traced to it. Some need two writes: an edge or a donut has to be chosen along with the mode
    // of its parameter.
    const std::vector<Case> cases = {
        {"world space",
         [](ParticleSystem& s) {
             s.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
         }},
        {"stop action",
         [](ParticleSystem& s) {
             s.EditSettings().stopAction = static_cast<int32_t>(ParticleSystemStopAction::Callback);
         }},
        {"emission over distance",
         [](ParticleSystem& s) { s.GetEmission().rateOverDistance.Reset(MinMaxCurveState::Constant, 1.0f); }},
        {"collision", [](ParticleSystem& s) { s.GetModules().collisionModule.SetEnabled(true); }},
        {"limit velocity", [](ParticleSystem& s) { s.GetModules().clampVelocityModule.SetEnabled(true); }},
        {"trails", [](ParticleSystem& s) { s.GetModules().trailModule.SetEnabled(true); }},
        {"noise", [](ParticleSystem& s) { s.GetModules().noiseModule.SetEnabled(true); }},
        {"infinite lifetime",
         [](ParticleSystem& s) {
             s.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::Constant,
                                                              std::numeric_limits<float>::infinity());
         }},
        {"gravity between two constants",
         [](ParticleSystem& s) {
             s.GetModules().initialModule.gravityModifier.Reset(MinMaxCurveState::TwoConstants, 1.0f);
         }},
        {"cone arc looping",
         [](ParticleSystem& s) { s.GetModules().shapeModule.arc.mode = MultiModeParameterMode::Loop; }},
        {"edge radius ping-pong",
         [](ParticleSystem& s) {
             s.GetModules().shapeModule.type = ShapeType::Edge;
             s.GetModules().shapeModule.radius.mode = MultiModeParameterMode::PingPong;
         }},
        {"donut arc spread",
         [](ParticleSystem& s) {
             s.GetModules().shapeModule.type = ShapeType::Donut;
             s.GetModules().shapeModule.arc.mode = MultiModeParameterMode::EvenSpread;
         }},
        {"rotation x without polynomial", [](ParticleSystem& s) { MakeWavy(s.GetModules().rotationModule.x); }},
        {"velocity z without polynomial", [](ParticleSystem& s) { MakeWavy(s.GetModules().velocityModule.z); }},
        {"force x without polynomial", [](ParticleSystem& s) { MakeWavy(s.GetModules().forceModule.x); }},
        {"force drawn every frame", [](ParticleSystem& s) { s.GetModules().forceModule.randomizePerFrame = true; }},
        {"orbit", [](ParticleSystem& s) { s.GetModules().velocityModule.orbitalY.Reset(MinMaxCurveState::Constant, 1.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.breakIt(*m_System);
        EXPECT_FALSE(m_System->IsProceduralSupported());
        // The fixture is rebuilt by hand so that one case's change does not carry into the next,
        // where it would cause the refusal by itself. The order matters: SetUp overwrites
        // m_Object, so the old object has to be destroyed first. The last one built is left for
        // the framework's own TearDown.
        TearDown();
        SetUp();
        MakeSupported();
    }
}

TEST_F(ParticleSystemProceduralTest, OptionsOnUnusedShapesOrDisabledModulesDoNotRefuse)
{
    MakeSupported();
    ParticleSystemModules& modules = m_System->GetModules();
    modules.shapeModule.type = ShapeType::Box;
    modules.shapeModule.arc.mode = MultiModeParameterMode::Loop; // a box has no arc
    modules.rotationModule.separateAxes = false;
    MakeWavy(modules.rotationModule.y); // read only with separate axes
    modules.forceModule.SetEnabled(false);
    modules.forceModule.randomizePerFrame = true;
    EXPECT_TRUE(m_System->IsProceduralSupported());
    modules.shapeModule.SetEnabled(false);
    // The arc still loops from above and a cone would refuse it, so here the form holds just
    // because the shape module is off.
    modules.shapeModule.type = ShapeType::Cone;
    EXPECT_TRUE(m_System->IsProceduralSupported());
    // Ribbons join the particles where they are: no path to keep.
    modules.trailModule.SetEnabled(true);
    modules.trailModule.mode = static_cast<int32_t>(TrailMode::Ribbon);
    EXPECT_TRUE(m_System->IsProceduralSupported());
}

TEST_F(ParticleSystemProceduralTest, EmissionRecordsSplitBurstAndRateAndNeverHoldMoreThanFit)
{
    struct Case
    {
        std::string name;
        int32_t maxParticles;
        int32_t ringBufferMode;
        uint32_t held; // particles of an earlier record
        uint32_t rate;
        uint32_t total;
        std::vector<std::pair<int32_t, int32_t>> records; // count and first index of the new ones
    };
    // The total includes the rate, so the burst is total minus rate and takes the free room first.
    // With 95 held under a cap of 100, 5 fit: the burst of 4 goes in whole and the rate is cut
    // from 3 to 1. With 98 held, 2 of the burst fit and the rate gets no record. A burst record
    // has first index 0, a rate record has its own count there.
    const std::vector<Case> cases = {
        {"nothing emitted", 100, 0, 0, 0, 0, {}},
        {"rate only", 100, 0, 0, 5, 5, {{5, 5}}},
        {"burst only", 100, 0, 0, 0, 4, {{4, 0}}},
        {"burst and rate", 100, 0, 0, 3, 7, {{4, 0}, {3, 3}}},
        {"cap drops part of the rate", 100, 0, 95, 3, 7, {{4, 0}, {1, 1}}},
        {"cap drops the rate and part of the burst", 100, 0, 98, 3, 7, {{2, 0}}},
        {"full", 100, 0, 100, 3, 7, {}},
        {"over full from an older cap", 50, 0, 100, 3, 7, {}},
        {"a ring has no cap", 10, 2, 10, 3, 7, {{4, 0}, {3, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemState& state = m_System->GetState();
        // The cases share one system, so records of the previous case would take up room in this
        // one.
        state.pendingEmissions.clear();
        m_System->GetModules().initialModule.maxNumParticles = c.maxParticles;
        m_System->EditSettings().ringBufferMode = c.ringBufferMode;
        if (c.held > 0)
        {
            ParticlePendingEmission earlier;
            earlier.count = static_cast<int32_t>(c.held);
            state.AppendPendingEmission(earlier);
        }
        // The carry has to come out of each record bit for bit, and the spacing as the inverse
        // amount times the step: 0.5 x 0.2 = 0.1.
        state.emissionState.carry = 0.25f;
        state.emissionState.inverseAmount = 0.5f;
        m_System->RecordPendingEmission(c.rate, c.total, 1.5f, 0.2f);
        std::vector<ParticlePendingEmission> records = Records();
        if (c.held > 0)
            records.erase(records.begin());
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].count, c.records[i].first);
            EXPECT_EQ(records[i].first, c.records[i].second);
            EXPECT_EQ(records[i].time, 1.5f);
            // The burst record alone carries the step of 0.2 as elapsed time; a rate record has 0
            // there, even when it is the first.
            EXPECT_EQ(records[i].elapsed, i == 0 && c.records[i].second == 0 ? 0.2f : 0.0f);
            EXPECT_EQ(records[i].carry, std::bit_cast<uint32_t>(0.25f));
            EXPECT_FLOAT_EQ(records[i].spacing, 0.1f);
            EXPECT_EQ(records[i].reserved[0], 0u);
        }
    }
}

// A plain function has no place for state, so the flags gather here. They are OR-ed because one
// Simulate call may run many updates, and each run must reset them first.
int32_t s_ObservedFlags = 0;
void ObserveFlags(const ParticleSystemUpdateData& data)
{
    s_ObservedFlags |= data.flags;
}

TEST_F(ParticleSystemProceduralTest, PrewarmOfASupportedLoopRebuildsAsManyParticlesAsStepping)
{
    MakeSupported();
    m_System->EditSettings().prewarm = true;
    ParticleSystem::SetUpdateObserver(&ObserveFlags);
    const auto prewarm = [&](bool stepped) {
        // An enabled sub-emitter module without entries changes no particle, but needs the steps.
        m_System->GetModules().subModule.SetEnabled(stepped);
        s_ObservedFlags = 0;
        // The restart flag begins the simulation anew, so the second run does not build on the
        // particles of the first.
        m_System->Simulate(10.0f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
        // Confirms that the two runs took different paths; otherwise the counts would agree
        // without proving anything.
        EXPECT_EQ((s_ObservedFlags & ParticleSystemUpdateFlags::kProcedural) != 0, !stepped);
        return m_System->GetParticleCount();
    };
    const size_t stepped = prewarm(true);
    const size_t rebuilt = prewarm(false);
    // Removed before the first ASSERT, which returns on failure and would leave the observer set
    // for later tests.
    ParticleSystem::SetUpdateObserver(nullptr);
    ASSERT_GT(stepped, 40u); // 10 a second living 5 s
    EXPECT_LE(std::max(stepped, rebuilt) - std::min(stepped, rebuilt), 1u);
    const ParticleSystemParticles& particles = m_System->GetParticles();
    for (size_t i = 0; i < particles.Count(); ++i)
    {
        EXPECT_GE(particles.age[i], 0.0f);
        EXPECT_LE(particles.age[i], 100.0f);
    }
    EXPECT_EQ(m_System->GetState().PendingEmissionCount(), 0u);
}

// Each particle's place and velocity are its own start values moved over its age by gravity, the velocity
// module's ramp and the constant force, recomputed here from a rebuild with all of them off.
TEST_F(ParticleSystemProceduralTest, RebuiltParticlesFollowTheClosedFormOfTheirStartValuesAndAges)
{
    MakeSupported();
    ParticleSystemModules& modules = m_System->GetModules();
    modules.shapeModule.radius.value = 0.5f;
    m_System->Play(false);
    // Kept once and put back before each rebuild, together with the fixed emission seed. Both
    // rebuilds then draw the same start values, and particle i of one can be compared with
    // particle i of the other.
    const RandLanes shapeRandom = modules.shapeModule.GetRandom();
    const auto rebuild = [&](bool moved) {
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, moved ? 1.0f : 0.0f);
        modules.rotationModule.SetEnabled(moved);
        modules.velocityModule.SetEnabled(moved);
        modules.forceModule.SetEnabled(moved);
        modules.initialModule.SeedEmissionRandom(77);
        modules.shapeModule.EditRandom() = shapeRandom;
        ParticleSystemState& state = m_System->GetState();
        state.pendingEmissions.clear();
        for (int r = 0; r < 6; ++r)
        {
            ParticlePendingEmission record;
            record.time = 0.4f * static_cast<float>(r);
            record.elapsed = 0.9f * static_cast<float>(r);
            record.carry = std::bit_cast<uint32_t>(0.25f);
            record.spacing = 0.05f;
            record.count = 7;
            record.first = r == 0 ? 0 : 7; // the first is a burst
            state.AppendPendingEmission(record);
        }
        ParticleSystemUpdateData data(m_System, &m_System->GetSettings(), &state, 0.0f,
                                      ParticleSystemUpdateFlags::kProcedural);
        ParticleSystem::RegenerateProcedural(data, m_System->GetParticles());
        EXPECT_EQ(state.PendingEmissionCount(), 0u);
        const ParticleSystemParticles& p = m_System->GetParticles();
        // Slots 0 to 2 hold the position, 3 to 5 the velocity, 6 the animated velocity in x, 7 the
        // age and 8 the inverse start lifetime; the checks below go by these numbers.
        std::vector<std::array<float, 10>> values;
        for (size_t i = 0; i < p.Count(); ++i)
            values.push_back({p.position[0][i], p.position[1][i], p.position[2][i], p.velocity[0][i],
                              p.velocity[1][i], p.velocity[2][i], p.animatedVelocity[0][i], p.age[i],
                              p.invStartLifetime[i], 0.0f});
        return values;
    };
    const std::vector<std::array<float, 10>> start = rebuild(false);
    const std::vector<std::array<float, 10>> moved = rebuild(true);
    ASSERT_EQ(start.size(), moved.size());
    // Records 0 to 5 lie up to 4.5 s behind: the 5 s particles of the oldest still partly live.
    ASSERT_GT(start.size(), 30u);
    // The moved rebuild ran last, so the gravity modifier stands at 1 here; the other way round it
    // would be 0.
    const Vector3f g = modules.initialModule.GetGravity();
    const Vector3f force(0.0f, -3.0f, 0.0f);
    for (size_t i = 0; i < start.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::array<float, 10>& s = start[i];
        const std::array<float, 10>& m = moved[i];
        EXPECT_EQ(m[7], s[7]);
        ASSERT_GE(s[7], 0.0f);
        ASSERT_LE(s[7], 100.0f);
        const float lifetime = 1.0f / s[8];
        // Age is stored in percent of the lifetime: 50 with a lifetime of 5 s gives t = 2.5 s. The
        // ramp then adds 2.5 x 2.5 / 5 = 1.25 in x, and the animated velocity is 2 x 2.5 / 5 = 1.
        const float t = s[7] * 0.01f * lifetime;
        // The velocity module's x is 2 x the 0-to-1 ramp over the life: animated 2 t / L, travelled t^2 / L.
        const float ramp[3] = {t * t / lifetime, 0.0f, 0.0f};
        // The unmoved rebuild still carries its start velocity over the age: back by it, the particle sits on
        // the cone's base circle.
        const Vector3f birth(s[0] - s[3] * t, s[1] - s[4] * t, s[2] - s[5] * t);
        EXPECT_NEAR(birth.z, 0.0f, 1e-4f);
        EXPECT_LE(std::hypot(birth.x, birth.y), 0.5f + 1e-4f);
        for (int c = 0; c < 3; ++c)
        {
            const float a = g[c] + force[c];
            EXPECT_NEAR(m[c], birth[c] + s[3 + c] * t + 0.5f * a * t * t + ramp[c], 1e-4f) << "position " << c;
            // The velocity takes on gravity and force but not the ramp: that part is kept in the
            // animated velocity, checked after the loop, and adding it here would count it twice.
            EXPECT_NEAR(m[3 + c], s[3 + c] + a * t, 1e-4f) << "velocity " << c;
        }
        EXPECT_NEAR(m[6], 2.0f * t / lifetime, 1e-4f);
    }
}
} // namespace ParticleSystemProceduralTests
