// The operations script code reaches: the traversals with children and sub-emitters, emission of a
// count, the record copies and their conversions, bad input, and the sub-emitter trigger's warnings.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemScriptOperationsTests
{
// Word positions inside a ParticleExplicitRecord, as SetFloat and GetFloat take them. The
// lifetimes are stored as floats, so the test can write infinity and NaN straight into the slot.
constexpr int kRemainingLifetime = 26;
constexpr int kStartLifetime = 27;
constexpr int kStartSize = 21;

// The sink lambda captures nothing and so reaches its target through static storage. Captures
// share this list, and constructing one empties it, so two alive at once would mix their messages.
std::vector<std::string> s_Warnings;

// The messages logged while it lives.
struct WarningCapture
{
    // The old sink is fetched before the body installs the new one; fetched afterwards, the
    // destructor would restore the capturing lambda and later tests would go on logging into this
    // list.
    WarningCapture() : previous(GetLogSink())
    {
        s_Warnings.clear();
        // The text is copied into a string, so it can be compared after the entry is gone. Entries
        // are not filtered by severity, so an unrelated message would also fail an exact
        // comparison of the list.
        SetLogSink([](const LogEntry& entry) { s_Warnings.emplace_back(entry.message); });
    }
    ~WarningCapture() { SetLogSink(previous); }
    LogSinkFunction previous;
};

class ParticleSystemScriptOperationsTest : public ParticleSystemObjectTest
{
protected:
    // A child system below the effect, optionally the effect's birth sub-emitter.
    ParticleSystem& AddChild(bool subEmitter)
    {
        // The list of component names ends with nullptr.
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        GameObject& child = CreateActiveGameObjectWithComponents("Child", components);
        child.QueryTransform()->SetParent(m_Object->QueryTransform(), Transform::SetParentMode::WorldPositionStays);
        ParticleSystem& system = *child.QueryComponent<ParticleSystem>();
        // No delay, no prewarm and a steady 10 particles per second make the child predictable:
        // one simulated second moves its time by exactly one second and leaves particles alive to
        // count.
        system.EditSettings().startDelay.Reset(MinMaxCurveState::Constant, 0.0f);
        system.EditSettings().prewarm = false;
        system.GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 10.0f);
        system.GetModules().shapeModule.SetEnabled(false);
        // Brings the child to a known start, stopped and empty, whatever creating an active object
        // did to it.
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        if (subEmitter)
        {
            // Being a transform child does not make a system a sub-emitter; that takes this entry
            // in the parent's module. The rest of the entry keeps its defaults.
            SubModule& sub = m_System->GetModules().subModule;
            sub.SetEnabled(true);
            SubEmitterData entry;
            entry.emitter = PPtr<ParticleSystem>(&system);
            sub.subEmitters.push_back(entry);
        }
        return system;
    }

    std::vector<ParticleExplicitRecord> Records(int32_t size, int32_t offset, size_t arrayLength)
    {
        std::vector<ParticleExplicitRecord> records(arrayLength);
        // The array's length goes in as the capacity and the number copied comes back, so the
        // final size of the vector is the count under test. With 10 live particles, size -1,
        // offset 7 and room for 8, it shrinks from 8 to 3.
        records.resize(m_System->GetParticles(records.data(), records.size(), size, offset));
        return records;
    }
};

TEST_F(ParticleSystemScriptOperationsTest, TraversalsTreatSubEmittersAsTheirParentsDo)
{
    ParticleSystem& sub = AddChild(true);
    ParticleSystem& plain = AddChild(false);
    m_System->PlayTree(true);
    EXPECT_TRUE(m_System->IsPlaying());
    EXPECT_TRUE(plain.IsPlaying());
    EXPECT_FALSE(sub.IsPlaying()) << "a sub-emitter starts with its parent's emission, not with Play";

    // The sub-emitter is not playing, so it gets its three particles by hand. They are what tells
    // the two stop behaviours apart below.
    sub.EmitParticlesExternal(3);
    ASSERT_EQ(sub.GetParticleCount(), 3u);
    m_System->StopTree(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_EQ(sub.GetParticleCount(), 3u) << "StopEmitting leaves sub-emitters alone";
    EXPECT_FALSE(m_System->IsEmitting());
    EXPECT_TRUE(m_System->IsAliveTree(true)) << "the sub-emitter's particles keep the tree alive";
    m_System->StopTree(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(sub.GetParticleCount(), 0u) << "StopEmittingAndClear clears them too";
    EXPECT_FALSE(m_System->IsAliveTree(true));

    // Runs the whole tree from the start for one second. The plain child follows the parent's
    // clock while the sub-emitter stays at 0, and the parent ends up paused.
    m_System->SimulateTree(1.0f, true, true, true);
    EXPECT_EQ(sub.GetState().time, 0.0f) << "a restart runs the sub-emitters over no time";
    EXPECT_NEAR(m_System->GetState().time, 1.0f, 1e-4f);
    EXPECT_NEAR(plain.GetState().time, 1.0f, 1e-4f);
    EXPECT_TRUE(m_System->IsPaused());

    // The plain child still holds what it emitted in the simulated second, so a clear that wrongly
    // went down to children would show here.
    m_System->ClearTree(false);
    EXPECT_EQ(m_System->GetParticleCount(), 0u);
    EXPECT_GT(plain.GetParticleCount(), 0u) << "without children only the system itself";
    m_System->PauseTree(true);
    EXPECT_TRUE(plain.IsPaused());
}

TEST_F(ParticleSystemScriptOperationsTest, EmitOnAStoppedSystemPlaysItWithoutEmittingOnItsOwn)
{
    ASSERT_TRUE(m_System->IsStopped());
    // With the shape module off, the HoldsSources check below would prove little, so it is
    // switched on before emitting.
    m_System->GetModules().shapeModule.SetEnabled(true);
    m_System->EmitParticlesExternal(5);
    EXPECT_EQ(m_System->GetParticleCount(), 5u);
    EXPECT_FALSE(m_System->GetModules().shapeModule.HoldsSources()) << "the emission ends the shape pass it began";
    EXPECT_TRUE(m_System->IsPlaying());
    EXPECT_FALSE(m_System->IsEmitting());
    // The system plays but does not emit, so the count can change only through deaths. The five
    // outlive the first second and are gone after six.
    m_System->Simulate(1.0f, ParticleSystemSimulateFlags::kFixedStep);
    EXPECT_EQ(m_System->GetParticleCount(), 5u) << "no emission of its own";
    m_System->Simulate(5.0f, ParticleSystemSimulateFlags::kFixedStep);
    EXPECT_EQ(m_System->GetParticleCount(), 0u) << "they age and die";
    // Zero and negative counts are no-ops. The lowest int32 is included because it has no positive
    // counterpart: negating it overflows.
    for (int32_t count : {0, -3, std::numeric_limits<int32_t>::min()})
    {
        m_System->EmitParticlesExternal(count);
        EXPECT_EQ(m_System->GetParticleCount(), 0u) << count;
    }
}

TEST_F(ParticleSystemScriptOperationsTest, GetAndSetParticlesFollowSizeOffsetAndCount)
{
    m_System->EmitParticlesExternal(10);
    struct Case
    {
        std::string name;
        int32_t size;
        int32_t offset;
        size_t arrayLength;
        size_t copied;
    };
    // The number copied is the smallest of the size, the array's length and the particles from the
    // offset on. Size -1 stands for the array's length, a negative offset counts as 0, and an
    // offset at or past the count leaves nothing. For the second case that is min(8, 10 - 7) = 3.
    const std::vector<Case> cases = {
        {"size -1 takes the array's length", -1, 2, 4, 4},
        {"size -1 stops at the count", -1, 7, 8, 3},
        {"size past the array", 9, 0, 5, 5},
        {"offset at the count", 3, 10, 5, 0},
        {"offset past the count", 3, 50, 5, 0},
        {"negative offset reads from 0", 3, -4, 5, 3},
    };
    std::vector<ParticleExplicitRecord> all = Records(-1, 0, 10);
    ASSERT_EQ(all.size(), 10u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<ParticleExplicitRecord> records = Records(c.size, c.offset, c.arrayLength);
        ASSERT_EQ(records.size(), c.copied);
        // Word 25 identifies the particle, and the expected index uses the clamped offset, so
        // offset -4 must give particles 0, 1 and 2.
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].words[25], all[std::max(c.offset, 0) + i].words[25]) << i;
    }
    // Setting 4 from 0 drops the 6 beyond.
    m_System->SetParticles(all.data(), 4, 0);
    EXPECT_EQ(m_System->GetParticleCount(), 4u);
    EXPECT_TRUE(m_System->GetState().externallyModified);
    const std::vector<ParticleExplicitRecord> back = Records(-1, 0, 10);
    ASSERT_EQ(back.size(), 4u);
    // Compares selected words bit for bit. The lifetimes are left out, since they pass through an
    // age and its inverse and may come back rounded; the next test covers them.
    for (size_t i = 0; i < 4; ++i)
        for (int w : {0, 1, 2, 3, 24, 25})
            EXPECT_EQ(back[i].words[w], all[i].words[w]) << i << " word " << w;
    // The rotation axis arrays are made on demand and must match the live count at that moment,
    // here 4 and not the 10 first emitted.
    m_System->EnsureAxisOfRotation();
    EXPECT_TRUE(m_System->GetParticles().usesAxisOfRotation);
    EXPECT_EQ(m_System->GetParticles().axisOfRotation[2].size(), 4u);
}

TEST_F(ParticleSystemScriptOperationsTest, RecordsConvertLifetimesBothWays)
{
    m_System->EmitParticlesExternal(1);
    ParticleExplicitRecord record = Records(1, 0, 1).at(0);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::string name;
        float start;
        float remaining;
        float age;           // of the particle written
        float invLifetime;   // of the particle written
        size_t countAfter;   // live after the copy
    };
    // Age is a percentage of the start lifetime: 100 * (1 - remaining / start), with 1 / start
    // kept beside it. For 4 and 2 that gives 50 and 0.25. An infinite start gives an inverse of 0,
    // so age stays 0. NaN in either lifetime means death instead of a particle whose age can never
    // be compared.
    const std::vector<Case> cases = {
        {"half spent", 4.0f, 2.0f, 50.0f, 0.25f, 1},
        {"remaining 0 dies", 4.0f, 0.0f, 0.0f, 0.25f, 0},
        {"remaining past the start is clamped", 4.0f, 9.0f, 0.0f, 0.25f, 1},
        {"infinite start lifetime never ages", inf, 3.0f, 0.0f, 0.0f, 1},
        {"lifetime no number dies", nan, 3.0f, 0.0f, 0.0f, 0},
        {"remaining no number dies", 4.0f, nan, 0.0f, 0.25f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.SetFloat(kStartLifetime, c.start);
        record.SetFloat(kRemainingLifetime, c.remaining);
        // A NaN size goes in with each case, and the recorded maximum size must still come out
        // finite.
        record.SetFloat(kStartSize, nan);
        // Writing one record at offset 0 replaces the whole content, so a case does not depend on
        // how many particles the one before it left.
        m_System->SetParticles(&record, 1, 0);
        const ParticleSystemParticles& particles = m_System->GetParticles();
        ASSERT_EQ(particles.Count(), c.countAfter);
        EXPECT_TRUE(std::isfinite(m_System->GetState().maxExternalSize));
        if (c.countAfter == 0)
            continue;
        EXPECT_FLOAT_EQ(particles.age[0], c.age);
        EXPECT_EQ(particles.invStartLifetime[0], c.invLifetime);
        const ParticleExplicitRecord out = Records(1, 0, 1).at(0);
        // An infinite start is left out here, as its remaining time is not checked. For the
        // clamped case the result is min(9, 4) = 4.
        if (std::isfinite(c.start))
        {
            EXPECT_FLOAT_EQ(out.GetFloat(kRemainingLifetime), std::min(c.remaining, c.start));
        }
        EXPECT_EQ(out.GetFloat(kStartLifetime), c.start);
    }
    // A spent particle written in place reads 100.00001 until the step that kills it.
    ParticleSystemParticles& particles = m_System->GetParticles();
    // The last case left no particles, so slot 0 must exist before RecordToParticle writes to it
    // directly.
    particles.Resize(1);
    record.SetFloat(kStartLifetime, 2.0f);
    // Remaining -1 of 2 would work out at 150 percent; the conversion caps it just above 100.
    record.SetFloat(kRemainingLifetime, -1.0f);
    ParticleSystem::RecordToParticle(record, particles, 0);
    EXPECT_EQ(particles.age[0], 100.00001f);
    particles.Resize(0);
}

TEST_F(ParticleSystemScriptOperationsTest, NegativeCountsWriteNothingAndOffsetsStopAtTheCount)
{
    m_System->EmitParticlesExternal(3);
    std::vector<ParticleExplicitRecord> records = Records(-1, 0, 3);
    m_System->SetParticles(records.data(), -5, 0);
    EXPECT_EQ(m_System->GetParticleCount(), 0u) << "n below 0 is none: everything from offset 0 goes";
    m_System->EmitParticlesExternal(3);
    // With 3 live, offset 100 is pulled back to 3 and two records are added, making 5. The finite
    // ages below show that no unwritten gap was left between them.
    m_System->SetParticles(records.data(), 2, 100);
    EXPECT_EQ(m_System->GetParticleCount(), 5u) << "an offset past the count appends at the end";
    for (float age : m_System->GetParticles().age)
        EXPECT_TRUE(std::isfinite(age));
}

TEST_F(ParticleSystemScriptOperationsTest, TriggerSubEmitterWarnsOfADisabledModuleAndABadIndex)
{
    WarningCapture log;
    const std::string disabled =
        "Calling TriggerSubEmitter on a Particle System that does not have its SubEmitter module enabled";
    const std::string badIndex = "Invalid subEmitterIndex passed to TriggerSubEmitter script method";
    // There is no sub-emitter yet either, but the disabled module is reported alone, without a
    // second warning about the index.
    m_System->TriggerSubEmitter(0);
    EXPECT_EQ(s_Warnings, std::vector<std::string>{disabled});
    AddChild(true);
    // AddChild enabled the module and added one entry, so index 0 is valid, 1 is just past the end
    // and -1 is below the start.
    for (int32_t index : {1, -1})
    {
        s_Warnings.clear();
        m_System->TriggerSubEmitter(index);
        EXPECT_EQ(s_Warnings, std::vector<std::string>{badIndex}) << index;
    }
    s_Warnings.clear();
    m_System->TriggerSubEmitter(0);
    EXPECT_TRUE(s_Warnings.empty());
}

TEST_F(ParticleSystemScriptOperationsTest, SetTimeStartsFromZeroAndWrapsOrClampsByTheCycle)
{
    // The cycle lasts 5 seconds: looping wraps 7 to 2, and without looping 7 stops at 5.
    m_System->SetTime(7.0f);
    EXPECT_FLOAT_EQ(m_System->GetState().time, 2.0f);
    m_System->EditSettings().looping = false;
    m_System->SetTime(7.0f);
    EXPECT_FLOAT_EQ(m_System->GetState().time, 5.0f);
    // Infinity goes to 0 like the other bad values; it is not clamped to the cycle's end.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        m_System->SetTime(bad);
        EXPECT_EQ(m_System->GetState().time, 0.0f) << bad;
    }
    // Setting a seed also turns off the automatic one, which could otherwise replace it.
    m_System->SetRandomSeed(1234u);
    EXPECT_FALSE(m_System->GetSettings().autoRandomSeed);
    EXPECT_EQ(m_System->GetSettings().randomSeed, 1234u);
}
} // namespace ParticleSystemScriptOperationsTests
