// Sub-emitters: which children the module lists, its stored form, the birth emission over a parent
// particle's life, and the spawning at one parent particle (probability, position, counts, inherited
// values, deaths).
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Tests/FloorPhysics2D.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace SubEmitterTests
{
using Type = ParticleSubEmitterType;

// The older module: up to two children each of birth, collision and death in fields of their own.
struct VersionOneSubModule
{
    bool enabled = true;
    PPtr<ParticleSystem> birth;
    PPtr<ParticleSystem> birth1;
    PPtr<ParticleSystem> death;
    static const char* GetTypeString() { return "SubModule"; }
    // Writes the version 1 layout: the flag, padding after it, then the references under their old
    // field names. No collision field is written, so a reader has to cope with those being absent.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(birth, "subEmitterBirth");
        transfer.Transfer(birth1, "subEmitterBirth1");
        transfer.Transfer(death, "subEmitterDeath");
    }
};

// Fixture for a parent system with children. The usual order is MakeChild, AddEntry, Prepare,
// AddParent and then KillAll or RunBirth. Prepare takes a snapshot of the child list, so entries
// added later do not reach the update data until it runs again.
class SubEmitterTest : public ParticleSystemObjectTest
{
protected:
    void TearDown() override
    {
        // The update data goes first, since its entries were prepared from the children. The base
        // class is torn down last.
        m_Data.reset();
        for (GameObject* child : m_Children)
            DestroyObjectHighLevel(child);
        ParticleSystemObjectTest::TearDown();
    }

    // A child system of its own that never emits by itself: no rate, one burst of burstCount at the
    // cycle's start, no speed, no gravity, 5 s particles, in world space.
    ParticleSystem& MakeChild(int burstCount = 3)
    {
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("Child", components);
        m_Children.push_back(&object);
        ParticleSystem& child = *object.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = child.EditSettings();
        settings.startDelay.Reset(MinMaxCurveState::Constant, 0.0f);
        settings.prewarm = false;
        settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        ParticleSystemModules& modules = child.GetModules();
        // With no shape and no start speed, a child particle is born exactly at the spawn point,
        // so tests can compare its position with that of the parent particle.
        modules.shapeModule.SetEnabled(false);
        modules.initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 0.0f);
        modules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 5.0f);
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
        // The limit is far above what the tests spawn, so it does not cut the counts they check.
        modules.initialModule.maxNumParticles = 100000;
        ParticleSystemEmissionData& emission = child.GetEmission();
        emission.rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
        // A count of 0 removes the burst altogether. The birth tests use this to count the
        // particles of the emission rate alone.
        emission.burstCount = burstCount > 0 ? 1 : 0;
        emission.bursts[0].time = 0.0f;
        emission.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, static_cast<float>(burstCount));
        // Stopping with a clear empties the buffer, so particles found in the child later come
        // from the parent's sub-emission.
        child.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        return child;
    }

    // Appends one entry and switches the module on; a test that wants it off must do so after this
    // call. A null child makes an entry with an empty reference. The position in the list is the
    // index that TriggerSubEmitter takes.
    void AddEntry(ParticleSystem* child, Type type, int32_t properties = 0, float probability = 1.0f)
    {
        SubModule& sub = m_System->GetModules().subModule;
        sub.SetEnabled(true);
        SubEmitterData entry;
        entry.emitter = PPtr<ParticleSystem>(child);
        entry.type = static_cast<int32_t>(type);
        entry.properties = properties;
        entry.emitProbability = probability;
        sub.subEmitters.push_back(entry);
    }

    // The parent's update data with its usable children, as the frame prepares it.
    ParticleSystemUpdateData& Prepare()
    {
        // The transform is refreshed before the update data is built, so a test may move the
        // object or change the simulation space right up to this call.
        m_System->UpdateTransform();
        m_Data = std::make_unique<ParticleSystemUpdateData>(m_System, &m_System->GetSettings(), &m_System->GetState(),
                                                            0.02f, 0);
        SubModule& sub = m_System->GetModules().subModule;
        // One slot more than the list needs keeps the arrays non-empty, so data() points at real
        // storage even when the module has no entries.
        std::vector<ParticleSystem*> children(sub.subEmitters.size() + 1);
        std::vector<int32_t> properties(children.size());
        std::vector<float> probabilities(children.size());
        size_t typeCounts[SubModule::kTypeCount];
        const size_t count = sub.GetSubEmitters(children.data(), properties.data(), probabilities.data(), typeCounts);
        if (count == 0)
            return *m_Data;
        void* memory =
            QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SubEmitterEntry) * count, alignof(SubEmitterEntry));
        auto* entries = static_cast<SubEmitterEntry*>(memory);
        // The block is raw memory, so each of its slots is filled here before the pointer is
        // handed to the update data.
        for (size_t i = 0; i < count; ++i)
            ParticleSystem::PrepareSubEmitterEntry(entries[i], *children[i], properties[i], probabilities[i]);
        m_Data->subEmitterEntries = entries;
        m_Data->subEmitterCount = count;
        // Children arrive grouped by type, so a running offset is enough to find each group. With
        // two birth children and one death child, birth starts at entry 0 and death at entry 2; a
        // type without children gets a null pointer.
        size_t first = 0;
        for (int t = 0; t < SubModule::kTypeCount; ++t)
        {
            m_Data->entriesByType[t] = typeCounts[t] != 0 ? entries + first : nullptr;
            m_Data->countByType[t] = typeCounts[t];
            first += typeCounts[t];
        }
        // Emission fractions are stored for at most two birth children, so three of them still
        // give a count of 2. This has to happen before AddParent, which zeroes as many
        // accumulators as the count says.
        m_System->GetParticles().SetEmitAccumulatorCount(static_cast<int>(std::min<size_t>(typeCounts[0], 2)));
        return *m_Data;
    }

    // A parent particle at rest at `position` (simulation space), of size `size` and a 1 s life.
    size_t AddParent(const Vector3f& position, float size = 1.0f, uint32_t seed = 1)
    {
        ParticleSystemParticles& particles = m_System->GetParticles();
        const size_t i = particles.Count();
        // Capacity grows in whole granules, while Resize below sets the exact particle count.
        particles.Reserve(RoundUpParticles(i + 1, ParticleSystemParticles::kCapacityGranule));
        particles.Resize(i + 1);
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = position[c];
            particles.velocity[c][i] = 0.0f;
            particles.animatedVelocity[c][i] = 0.0f;
        }
        // Just the x size is set, as for a system without 3D sizes. The inheritance test relies on
        // this when it expects x on all three axes of the child.
        particles.startSize[0][i] = size;
        particles.rotation[0][i] = 0.0f;
        particles.color[i] = ColorRGBA32(200, 100, 50, 255);
        particles.randomSeed[i] = seed;
        particles.age[i] = 0.0f;
        // An inverse lifetime of 1 stands for a 1 s life, so age, which is in percent, grows by
        // 100 per second.
        particles.invStartLifetime[i] = 1.0f;
        for (int a = 0; a < particles.emitAccumulatorCount; ++a)
            particles.emitAccumulator[a][i] = 0.0f;
        return i;
    }

    // Kills slot 0 until nothing is left. KillParticle takes the count by reference and lowers it,
    // which ends the loop. Prepare must have run first, because the death children are found
    // through the update data.
    void KillAll()
    {
        ParticleSystemParticles& particles = m_System->GetParticles();
        size_t count = particles.Count();
        while (count > 0)
            ParticleSystem::KillParticle(*m_Data, particles, 0, count);
    }

    // The parent particles aged over `seconds` of birth emission in steps of dt.
    void RunBirth(float seconds, float dt = 0.01f)
    {
        ParticleSystemParticles& particles = m_System->GetParticles();
        const SubModule& sub = m_System->GetModules().subModule;
        // The time steps are padded to a multiple of four, so a step that works on four particles
        // at a time can read a full last group. One particle gets four entries.
        std::vector<float> deltaTimes(RoundUpParticles(particles.Count(), 4), dt);
        // The small slack keeps rounding in the summed time from adding a step: 0.5 s in steps of
        // 0.01 s makes 50 steps, not 51.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
        {
            // Ages move forward before the emission step, so Update sees the age at the end of the
            // time step. With a 1 s life and dt = 0.01 that is 1 percent a step. Nothing is
            // removed here, even at age 100.
            for (size_t i = 0; i < particles.Count(); ++i)
                particles.age[i] += 100.0f * dt * particles.invStartLifetime[i];
            sub.Update(*m_Data, particles, 0, particles.Count(), deltaTimes.data());
        }
    }

    std::vector<GameObject*> m_Children;
    // Rebuilt by each Prepare; KillAll and RunBirth dereference it without a check.
    std::unique_ptr<ParticleSystemUpdateData> m_Data;
};
} // namespace SubEmitterTests

using namespace SubEmitterTests;

TEST_F(SubEmitterTest, TheModuleListsEachUsableChildOncePerType)
{
    ParticleSystem& a = MakeChild();
    ParticleSystem& b = MakeChild();
    ParticleSystem& inactive = MakeChild();
    inactive.GetGameObject().Deactivate(DeactivateOperation::Normal);
    struct Case
    {
        std::vector<std::pair<ParticleSystem*, Type>> entries;
        bool enabled;
        size_t expected;
        size_t expectedCount; // GetSubEmittersCount
    };
    // The two counts differ on purpose. GetSubEmitters leaves out null and inactive children and
    // repeats within a type, and gives 0 for a disabled module. GetSubEmittersCount looks at the
    // stored list whatever the module's state, and a single empty entry counts as 0, while an
    // empty entry next to a real one is counted.
    const Case cases[] = {
        {{{&a, Type::Birth}}, false, 0, 1},
        {{{nullptr, Type::Birth}}, true, 0, 0},
        {{{&inactive, Type::Death}}, true, 0, 1},
        {{{nullptr, Type::Birth}, {&a, Type::Death}}, true, 1, 2},
        {{{&a, Type::Death}, {&a, Type::Death}}, true, 1, 2},
        {{{&a, Type::Death}, {&a, Type::Birth}, {&b, Type::Birth}}, true, 3, 3},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(c);
        SubModule& sub = m_System->GetModules().subModule;
        sub.subEmitters.clear();
        for (auto [system, type] : cases[c].entries)
            AddEntry(system, type);
        // Set after the entries are added, because AddEntry switches the module on and would undo
        // a disabled case.
        sub.SetEnabled(cases[c].enabled);
        ParticleSystem* systems[4];
        size_t typeCounts[SubModule::kTypeCount];
        // The property and probability outputs are optional: null is passed for both when just the
        // systems and the counts per type are wanted.
        EXPECT_EQ(sub.GetSubEmitters(systems, nullptr, nullptr, typeCounts), cases[c].expected);
        EXPECT_EQ(sub.GetSubEmittersCount(), cases[c].expectedCount);
        size_t total = 0;
        for (size_t t : typeCounts)
            total += t;
        EXPECT_EQ(total, cases[c].expected);
        // The last case lists the death entry first, yet the output starts with the two birth
        // children. Prepare depends on this grouping to cut the array by type.
        if (c == 5)
        {
            EXPECT_EQ(typeCounts[0], 2u);
            EXPECT_EQ(systems[2], &a) << "grouped by type: the death child last";
        }
    }
}

TEST_F(SubEmitterTest, TheStoredListIsClampedAndTheOldFormConverted)
{
    SubModule written(kMemParticles);
    written.SetEnabled(true);
    SubEmitterData entry;
    // Type 7 and probability -0.5 are both out of range. After one write and read they come back
    // as 4 and 0.
    entry.type = 7;
    entry.emitProbability = -0.5f;
    written.subEmitters.push_back(entry);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    SubModule read(kMemParticles);
    ReadValue(read, bytes);
    ASSERT_EQ(read.subEmitters.size(), 1u);
    EXPECT_EQ(read.subEmitters[0].type, 4);
    EXPECT_EQ(read.subEmitters[0].emitProbability, 0.0f);

    ParticleSystem& a = MakeChild();
    ParticleSystem& b = MakeChild();
    ParticleSystem& d = MakeChild();
    VersionOneSubModule old;
    old.birth = &a;
    old.birth1 = &b;
    old.death = &d;
    SubModule converted(kMemParticles);
    ConvertThroughStoredLayout(old, converted);
    // The two birth references and the death reference become three entries in that order. The old
    // layout has no probability, so a converted entry gets 1 and spawns as it did without one.
    ASSERT_EQ(converted.subEmitters.size(), 3u);
    EXPECT_EQ(converted.subEmitters[0].emitter, PPtr<ParticleSystem>(&a));
    EXPECT_EQ(converted.subEmitters[1].emitter, PPtr<ParticleSystem>(&b));
    EXPECT_EQ(converted.subEmitters[2].type, static_cast<int32_t>(Type::Death));
    EXPECT_EQ(converted.subEmitters[2].emitProbability, 1.0f);

    VersionOneSubModule empty;
    SubModule fromEmpty(kMemParticles);
    ConvertThroughStoredLayout(empty, fromEmpty);
    ASSERT_EQ(fromEmpty.subEmitters.size(), 1u) << "no stored reference reads as one default entry";
    // This is the same single empty entry that GetSubEmittersCount reports as 0 in the listing
    // test.
    EXPECT_EQ(fromEmpty.subEmitters[0].emitter.GetInstanceID(), 0);
}

TEST_F(SubEmitterTest, BirthChildrenEmitOverTheParentsLifeAfterTheirDelay)
{
    struct Case
    {
        bool looping;
        float length;
        float delay;
        float parentLife; // seconds the parent particle has lived at the end
        int expected;     // child particles at 10 a second
    };
    // At 10 particles a second, the looping child emits for 1.0 - 0.2 = 0.8 s, which makes 8. The
    // one that does not loop emits for its 0.3 s length, which makes 3. In the last case the
    // parent reaches 0.45 s, short of the 0.5 s delay.
    const Case cases[] = {
        {true, 0.3f, 0.2f, 1.0f, 8},  // over the rest of the parent's 1 s life
        {false, 0.3f, 0.2f, 1.0f, 3}, // one cycle of the child
        {true, 0.3f, 0.5f, 0.45f, 0}, // younger than the delay
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.looping << " " << c.delay);
        ParticleSystem& child = MakeChild(0);
        child.EditSettings().looping = c.looping;
        child.EditSettings().lengthInSec = c.length;
        child.EditSettings().startDelay.Reset(MinMaxCurveState::Constant, c.delay);
        child.GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 10.0f);
        m_System->GetModules().subModule.subEmitters.clear();
        AddEntry(&child, Type::Birth);
        // Parents left from the previous case are dropped first, or they would emit into the new
        // child as well. Prepare then comes before AddParent, so that the accumulator count is
        // known when the new parent's fractions are zeroed.
        m_System->GetParticles().Resize(0);
        Prepare();
        AddParent(Vector3f(0, 0, 0));
        RunBirth(c.parentLife);
        EXPECT_NEAR(static_cast<int>(child.GetParticleCount()), c.expected, 1);
    }
}

TEST_F(SubEmitterTest, TheThirdBirthChildWorksItsFractionOutAgainEachUpdate)
{
    std::vector<ParticleSystem*> children;
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem& child = MakeChild(0);
        child.EditSettings().looping = true;
        // At 30 a second a step of 0.01 s owes 0.3 of a particle, so no step alone reaches a whole
        // one. The 15 particles expected after 0.5 s appear only if the fraction carries over from
        // step to step.
        child.GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 30.0f);
        AddEntry(&child, Type::Birth);
        children.push_back(&child);
    }
    ParticleSystemUpdateData& data = Prepare();
    ASSERT_EQ(data.countByType[0], 3u);
    // Three birth children share two stored accumulators, so the third has no slot to keep its
    // fraction in.
    EXPECT_EQ(m_System->GetParticles().emitAccumulatorCount, 2);
    AddParent(Vector3f(0, 0, 0));
    RunBirth(0.5f);
    // The stored fractions and the recomputed one owe the same particles over the same time.
    for (ParticleSystem* child : children)
        EXPECT_NEAR(static_cast<int>(child->GetParticleCount()), 15, 1);
}

TEST_F(SubEmitterTest, DeathChildrenSpawnByProbabilityAndBursts)
{
    struct Case
    {
        float probability;
        int burst;
        size_t expected;
    };
    // Probabilities 0 and 1 make the result independent of the random draw, so the counts can be
    // exact: four parents with a burst of 3 give 12 children. A child without a burst adds
    // nothing, even at probability 1.
    for (const Case& c : {Case{0.0f, 3, 0}, Case{1.0f, 3, 3 * 4}, Case{1.0f, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.probability << " " << c.burst);
        ParticleSystem& child = MakeChild(c.burst);
        m_System->GetModules().subModule.subEmitters.clear();
        AddEntry(&child, Type::Death, 0, c.probability);
        Prepare();
        for (uint32_t seed = 1; seed <= 4; ++seed)
            AddParent(Vector3f(0, 0, 0), 1.0f, seed * 7919u);
        KillAll();
        EXPECT_EQ(child.GetParticleCount(), c.expected);
    }
}

TEST_F(SubEmitterTest, ChildrenSpawnAtTheParentParticlesWorldPosition)
{
    m_Object->QueryTransform()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    for (auto space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World})
    {
        SCOPED_TRACE(static_cast<int>(space));
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(space);
        ParticleSystem& child = MakeChild(1);
        m_System->GetModules().subModule.subEmitters.clear();
        AddEntry(&child, Type::Death);
        Prepare();
        AddParent(Vector3f(1.0f, 2.0f, 3.0f));
        KillAll();
        ASSERT_EQ(child.GetParticleCount(), 1u);
        // The object stands at x = 10. A local parent particle at x = 1 is therefore at 11 in the
        // world, while in world space its position is already final. The child simulates in world
        // space, so its position can be compared directly.
        const float expectedX = space == ParticleSystemSimulationSpace::Local ? 11.0f : 1.0f;
        EXPECT_NEAR(child.GetParticles().position[0][0], expectedX, 1e-4f);
        EXPECT_NEAR(child.GetParticles().position[1][0], 2.0f, 1e-4f);
        EXPECT_NEAR(child.GetParticles().position[2][0], 3.0f, 1e-4f);
    }
}

TEST_F(SubEmitterTest, ChildrenTakeTheirParentParticlesRibbonGroup)
{
    ParticleSystem& child = MakeChild(1);
    child.GetParticles().EnableTrailData(); // as split ribbons switch it on
    AddEntry(&child, Type::Death);
    Prepare();
    // The seeds 5 and 9 are what the test looks for later: the ribbon group a child particle
    // receives is the random seed of its parent particle.
    AddParent(Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 5);
    AddParent(Vector3f(1.0f, 0.0f, 0.0f), 1.0f, 9);
    KillAll();
    ASSERT_EQ(child.GetParticleCount(), 2u);
    const ParticleSystemParticles& spawned = child.GetParticles();
    std::vector<uint32_t> groups = {spawned.trailData[0], spawned.trailData[1]};
    // Sorted so that the check does not depend on the order in which the parents die.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<uint32_t>{5u, 9u}));
}

TEST_F(SubEmitterTest, ChildrenInheritSizeAndColourAsAsked)
{
    m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    ColorModule& colors = m_System->GetModules().colorModule;
    colors.SetEnabled(true);
    colors.gradient.Reset(MinMaxGradientState::Color);
    colors.gradient.SetMaxColor(ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    struct Case
    {
        int32_t properties;
        float size;
        ColorRGBA32 color;
        float sizeOverLifetime; // 0: the parent's size module off
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    const ColorRGBA32 g = colors.gradient.EvaluateColor32(0.0f, 0.0f);
    // The expected colours go through the same tint function instead of being typed in, so
    // rounding cannot make them differ. Red is halved from 200 to about 100, and the tint by speed
    // then cuts green from 100 to about 25.
    const ColorRGBA32 tinted = TintQueriedColor(ColorRGBA32(200, 100, 50, 255), g);
    ColorBySpeedModule& bySpeed = m_System->GetModules().colorBySpeedModule;
    bySpeed.gradient.Reset(MinMaxGradientState::Color);
    bySpeed.gradient.SetMaxColor(ColorRGBAf(1.0f, 0.25f, 1.0f, 1.0f));
    const ColorRGBA32 tintedTwice = TintQueriedColor(tinted, bySpeed.gradient.EvaluateColor32(0.0f, 0.0f));
    const int32_t both = SubEmitterInherit::kSize | SubEmitterInherit::kColor;
    // Without inherit flags the child keeps its own size 1 and white. With both flags it takes the
    // parent's size 2 and the tinted colour. In the third case the parent's size module halves the
    // size, 2 * 0.5 = 1, and both tints apply.
    for (const Case& c :
         {Case{0, 1.0f, white, 0.0f}, Case{both, 2.0f, tinted, 0.0f}, Case{both, 1.0f, tintedTwice, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << c.properties << " " << c.sizeOverLifetime);
        SizeModule& sizes = m_System->GetModules().sizeModule;
        sizes.SetEnabled(c.sizeOverLifetime != 0.0f);
        // When the module is off its curve is set to 0, so a size inherited through a disabled
        // module would come out as 0 instead of 2.
        sizes.curve.Reset(MinMaxCurveState::Constant, c.sizeOverLifetime);
        // The third case also tints by speed.
        bySpeed.SetEnabled(c.sizeOverLifetime != 0.0f);
        ParticleSystem& child = MakeChild(1);
        // The child uses 3D sizes, so that the inherited size can be checked on each axis.
        child.GetModules().initialModule.size3D = true;
        m_System->GetModules().subModule.subEmitters.clear();
        AddEntry(&child, Type::Death, c.properties);
        Prepare();
        AddParent(Vector3f(0, 0, 0), 2.0f);
        ASSERT_FALSE(m_System->GetParticles().usesSize3D);
        KillAll();
        ASSERT_EQ(child.GetParticleCount(), 1u);
        const ParticleSystemParticles& born = child.GetParticles();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(born.startSize[axis][0], c.size) << "a non-3D parent hands x to all three axes";
        EXPECT_EQ(born.color[0].r, c.color.r);
        EXPECT_EQ(born.color[0].g, c.color.g);
        EXPECT_EQ(born.color[0].b, c.color.b);
    }
}

TEST_F(SubEmitterTest, KillingTheLastParticleCopiesItOntoItself)
{
    Prepare();
    for (int i = 0; i < 3; ++i)
        AddParent(Vector3f(static_cast<float>(i), 0, 0));
    ParticleSystemParticles& particles = m_System->GetParticles();
    size_t count = 3;
    // Index 2 is the last of three particles, so the particle that fills the gap is the killed one
    // itself. The count must still drop to 2, and slot 1 must keep its x = 1.
    ParticleSystem::KillParticle(*m_Data, particles, 2, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(particles.Count(), 2u);
    EXPECT_EQ(particles.position[0][1], 1.0f);
}

TEST_F(SubEmitterTest, ARingBufferSystemsDeathChildFiresForEveryReplacedParticle)
{
    ParticleSystem& child = MakeChild(2);
    AddEntry(&child, Type::Death);
    m_System->EditSettings().ringBufferMode = static_cast<int32_t>(ParticleSystemRingBufferMode::PauseUntilReplaced);
    m_System->GetModules().initialModule.maxNumParticles = 4;
    // The first four particles fill free slots, so nothing dies and the child stays empty. The
    // next three find the buffer full and replace three old ones, and each replacement counts as a
    // death with a burst of 2.
    m_System->EmitParticlesExternal(4);
    ASSERT_EQ(m_System->GetParticleCount(), 4u);
    EXPECT_EQ(child.GetParticleCount(), 0u);
    m_System->EmitParticlesExternal(3);
    EXPECT_EQ(m_System->GetParticleCount(), 4u);
    EXPECT_EQ(child.GetParticleCount(), 3u * 2u);
}

TEST_F(SubEmitterTest, TriggerSubEmitterEmitsAtEveryLiveParticle)
{
    ParticleSystem& child = MakeChild(2);
    AddEntry(&child, Type::Manual);
    m_System->EmitParticlesExternal(5);
    // Takes the entry's index in the module's list. Manual children do not wait for an event in
    // the particle's life: the call spawns a burst of 2 at each of the five live particles, 10 in
    // all.
    m_System->TriggerSubEmitter(0);
    EXPECT_EQ(child.GetParticleCount(), 5u * 2u);
}

TEST_F(SubEmitterTest, AParticleBornInsideAnEnterCallbackAndInsideKillTriggerIsRecordedKilledAndSpawnsTwice)
{
    ParticlePhysicsTestSupport::FloorPhysics2D physics; // everything below y = 0 is inside
    IPhysics2D* previous = GetPhysicsManager2DModule();
    SetPhysicsManager2DModule(&physics);
    ParticleSystem& child = MakeChild(2);
    AddEntry(&child, Type::Trigger);
    TriggerModule& trigger = m_System->GetModules().triggerModule;
    trigger.SetEnabled(true);
    trigger.inside = static_cast<int32_t>(TriggerAction::Kill);
    trigger.outside = static_cast<int32_t>(TriggerAction::Ignore);
    trigger.enter = static_cast<int32_t>(TriggerAction::Callback);
    trigger.exit = static_cast<int32_t>(TriggerAction::Ignore);
    ParticleSystemUpdateData& data = Prepare();
    // The collider list is filled by hand after Prepare, with one 2D collider in slot 0. The
    // system's own transform serves as that collider, since the floor test decides by height
    // alone.
    data.triggerColliders[0] = m_Object->QueryTransform();
    data.triggerColliderCount2D = 1;
    // This particle is new and already below the floor, so its first trigger step counts as an
    // enter as well as being inside. The callback and the kill therefore both apply in one update.
    const size_t inside = AddParent(Vector3f(0.0f, -1.0f, 0.0f));
    const size_t outside = AddParent(Vector3f(0.0f, 5.0f, 0.0f));
    ParticleSystemParticles& particles = m_System->GetParticles();
    std::vector<float> deltaTimes(RoundUpParticles(particles.Count(), 4), 0.02f);
    trigger.Update(data, particles, 0, particles.Count(), deltaTimes.data());

    const auto& entered = particles.triggerEvents[static_cast<int>(ParticleTriggerEventType::Enter)];
    ASSERT_EQ(entered.size(), 1u) << "recorded for the callback";
    EXPECT_EQ(entered[0], inside);
    // The kill sets the age to 100 and leaves the particle in its slot, so the index recorded for
    // the callback still points at it.
    EXPECT_EQ(particles.age[inside], 100.0f) << "killed: dead at the next age advance";
    EXPECT_EQ(particles.age[outside], 0.0f);
    // One spawn for the enter and one for the kill, each a burst of 2, make 4.
    EXPECT_EQ(child.GetParticleCount(), 2u * 2u) << "the trigger children spawned for the enter and the kill";
    SetPhysicsManager2DModule(previous);
}

TEST_F(SubEmitterTest, ASystemNamingItselfDoesNotFeedItsOwnBuffer)
{
    m_System->GetEmission().burstCount = 1;
    m_System->GetEmission().bursts[0].countCurve.Reset(MinMaxCurveState::Constant, 5.0f);
    AddEntry(m_System, Type::Death);
    AddEntry(m_System, Type::Manual);
    Prepare();
    // The list does accept a system that names itself. The guard lies in the spawning, not in the
    // listing.
    ASSERT_EQ(m_Data->countByType[static_cast<int>(Type::Death)], 1u);
    for (int i = 0; i < 3; ++i)
        AddParent(Vector3f(0, 0, 0));
    m_System->TriggerSubEmitter(1);
    // Had the manual entry fed its own buffer, three parents with a burst of 5 would have added 15
    // particles to the 3.
    EXPECT_EQ(m_System->GetParticleCount(), 3u);
    KillAll();
    EXPECT_EQ(m_System->GetParticleCount(), 0u);
}

TEST_F(SubEmitterTest, SpawnedParticlesCatchUpWithTheParentsTimeDebt)
{
    ParticleSystem& child = MakeChild(1);
    child.GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    AddEntry(&child, Type::Death);
    for (float debt : {0.0f, 0.5f})
    {
        SCOPED_TRACE(debt);
        // The child is reused for both debts, so the particle of the first round is removed before
        // the next.
        child.GetParticles().Resize(0);
        Prepare();
        // The debt is set after Prepare and still takes effect, because the update data was given
        // the address of the state.
        m_System->GetState().accumulatedTime = debt;
        AddParent(Vector3f(0, 0, 0));
        KillAll();
        ASSERT_EQ(child.GetParticleCount(), 1u);
        // Born at rest along the child's forward axis, then moved and aged over the debt.
        EXPECT_NEAR(child.GetParticles().position[2][0], 2.0f * debt, 1e-4f);
        // With a debt of 0.5 s, speed 2 moves the particle 1 unit along z. Its age is 0.5 of the 5
        // s lifetime set in MakeChild, or 10 percent. Without debt both stay at 0.
        EXPECT_NEAR(child.GetParticles().age[0], 100.0f * debt / 5.0f, 1e-3f);
    }
    m_System->GetState().accumulatedTime = 0.0f;
}
