// Emission of script-given particles, the custom data copies, the main settings as scripts set them, how
// writes from outside keep the closed-form path off until a restart, and the user particle job.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/ScriptJobs/JobReflectionData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemScriptEmissionTests
{
// These index the 32-bit words of a ParticleExplicitRecord. The vector fields take three
// consecutive words, so position is words 0 to 2, velocity 3 to 5 and start size 21 to 23, and
// kPosition + c picks one component.
constexpr int kPosition = 0;
constexpr int kVelocity = 3;
constexpr int kStartSize = 21;
constexpr int kRemainingLifetime = 26;
constexpr int kStartLifetime = 27;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds the one record these tests share. Position is (1, 2, 3), so each axis can be told apart,
// while velocity is 0.5 and size 2 on every axis. Later expectations use these numbers directly,
// so changing one here breaks checks such as position[1] being 2. Neither lifetime is checked,
// which lets callers pass zero, negative or NaN values.
ParticleExplicitRecord MakeRecord(float remaining, float startLifetime)
{
    ParticleExplicitRecord record;
    for (int c = 0; c < 3; ++c)
    {
        record.SetFloat(kPosition + c, 1.0f + static_cast<float>(c));
        record.SetFloat(kVelocity + c, 0.5f);
        record.SetFloat(kStartSize + c, 2.0f);
    }
    record.SetFloat(kRemainingLifetime, remaining);
    record.SetFloat(kStartLifetime, startLifetime);
    // Stored as a raw word because all 32 bits must be set. Passing the integer through SetFloat
    // would round it to 4294967296 and store a different bit pattern.
    record.words[24] = 0xFFFFFFFFu;
    return record;
}

class ParticleSystemScriptEmissionTest : public ParticleSystemObjectTest
{
protected:
    // Checks every live particle and reports the index of each bad one without stopping. It passes
    // when there are no particles, so a test that cares how many were emitted has to check the
    // count itself.
    void ExpectFiniteAges()
    {
        const ParticleSystemParticles& particles = m_System->GetParticles();
        for (size_t i = 0; i < particles.Count(); ++i)
            EXPECT_TRUE(std::isfinite(particles.age[i])) << i;
    }
};

TEST_F(ParticleSystemScriptEmissionTest, OneParticleEmitsAsItsRecordSaysWithItsLifeHeldToItsStartLifetime)
{
    // The remaining lifetime of 10 is longer than the start lifetime of 4, so it is held to 4. The
    // particle then has its whole life ahead: its age is 0 and its inverse lifetime 1/4 = 0.25.
    m_System->EmitParticleExternal(MakeRecord(10.0f, 4.0f));
    ASSERT_EQ(m_System->GetParticleCount(), 1u);
    const ParticleSystemParticles& particles = m_System->GetParticles();
    EXPECT_EQ(particles.position[2][0], 3.0f);
    EXPECT_EQ(particles.velocity[0][0], 0.5f);
    EXPECT_FLOAT_EQ(particles.invStartLifetime[0], 0.25f);
    EXPECT_EQ(particles.age[0], 0.0f) << "the remaining lifetime was cut to the start lifetime";
    EXPECT_EQ(m_System->GetState().maxExternalSize, 2.0f);
    EXPECT_TRUE(m_System->IsPlaying());
    EXPECT_FALSE(m_System->IsEmitting()) << "it plays as a sub-emitter: nothing of its own";

    // The count stays at the 1 emitted above, so a record with no life left adds nothing. NaN
    // needs its own round because every ordered comparison with it is false, and a plain
    // "remaining <= 0" test would let it through.
    for (float remaining : {0.0f, -1.0f, kNaN})
    {
        m_System->EmitParticleExternal(MakeRecord(remaining, 4.0f));
        EXPECT_EQ(m_System->GetParticleCount(), 1u) << remaining;
    }
    // A start lifetime that is no number is emitted dead, never with an age that is no number.
    m_System->EmitParticleExternal(MakeRecord(1.0f, kNaN));
    ExpectFiniteAges();

    // One record with a rotation axis component and both 3D bits is enough to switch on the usage
    // flags, which belong to the whole particle set and not to a single particle. The particle
    // emitted first, without these, is still alive beside it.
    ParticleExplicitRecord axis = MakeRecord(1.0f, 1.0f);
    axis.SetFloat(12, 1.0f);
    axis.words[31] = 1u | 2u; // size3D, rotation3D
    m_System->EmitParticleExternal(axis);
    EXPECT_TRUE(particles.usesAxisOfRotation);
    EXPECT_TRUE(particles.usesSize3D);
    EXPECT_TRUE(particles.usesRotation3D);
    EXPECT_TRUE(m_System->GetState().keep3DSize);
}

// Runs a table of requests through EmitWithParams. The record's values differ from what the system
// would draw itself, so each result shows which source was used: velocity 0.5 against 9, and
// lifetime 1 against 5.
TEST_F(ParticleSystemScriptEmissionTest, EmitParamsKeepWhatIsSetDrawTheRestAndStopAtTheCap)
{
    struct Case
    {
        std::string name;
        std::vector<int> set; // ParticleEmitParams flags
        int32_t count;
        int32_t maxParticles;
        size_t expected;
    };
    // The expected number is the count raised to at least 0 and then limited by the cap, so 10
    // with a cap of 4 gives 4. The two integer limits matter because the smallest int32 cannot be
    // negated, and adding anything to the largest before limiting it would overflow.
    const std::vector<Case> cases = {
        {"position and velocity set", {ParticleEmitParams::kPositionSet, ParticleEmitParams::kVelocitySet}, 6, 100, 6},
        {"nothing set", {}, 3, 100, 3},
        {"held to the cap", {ParticleEmitParams::kPositionSet}, 10, 4, 4},
        {"negative count", {}, -5, 100, 0},
        {"the smallest count", {}, std::numeric_limits<int32_t>::min(), 100, 0},
        {"a huge count is held to the cap", {}, std::numeric_limits<int32_t>::max(), 7, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing makes each case start from no particles. Otherwise the 6 from the first case
        // would be counted in the second and would use up room under the cap.
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        m_System->GetModules().initialModule.maxNumParticles = c.maxParticles;
        m_System->GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 9.0f);
        ParticleEmitParams params;
        params.particle = MakeRecord(1.0f, 1.0f);
        // Flags not named by the case stay 0, which tells the system to draw that property even
        // though the record holds a value for it.
        for (int flag : c.set)
            params.flags[flag] = 1;
        m_System->EmitWithParams(params, c.count);
        // A failed ASSERT returns from the whole test, so later cases do not run. The per-particle
        // checks below would mean little with the wrong number of particles.
        ASSERT_EQ(m_System->GetParticleCount(), c.expected);
        const ParticleSystemParticles& particles = m_System->GetParticles();
        const bool positionSet = params.flags[ParticleEmitParams::kPositionSet] != 0;
        const bool velocitySet = params.flags[ParticleEmitParams::kVelocitySet] != 0;
        for (size_t i = 0; i < particles.Count(); ++i)
        {
            // The record's y is 2, while a particle without a set position has y 0 here, as no
            // shape places it.
            EXPECT_EQ(particles.position[1][i], positionSet ? 2.0f : 0.0f) << i;
            // Without a set velocity: the emitter's direction times the start speed.
            EXPECT_FLOAT_EQ(particles.velocity[2][i], velocitySet ? 0.5f : 9.0f) << i;
            // No case sets the start lifetime flag, so the record's 1 second must be ignored.
            // Using it would give an inverse of 1 instead of 1/5.
            EXPECT_FLOAT_EQ(particles.invStartLifetime[i], 1.0f / 5.0f) << "the start lifetime is drawn: " << i;
            EXPECT_EQ(particles.age[i], 0.0f) << i;
        }
    }
}

// Emits three batches with the same params object, adding one flag each time. New particles go to
// the end of the arrays, so the batches sit at indices 0 to 7, 8 to 11 and 12 to 15.
TEST_F(ParticleSystemScriptEmissionTest, EmitParamsPlaceByTheShapeUnlessThePositionIsSet)
{
    ShapeModule& shape = m_System->GetModules().shapeModule;
    shape.SetEnabled(true);
    shape.type = ShapeType::Sphere;
    ParticleEmitParams params;
    params.particle = MakeRecord(1.0f, 1.0f);
    m_System->EmitWithParams(params, 8);
    const ParticleSystemParticles& particles = m_System->GetParticles();
    ASSERT_EQ(particles.Count(), 8u);
    // Sums the x distances from particle 0. The sum is 0 only if all eight share one x, which is
    // what a single shape sample reused for the whole batch would give.
    float spread = 0.0f;
    for (size_t i = 1; i < particles.Count(); ++i)
        spread += std::fabs(particles.position[0][i] - particles.position[0][0]);
    EXPECT_GT(spread, 0.0f) << "each particle placed on its own";

    // With the position set, the sphere is ignored although it is still enabled, so every x in
    // this batch is exactly the record's 1.
    params.flags[ParticleEmitParams::kPositionSet] = 1;
    m_System->EmitWithParams(params, 4);
    for (size_t i = 8; i < particles.Count(); ++i)
        EXPECT_EQ(particles.position[0][i], 1.0f) << i;
    // The position flag is still set, so both apply: x becomes 1 plus the shape's offset. The
    // distance is therefore measured from 1 and not from another particle.
    params.flags[ParticleEmitParams::kApplyShapeToPosition] = 1;
    m_System->EmitWithParams(params, 4);
    spread = 0.0f;
    for (size_t i = 12; i < particles.Count(); ++i)
        spread += std::fabs(particles.position[0][i] - 1.0f);
    EXPECT_GT(spread, 0.0f) << "the shape's offsets added to the set position";
}

// Prepares a slot whose former particle left trail points behind, then emits into it. The new
// particle must start with an empty trail, or it would be joined to the places where the dead one
// had been.
TEST_F(ParticleSystemScriptEmissionTest, EmitParamsLightTheirShareAndStartTheirTrailsEmpty)
{
    ParticleSystemModules& modules = m_System->GetModules();
    modules.trailModule.SetEnabled(true);
    ASSERT_TRUE(modules.trailModule.RecordsParticleTrails());
    // Particles that lived and died leave their points in the slots they held.
    modules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 0.3f);
    // The restart makes the first second run wholly with the 0.3 second lifetime, so particles are
    // born, record trail points and die within it.
    m_System->Simulate(1.0f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    // With no new births, one more second outlasts the 0.3 second lifetime and leaves no particle
    // alive.
    m_System->GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
    m_System->Simulate(1.0f, ParticleSystemSimulateFlags::kFixedStep);
    const ParticleSystemParticles& particles = m_System->GetParticles();
    ASSERT_EQ(particles.Count(), 0u);
    // Slot 0 is read although no particle is alive, because trail counts stay in the slot after a
    // death. Without old points here, the empty-trail check further down would pass for the wrong
    // reason.
    ASSERT_GT(particles.trails.GetCount(0), 0u) << "the fixture needs a slot with an old history";

    // Lights are enabled only now, so the share is decided just for the four particles emitted
    // below. Random distribution is off to make the number exact: 4 particles at a ratio of 0.5
    // give 2 lit.
    modules.lightsModule.SetEnabled(true);
    modules.lightsModule.ratio = 0.5f;
    modules.lightsModule.randomDistribution = false;
    ParticleEmitParams params;
    params.particle = MakeRecord(0.3f, 0.3f);
    params.flags[ParticleEmitParams::kPositionSet] = 1;
    m_System->EmitWithParams(params, 4);
    ASSERT_EQ(particles.Count(), 4u);
    ASSERT_TRUE(particles.usesLights);
    int lit = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        lit += particles.lightFlags.Get(i) ? 1 : 0;
        EXPECT_EQ(particles.trails.GetCount(i), 0u) << i;
    }
    EXPECT_EQ(lit, 2) << "every second particle, by the birth share";
}

// Sends broken lifetimes and a NaN size through both script entry points, EmitWithParams and
// EmitParticleExternal. Only the ages and the tracked largest size are checked, not how many
// particles come out.
TEST_F(ParticleSystemScriptEmissionTest, BadRecordsFromScriptNeverGiveAnAgeThatIsNoNumber)
{
    // Covers NaN as the remaining lifetime, as the start lifetime and as both. The last record has
    // a start lifetime of 0, whose plain inverse would be infinite.
    const std::vector<ParticleExplicitRecord> records = {MakeRecord(kNaN, 2.0f), MakeRecord(1.0f, kNaN),
                                                         MakeRecord(kNaN, kNaN), MakeRecord(1.0f, 0.0f)};
    for (const ParticleExplicitRecord& record : records)
    {
        ParticleEmitParams params;
        params.particle = record;
        params.particle.SetFloat(kStartSize, kNaN);
        // Without these two flags the system would draw lifetime and size itself, and the bad
        // values in the record would never be used.
        params.flags[ParticleEmitParams::kStartLifetimeSet] = 1;
        params.flags[ParticleEmitParams::kStartSizeSet] = 1;
        m_System->EmitWithParams(params, 3);
        m_System->EmitParticleExternal(params.particle);
    }
    ExpectFiniteAges();
    EXPECT_TRUE(std::isfinite(m_System->GetState().maxExternalSize));
    // Ages are checked again after a step because a bad inverse lifetime can leave the age at
    // birth finite and spoil it only when time advances.
    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep);
    ExpectFiniteAges();
}

TEST_F(ParticleSystemScriptEmissionTest, WritesFromOutsideKeepTheClosedFormOffUntilARestart)
{
    // Each entry is a different way for a caller to add or replace particles. The second sets no
    // flags at all, which shows that even fully drawn particles count as a write from outside.
    const std::vector<std::pair<std::string, std::function<void(ParticleSystem&)>>> writes = {
        {"one particle", [](ParticleSystem& s) { s.EmitParticleExternal(MakeRecord(1.0f, 1.0f)); }},
        {"emit parameters",
         [](ParticleSystem& s) {
             ParticleEmitParams params;
             s.EmitWithParams(params, 2);
         }},
        {"set particles",
         [](ParticleSystem& s) {
             const ParticleExplicitRecord record = MakeRecord(1.0f, 1.0f);
             s.SetParticles(&record, 1, 0);
         }},
    };
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        m_System->Play();
        // The closed form must be in use before the write. If it were already off, the check after
        // the write would pass without proving anything.
        ASSERT_TRUE(m_System->UsesProceduralPath());
        write(*m_System);
        EXPECT_FALSE(m_System->UsesProceduralPath());
        EXPECT_EQ(m_System->GetEffectiveCullingMode(), ParticleSystemCullingMode::AlwaysSimulate);
        m_System->Simulate(0.1f, ParticleSystemSimulateFlags::kFixedStep);
        EXPECT_FALSE(m_System->UsesProceduralPath()) << "simulating on is no restart";
        // Clearing and then playing is the restart that brings the closed form back. The second
        // stop, after the check, leaves nothing behind for the next entry.
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        m_System->Play();
        EXPECT_TRUE(m_System->UsesProceduralPath());
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    }
}

TEST_F(ParticleSystemScriptEmissionTest, CustomDataGoesToTheFirstParticlesAndReadsZeroWhileOff)
{
    m_System->EmitParticlesExternal(3);
    // The buffer is larger than the 3 live particles, so the returned count must be 3, not 5. It
    // is filled with 7 beforehand so that the zeros read back prove the call wrote them and did
    // not just skip a stream that is off.
    std::vector<ParticleCustomValue> out(5);
    for (ParticleCustomValue& value : out)
        value.v[0] = 7.0f;
    EXPECT_EQ(m_System->GetCustomParticleData(out.data(), out.size(), 1), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(out[i].v[0], 0.0f) << "stream 1 is off: " << i;

    std::vector<ParticleCustomValue> in(2);
    in[0].v[3] = 4.0f;
    in[1].v[1] = -2.0f;
    // Writing to a stream switches it on, and only that one: stream 0 stays off. Two values for
    // three particles is allowed, and they go to the first two.
    m_System->SetCustomParticleData(in.data(), in.size(), 1);
    EXPECT_TRUE(m_System->GetParticles().usesCustomData[1]);
    EXPECT_FALSE(m_System->GetParticles().usesCustomData[0]);
    ASSERT_EQ(m_System->GetCustomParticleData(out.data(), 2, 1), 2u);
    EXPECT_EQ(out[0].v[3], 4.0f);
    EXPECT_EQ(out[1].v[1], -2.0f);
    // Valid streams are 0 and 1. Writing elsewhere must have no effect, and reading gives zeros
    // with the usual count. Had stream 2 been clamped to 1, the read would return the 4 stored
    // there.
    for (int32_t stream : {-1, 2, 1000})
    {
        m_System->SetCustomParticleData(in.data(), in.size(), stream);
        EXPECT_EQ(m_System->GetCustomParticleData(out.data(), 1, stream), 1u);
        EXPECT_EQ(out[0].v[3], 0.0f) << stream;
    }
}

// Each case calls one setter and reads the stored value back. Getters return float so that speeds,
// enum values and counts fit one table; the integers used here are small enough to be exact.
TEST_F(ParticleSystemScriptEmissionTest, MainSettingsSettersHoldTheirValuesInRange)
{
    struct Case
    {
        std::string name;
        std::function<void(ParticleSystem&)> set;
        std::function<float(ParticleSystem&)> get;
        float expected;
    };
    const auto speed = [](ParticleSystem& s) { return s.GetSettings().simulationSpeed; };
    const auto space = [](ParticleSystem& s) { return static_cast<float>(s.GetSettings().moveWithTransform); };
    const auto scaling = [](ParticleSystem& s) { return static_cast<float>(s.GetSettings().scalingMode); };
    const auto cap = [](ParticleSystem& s) { return static_cast<float>(s.GetModules().initialModule.maxNumParticles); };
    const auto delay = [](ParticleSystem& s) { return s.GetSettings().startDelay.GetScalar(); };
    const auto lifetime = [](ParticleSystem& s) { return s.GetModules().initialModule.startLifetime.GetScalar(); };
    // Values past a limit go to the nearest bound, such as speed 1000 to 100 and space 7 to 2. NaN
    // has no nearest bound, so the speed ends at 1 and the lifetime at 5.
    const std::vector<Case> cases = {
        {"speed below 0", [](ParticleSystem& s) { s.SetSimulationSpeed(-1.0f); }, speed, 0.0f},
        {"speed above 100", [](ParticleSystem& s) { s.SetSimulationSpeed(1000.0f); }, speed, 100.0f},
        {"speed no number", [](ParticleSystem& s) { s.SetSimulationSpeed(kNaN); }, speed, 1.0f},
        {"space past custom", [](ParticleSystem& s) { s.SetSimulationSpace(7); }, space, 2.0f},
        {"space below local", [](ParticleSystem& s) { s.SetSimulationSpace(-3); }, space, 0.0f},
        {"scaling past shape", [](ParticleSystem& s) { s.SetScalingMode(9); }, scaling, 2.0f},
        {"negative cap", [](ParticleSystem& s) { s.SetMaxParticles(-5); }, cap, 0.0f},
        {"negative delay", [](ParticleSystem& s) { s.SetStartDelayMultiplier(-2.0f); }, delay, 0.0f},
        {"delay", [](ParticleSystem& s) { s.SetStartDelayMultiplier(1.5f); }, delay, 1.5f},
        {"lifetime multiplier",
         [](ParticleSystem& s) { s.SetCurveMultiplier(s.GetModules().initialModule.startLifetime, 3.0f); }, lifetime,
         3.0f},
        {"lifetime multiplier no number",
         [](ParticleSystem& s) { s.SetCurveMultiplier(s.GetModules().initialModule.startLifetime, kNaN); }, lifetime,
         5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(*m_System);
        EXPECT_EQ(c.get(*m_System), c.expected);
        // Gives the next case a new system. The order matters because gtest has already called
        // SetUp and will call TearDown after the test, so the pairs stay matched. The lambdas take
        // the system as an argument and so never hold one from an earlier case.
        TearDown();
        SetUp();
    }
    // The delay's lower scalar is held at 0 too, and the delay drawn again.
    MinMaxCurve& startDelay = m_System->EditSettings().startDelay;
    startDelay.Reset(MinMaxCurveState::TwoConstants, 1.0f);
    // Written straight to the curve, so the negative value stays until the multiplier setter runs.
    // That call must raise it to 0 and redraw, which puts the remaining delay between 0 and the
    // new upper value of 2.
    startDelay.SetMinScalar(-4.0f);
    m_System->SetStartDelayMultiplier(2.0f);
    EXPECT_EQ(startDelay.GetMinScalar(), 0.0f);
    EXPECT_GE(m_System->GetState().delayRemaining, 0.0f);
    EXPECT_LE(m_System->GetState().delayRemaining, 2.0f);
}

// The hierarchy is m_Object, Child, Holder, Grandchild, where Holder has no particle system.
// Outside is never parented to them and shows where the effect ends.
TEST_F(ParticleSystemScriptEmissionTest, PlayOnAwakeGoesToTheWholeEffectFromItsTopmostSystem)
{
    // The component name lists end with a null pointer, which marks their length for the creating
    // function.
    const char* const withSystem[] = {"Transform", "ParticleSystem", nullptr};
    const char* const plain[] = {"Transform", nullptr};
    GameObject& child = CreateActiveGameObjectWithComponents("Child", withSystem);
    GameObject& holder = CreateActiveGameObjectWithComponents("Holder", plain);
    GameObject& grandchild = CreateActiveGameObjectWithComponents("Grandchild", withSystem);
    GameObject& outside = CreateActiveGameObjectWithComponents("Outside", withSystem);
    const auto mode = Transform::SetParentMode::WorldPositionStays;
    child.QueryTransform()->SetParent(m_Object->QueryTransform(), mode);
    holder.QueryTransform()->SetParent(child.QueryTransform(), mode);
    grandchild.QueryTransform()->SetParent(holder.QueryTransform(), mode);
    ParticleSystem* systems[] = {m_System, child.QueryComponent<ParticleSystem>(),
                                 grandchild.QueryComponent<ParticleSystem>()};
    // Both values are tried so that at least one round has to change every system, whatever it
    // started with.
    for (bool value : {false, true})
    {
        // Set on the middle system, it reaches up to the effect's root and down past a transform without one.
        child.QueryComponent<ParticleSystem>()->SetPlayOnAwakeTree(value);
        for (ParticleSystem* system : systems)
            EXPECT_EQ(system->GetSettings().playOnAwake, value);
    }
    // Outside gets the opposite of the value sent through the tree, so a call that reached too far
    // would be noticed.
    outside.QueryComponent<ParticleSystem>()->EditSettings().playOnAwake = true;
    m_System->SetPlayOnAwakeTree(false);
    EXPECT_TRUE(outside.QueryComponent<ParticleSystem>()->GetSettings().playOnAwake);
    // Outside is not under m_Object, so removing that hierarchy would not take it along, and the
    // test destroys it itself.
    DestroyObjectHighLevel(&outside);
}

TEST_F(ParticleSystemScriptEmissionTest, TheGeometryCutsTheSheetsTilesAndWithoutASheetOne)
{
    // Starting from 0 shows that the call writes 1 by 1 when no sheet is in use, and does not
    // leave the outputs alone.
    int32_t x = 0;
    int32_t y = 0;
    m_System->GetUVTiles(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    UVModule& sheet = m_System->GetModules().uVModule;
    // The tile counts are set while the module is still disabled, so the next call shows that
    // enabling, not the stored numbers, decides whether they are used.
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    m_System->GetUVTiles(x, y);
    EXPECT_EQ(x, 1) << "a disabled sheet";
    sheet.SetEnabled(true);
    m_System->GetUVTiles(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
}
} // namespace ParticleSystemScriptEmissionTests

namespace ParticleSystemScriptJobTests
{
// The user job's struct: what the test's compiled job writes into.
struct MarkingJob
{
    float offset = 0.0f;
    int32_t runs = 0;
    int32_t lastCount = 0;
};

// A compiled execute function: moves every particle along x by the struct's offset.
extern "C" void MoveAlongX(void* job, void* additionalData, void*, void*, int32_t)
{
    // Nothing checks these casts. The struct handed to SetScriptJob must really be a MarkingJob,
    // and the additional data a ParticleScriptJobArrays.
    MarkingJob& marking = *static_cast<MarkingJob*>(job);
    const ParticleScriptJobArrays& arrays = *static_cast<const ParticleScriptJobArrays*>(additionalData);
    ++marking.runs;
    marking.lastCount = arrays.count;
    for (int32_t i = 0; i < arrays.count; ++i)
        arrays.position[0][i] += marking.offset;
    // Arrays for features that are off arrive as null pointers, so a job must not index them
    // blindly. Without 3D rotation only the z array exists, and custom data is null while its
    // stream is off.
    EXPECT_EQ(arrays.rotation[0], nullptr) << "no x rotation without 3D rotation";
    EXPECT_NE(arrays.rotation[2], nullptr);
    EXPECT_EQ(arrays.customData[0][0], nullptr);
}

class ParticleSystemScriptJobTest : public ParticleSystemObjectTest
{
protected:
    // The base SetUp must run first because it prepares the system under test. The record then
    // gets what a hand-over needs: the size of the job struct and the function to call, stored as
    // an untyped pointer.
    void SetUp() override
    {
        ParticleSystemObjectTest::SetUp();
        m_Record.structSize = sizeof(MarkingJob);
        m_Record.executeMethods[0].compiledFunction.store(reinterpret_cast<void*>(&MoveAlongX));
    }
    // A member and not a local, because the job data carries its address and it has to stay valid
    // while the system may still run the job.
    JobReflectionData m_Record;
};

// Follows one job from attaching to clearing. The offset of 100 is far larger than the particles'
// own movement in these short steps, so a threshold of 50 separates a step with the job from one
// without it.
TEST_F(ParticleSystemScriptJobTest, TheAttachedJobRunsOnTheSystemsCopyAfterEachUpdateUntilCleared)
{
    MarkingJob job;
    job.offset = 100.0f;
    m_System->Play();
    ASSERT_TRUE(m_System->UsesProceduralPath());
    m_System->SetScriptJob(ParticleScriptJobData{&job, &m_Record, static_cast<int32_t>(sizeof(job))});
    job.offset = -1.0f; // the system runs its own copy
    EXPECT_FALSE(m_System->UsesProceduralPath()) << "a user job needs every step";
    EXPECT_EQ(m_System->GetEffectiveCullingMode(), ParticleSystemCullingMode::AlwaysSimulate);

    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep);
    const ParticleSystemParticles& particles = m_System->GetParticles();
    // The loop below would pass with no particles, and particle 0 is read again after the job is
    // cleared.
    ASSERT_GT(particles.Count(), 0u);
    for (size_t i = 0; i < particles.Count(); ++i)
        EXPECT_GT(particles.position[0][i], 50.0f) << i;
    EXPECT_EQ(job.runs, 0) << "the script side's struct is not the one that runs";

    m_System->ClearScriptJob();
    EXPECT_FALSE(m_System->HasScriptJob());
    // Another run of the job would add 100 and pass the limit of before + 50, while ordinary
    // movement in 0.1 seconds stays below it.
    const float before = particles.position[0][0];
    m_System->Simulate(0.1f, ParticleSystemSimulateFlags::kFixedStep);
    EXPECT_LT(particles.position[0][0], before + 50.0f) << "a cleared job runs no more";
    // Clearing the job is enough to bring the closed form back, with no restart, unlike after
    // particles are written from outside.
    EXPECT_TRUE(m_System->UsesProceduralPath());

    // A hand-over without struct or record attaches nothing.
    m_System->SetScriptJob(ParticleScriptJobData{nullptr, &m_Record, 4});
    EXPECT_FALSE(m_System->HasScriptJob());
    m_System->SetScriptJob(ParticleScriptJobData{&job, nullptr, 4});
    EXPECT_FALSE(m_System->HasScriptJob());
}
} // namespace ParticleSystemScriptJobTests
