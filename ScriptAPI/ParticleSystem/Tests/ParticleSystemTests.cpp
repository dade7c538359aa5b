// The particle system component over the object model this binary starts: its module block and its
// stored form with what a read changes in the state record.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "ScriptAPI/ParticleSystem/Tests/MadeObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ParticleSystemTestsDetail
{
using Systems = ParticleTestObjects::MadeObjects<ParticleSystem>;

// Each module's shared part as it is built (with its flag then) and as it is torn down, in that order.
struct LifetimeEvent
{
    // Kept only for its address. When the events are checked the block has already been torn down,
    // so this pointer may be compared but not dereferenced.
    const ParticleSystemModule* module;
    bool built;
    bool enabledWhenBuilt;
};
// Shared with the tests because the observer is a plain function that gets no context of its own.
// A test has to clear the list before it installs the observer.
std::vector<LifetimeEvent> s_Lifetimes;

void RecordLifetime(const ParticleSystemModule& module, bool built)
{
    // On teardown the short circuit records false without asking the module for its flag.
    s_Lifetimes.push_back({&module, built, built && module.GetEnabled()});
}
} // namespace ParticleSystemTestsDetail

using namespace ParticleSystemTestsDetail;

TEST(ParticleSystemModules, ModulesLieInMemoryOrderWithTheirResetDefaultsWhenBuilt)
{
    ParticleSystemModules modules(kMemParticles);
    // Starts as null so that the first module has something to compare against; from then on each
    // address must lie above the one before.
    const ParticleSystemModule* previous = nullptr;
    for (size_t i = 0; i < ParticleSystemModules::kModuleCount; ++i)
    {
        SCOPED_TRACE(i);
        const ParticleSystemModule* module = modules.Module(i);
        // An assertion that stops the test, since the lines after it dereference the pointer.
        ASSERT_NE(module, nullptr);
        EXPECT_LT(previous, module); // members in the order the block lists them
        previous = module;
        // The start values, the shape and the emission are on; every other module is off.
        EXPECT_EQ(module->GetEnabled(), i <= 2);
    }
    // The index just past the last module gives null instead of an address beyond the block.
    EXPECT_EQ(modules.Module(ParticleSystemModules::kModuleCount), nullptr);
    // The two sides have different types, so both become untyped addresses. Equality then also
    // requires the shared part to sit at the very start of the concrete module.
    EXPECT_EQ(static_cast<const void*>(modules.Module(0)), static_cast<const void*>(&modules.initialModule));
    EXPECT_EQ(static_cast<const void*>(modules.Module(21)), static_cast<const void*>(&modules.customDataModule));
    EXPECT_EQ(modules.emissionModule.GetData().rateOverTime.GetScalar(), 10.0f);

    // Three departures from the defaults: a module turned on, one turned off and a data value
    // changed. A reset that restored only the flags would still fail on the burst count.
    modules.sizeModule.SetEnabled(true);
    modules.emissionModule.SetEnabled(false);
    modules.emissionModule.GetData().burstCount = 3;
    modules.Reset();
    EXPECT_FALSE(modules.sizeModule.GetEnabled());
    EXPECT_TRUE(modules.emissionModule.GetEnabled());
    EXPECT_EQ(modules.emissionModule.GetData().burstCount, 0);
}

TEST(ParticleSystemModules, ModulesAreBuiltDisabledInMemoryOrderAndTornDownInReverse)
{
    // Filled while the block is alive, because its modules can no longer be asked for once the
    // inner scope has ended.
    std::vector<const ParticleSystemModule*> inMemoryOrder;
    s_Lifetimes.clear();
    // Installed before the block is built and removed after the inner scope has destroyed it, so
    // that both halves of each module's life are recorded.
    ParticleSystemModule::SetLifetimeObserver(&RecordLifetime);
    {
        ParticleSystemModules modules(kMemParticles);
        for (size_t i = 0; i < ParticleSystemModules::kModuleCount; ++i)
            inMemoryOrder.push_back(modules.Module(i));
    }
    // Taken out before the checks, so that modules built by later tests do not append to the list.
    ParticleSystemModule::SetLifetimeObserver(nullptr);

    const size_t count = ParticleSystemModules::kModuleCount;
    // One event for building and one for teardown per module. The loop below indexes up to 2 *
    // count - 1, so a wrong size has to stop the test here.
    ASSERT_EQ(s_Lifetimes.size(), 2 * count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s_Lifetimes[i].built);
        EXPECT_EQ(s_Lifetimes[i].module, inMemoryOrder[i]);
        EXPECT_FALSE(s_Lifetimes[i].enabledWhenBuilt); // the reset that follows sets the flag
        // The second half of the list holds the teardowns: entry count is the last module in
        // memory, and entry 2 * count - 1 is the first.
        EXPECT_FALSE(s_Lifetimes[count + i].built);
        EXPECT_EQ(s_Lifetimes[count + i].module, inMemoryOrder[count - 1 - i]);
    }
}

TEST(ParticleSystem, StoredFormKeepsModulesAndTheInitialModuleStaysOnWhenRead)
{
    Systems systems;
    ParticleSystem& written = *systems.Make();
    // Noise and trail go on and emission goes off, each the opposite of its default, so a read
    // that changed nothing would be noticed.
    written.GetModules().noiseModule.SetEnabled(true);
    written.GetModules().trailModule.SetEnabled(true);
    written.SetEmissionEnabled(false);
    // Stored as off on purpose: both reads below must still leave this module on.
    written.GetModules().initialModule.SetEnabled(false);
    written.EditSettings().lengthInSec = 3.0f;
    ByteBuffer bytes(kMemTest);
    WriteObject(written, bytes);

    TypeTree tree;
    GenerateObjectTree(written, tree);
    ParticleSystem& streamed = *systems.Make();
    // The plain read takes the bytes in the current layout. Consuming exactly the written size
    // shows that writing and reading go through the same fields.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    ParticleSystem& safe = *systems.Make();
    // The second route finds the fields through the tree generated from the written object, and
    // has to reach the same result as the plain read.
    SafeReadObject(safe, tree, bytes);
    for (ParticleSystem* read : {&streamed, &safe})
    {
        EXPECT_TRUE(read->GetModules().noiseModule.GetEnabled());
        EXPECT_TRUE(read->GetModules().trailModule.GetEnabled());
        // Never touched by the writer, so this catches a read that turns modules on without regard
        // to the stored flag.
        EXPECT_FALSE(read->GetModules().lightsModule.GetEnabled());
        EXPECT_FALSE(read->GetEmissionEnabled());
        EXPECT_TRUE(read->GetModules().initialModule.GetEnabled());
        EXPECT_EQ(read->GetSettings().lengthInSec, 3.0f);
        EXPECT_TRUE(read->GetState().externallyModified); // the procedural path waits for a restart
    }
}

TEST(ParticleSystem, AReadUncullsOrForcesATransformUpdateOnlyWhenItChangesTheirSetting)
{
    using Culling = ParticleSystemCullingMode;
    struct Settings
    {
        Culling culling;
        ParticleSystemSimulationSpace space;
        ParticleSystemScalingMode scaling;
    };
    // A system holding the settings in before reads bytes written with the settings in stored; the
    // two flags say which reactions are expected in the state record.
    struct Case
    {
        std::string name;
        Settings before;
        Settings stored;
        bool unculled;
        bool forceTransformUpdate;
    };
    const Settings plain{Culling::Automatic, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Local};
    // Only the step into AlwaysSimulate unculls: storing the same mode again or leaving it does
    // not. A new scaling mode or a new simulation space each forces the transform update by
    // itself.
    const std::vector<Case> cases = {
        {"Automatic to AlwaysSimulate",
         plain,
         {Culling::AlwaysSimulate, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Local},
         true,
         false},
        {"AlwaysSimulate over AlwaysSimulate",
         {Culling::AlwaysSimulate, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Local},
         {Culling::AlwaysSimulate, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Local},
         false,
         false},
        {"AlwaysSimulate to Pause",
         {Culling::AlwaysSimulate, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Local},
         {Culling::Pause, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Local},
         false,
         false},
        {"scaling mode only",
         plain,
         {Culling::Automatic, ParticleSystemSimulationSpace::Local, ParticleSystemScalingMode::Shape},
         false,
         true},
        {"simulation space only",
         plain,
         {Culling::Automatic, ParticleSystemSimulationSpace::World, ParticleSystemScalingMode::Local},
         false,
         true},
        {"nothing", plain, plain, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Systems systems;
        // The settings hold these modes as plain integers, hence the casts. The same helper
        // prepares the writer and the reader, so they differ only in the values of the case.
        const auto apply = [](ParticleSystem& system, const Settings& settings)
        {
            system.EditSettings().cullingMode = static_cast<int32_t>(settings.culling);
            system.EditSettings().moveWithTransform = static_cast<int32_t>(settings.space);
            system.EditSettings().scalingMode = static_cast<int32_t>(settings.scaling);
        };
        ParticleSystem& written = *systems.Make();
        apply(written, c.stored);
        ByteBuffer bytes(kMemTest);
        WriteObject(written, bytes);
        ParticleSystem& read = *systems.Make();
        apply(read, c.before);
        // Each flag starts at the opposite of what a reaction would make it: culled is on so that
        // unculling shows, the other two are off so that setting them shows. This has to come
        // after the settings are applied and before the read.
        read.GetState().culled = true;
        read.GetState().forceTransformUpdate = false;
        read.GetState().externallyModified = false;
        ReadObject(read, bytes);
        EXPECT_EQ(!read.GetState().culled, c.unculled);
        EXPECT_EQ(read.GetState().forceTransformUpdate, c.forceTransformUpdate);
        // Expected in every case, including the one whose stored settings equal those already
        // there.
        EXPECT_TRUE(read.GetState().externallyModified);
    }
}

namespace ParticleSystemTestsDetail
{
// The fields of an older component whose reading converts: culling, space and the initial module's
// inherited velocity, under the stored version.
struct OldInitialModule
{
    bool enabled = true;
    float inheritVelocity = 0.0f;

    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte flag, so that the float behind it starts on an aligned position.
        transfer.Align();
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

// Carries the type name and field names of the real component but only a few of its fields, so a
// tree generated from it describes an old stored component to the safe read.
struct OldParticleSystem
{
    int16_t version = 1;
    int32_t cullingMode = 0;
    // The tree and the bytes both come from Transfer, so this must have its final value before
    // either is made; otherwise the two would disagree about the layout.
    bool storesSpace = false;
    int32_t moveWithTransform = 0;
    OldInitialModule initialModule;

    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(cullingMode, "cullingMode");
        if (storesSpace)
            transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Transfer(initialModule, "InitialModule");
    }
};
} // namespace ParticleSystemTestsDetail

TEST(ParticleSystem, OldVersionsMoveTheInheritedVelocityAndChooseTheCullingModeWhenRead)
{
    using Culling = ParticleSystemCullingMode;
    struct Case
    {
        const char* name;
        int16_t version;
        int32_t storedCulling;
        bool worldSpace;
        float inheritVelocity;
        Culling culling;
        bool inherits;
    };
    // Version 1 ends at PauseAndCatchup, and its velocity moves to the other module only when it
    // is not zero. In version 5 a stored 2 becomes AlwaysSimulate in world space and
    // PauseAndCatchup otherwise. Version 6 keeps the 2, which is Pause, and its stored 0.5 is not
    // moved.
    const Case cases[] = {
        {"version 1 with an inherited velocity", 1, 0, false, 0.5f, Culling::PauseAndCatchup, true},
        {"version 1 with an inherited velocity of 0.3", 1, 0, false, 0.3f, Culling::PauseAndCatchup, true},
        {"version 1 without", 1, 0, false, 0.0f, Culling::PauseAndCatchup, false},
        {"version 5 in world space", 5, 2, true, 0.0f, Culling::AlwaysSimulate, false},
        {"version 5 in local space", 5, 2, false, 0.0f, Culling::PauseAndCatchup, false},
        {"version 6 keeps its culling", 6, 2, true, 0.5f, Culling::Pause, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OldParticleSystem old;
        old.version = c.version;
        old.cullingMode = c.storedCulling;
        // The space is written from version 5 on. A row with an earlier version must therefore
        // leave worldSpace false, because the value would never reach the bytes.
        old.storesSpace = c.version >= 5;
        old.moveWithTransform = c.worldSpace ? 1 : 0;
        old.initialModule.inheritVelocity = c.inheritVelocity;
        TypeTree tree;
        GenerateValueTree(old, tree);
        ByteBuffer bytes(kMemTest);
        WriteValue(old, bytes);

        Systems systems;
        ParticleSystem& read = *systems.Make();
        // Set beforehand so that a cleared flag can only come from the read.
        read.GetState().culled = true;
        SafeReadObject(read, tree, bytes);
        EXPECT_EQ(read.GetSettings().cullingMode, static_cast<int32_t>(c.culling));
        EXPECT_EQ(read.GetState().culled, c.culling != Culling::AlwaysSimulate); // turned to always: unculled
        // World space rules out the procedural path in both versions that store it, 5 and 6.
        EXPECT_EQ(read.GetState().proceduralSupported, !c.worldSpace);
        const InheritVelocityModule& inherit = read.GetModules().inheritVelocityModule;
        EXPECT_EQ(inherit.GetEnabled(), c.inherits);
        // Compared exactly: 0.3 has to arrive as the same float. Where nothing is moved the curve
        // stays at 0, even in the version 6 row that stores 0.5.
        EXPECT_EQ(inherit.curve.GetScalar(), c.inherits ? c.inheritVelocity : 0.0f);
    }
}

namespace ParticleSystemTestsDetail
{
// A sub-emitter list as version 1 stored it: six child fields. Entries of older versions lacked
// some property bits.
struct OldSubModule
{
    bool enabled = true;
    // Two slots per kind, in the order of kNames below: 0 and 1 for birth, 2 and 3 for collision,
    // 4 and 5 for death. Slots a test does not assign count as empty.
    PPtr<ParticleSystem> fields[6];

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[] = {"subEmitterBirth",     "subEmitterBirth1", "subEmitterCollision",
                                             "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
        // The stored version is what marks this layout as the old one for the reader.
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(fields[i], kNames[i]);
    }
};

struct OldSubEmitterEntry
{
    int16_t version = 1;
    int32_t properties = 0;

    static const char* GetTypeString() { return "SubEmitterData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(properties, "properties");
    }
};
} // namespace ParticleSystemTestsDetail

TEST(ParticleSystemSubModule, OldFormsConvertWhenReadThroughTheStoredLayout)
{
    Systems systems;
    ParticleSystem& birth = *systems.Make();
    ParticleSystem& death = *systems.Make();
    OldSubModule old;
    // Only the second birth slot and the second death slot are filled. The empty ones must be
    // skipped, leaving two entries whose types come from the slots they were stored in.
    old.fields[1] = &birth;
    old.fields[5] = &death;
    SubModule read(kMemParticles);
    ConvertThroughStoredLayout(old, read);
    ASSERT_EQ(read.subEmitters.size(), 2u);
    EXPECT_EQ(read.subEmitters[0].emitter.GetInstanceID(), birth.GetInstanceID());
    EXPECT_EQ(read.subEmitters[0].type, static_cast<int32_t>(ParticleSubEmitterType::Birth));
    EXPECT_EQ(read.subEmitters[1].emitter.GetInstanceID(), death.GetInstanceID());
    EXPECT_EQ(read.subEmitters[1].type, static_cast<int32_t>(ParticleSubEmitterType::Death));
    // The old layout has no probability field, so a converted entry has to come out as certain to
    // emit.
    EXPECT_EQ(read.subEmitters[1].emitProbability, 1.0f);
    EXPECT_TRUE(read.GetEnabled());

    OldSubModule none;
    SubModule empty(kMemParticles);
    ConvertThroughStoredLayout(none, empty);
    ASSERT_EQ(empty.subEmitters.size(), 1u); // one empty entry
    EXPECT_EQ(empty.subEmitters[0].emitter.GetInstanceID(), 0);
    // The list has one entry but the count is 0, so the size of the list and the number of
    // sub-emitters must not be taken for the same thing.
    EXPECT_EQ(empty.GetSubEmittersCount(), 0u);

    struct EntryCase
    {
        int16_t version;
        int32_t properties;
    };
    const int32_t all = 1 | 2 | 4 | SubEmitterData::kInheritLifetime | SubEmitterData::kInheritDuration;
    // Version 1 loses both inherit bits, version 2 loses only the duration bit and version 3 keeps
    // everything.
    const EntryCase entries[] = {{1, all & ~SubEmitterData::kInheritLifetime & ~SubEmitterData::kInheritDuration},
                                 {2, all & ~SubEmitterData::kInheritDuration},
                                 {3, all}};
    for (const EntryCase& c : entries)
    {
        SCOPED_TRACE(c.version);
        OldSubEmitterEntry stored;
        stored.version = c.version;
        // Each case stores all the bits, so a bit missing afterwards was cleared by the conversion
        // and was not simply absent from the bytes.
        stored.properties = all;
        SubEmitterData entry;
        ConvertThroughStoredLayout(stored, entry);
        EXPECT_EQ(entry.properties, c.properties);
    }
}
