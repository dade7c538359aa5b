/*
 * Checks the starting values of a system's state, how its clock moves through a cycle, and who
 * owns the memory an update works with. Time is advanced by one call that takes the settings for
 * length and looping and changes only the state passed to it. The update data borrows its settings
 * and state but owns its scratch blocks and one reference for each used force field entry, giving
 * them up in its destructor. Force field parameters are reference counted, and the last release
 * frees them; several checks therefore rely on leak detection as well as on the expectations.
 */
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ParticleSystemState, NewStateWaitsToStartWhenBuilt)
{
    const ParticleSystemState state;
    EXPECT_EQ(state.playState, ParticleSystemPlayState::Stopped);
    EXPECT_TRUE(state.firstUpdate);
    EXPECT_TRUE(state.needRestart);
    EXPECT_TRUE(state.proceduralSupported);
    EXPECT_EQ(state.loopCount, 0);
    EXPECT_EQ(state.emissionState.carry, 0.0f);
    EXPECT_EQ(state.emissionState.random.w, 1900727103u);
    // Unit scale and a rotation with w = 1 are neutral, so a new state does not distort the shape
    // before its first update.
    EXPECT_EQ(state.shapeScale.x, 1.0f);
    EXPECT_EQ(state.emitterRotation.w, 1.0f);
}

TEST(ParticleSystemState, TimeWrapsOrStopsWhenAdvanced)
{
    struct Case
    {
        std::string name;
        bool looping;
        float start;
        float dt;
        float time;
        int32_t loops;
    };
    // With a 2 second cycle, 5.5 passes the end twice and leaves 5.5 - 4 = 1.5. Landing exactly on
    // the end counts as a finished loop and gives 0, not 2. Without looping the time stops at 2
    // and no loop is counted.
    const std::vector<Case> cases = {
        {"looping 5.5 s on 2 s", true, 0.0f, 5.5f, 1.5f, 2},
        {"not looping 5.5 s on 2 s", false, 0.0f, 5.5f, 2.0f, 0},
        {"looping onto the end exactly", true, 1.5f, 0.5f, 0.0f, 1},
        {"looping inside the cycle", true, 0.25f, 0.5f, 0.75f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemReadOnlyState settings;
        settings.lengthInSec = 2.0f;
        settings.looping = c.looping;
        ParticleSystemState state;
        state.time = c.start;
        state.AdvanceTime(settings, c.dt);
        EXPECT_FLOAT_EQ(state.time, c.time);
        EXPECT_EQ(state.loopCount, c.loops);
    }
}

TEST(ParticleSystemUpdateData, FreesItsBlocksAndReleasesItsForceFieldsWhenDestroyed)
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleForceFieldParameters* shared = ParticleForceFieldParameters::Create(kMemParticles);
    // Its single reference from Create is handed to the entry below, so the test must not release
    // it again.
    ParticleForceFieldParameters* only = ParticleForceFieldParameters::Create(kMemParticles);
    {
        ParticleSystemUpdateData data(nullptr, &settings, &state, 0.02f, 3);
        EXPECT_EQ(data.settings, &settings);
        EXPECT_EQ(data.state, &state);
        EXPECT_EQ(data.step, 0.02f);
        EXPECT_EQ(data.flags, 3);
        EXPECT_EQ(data.subEmitterEntries, nullptr);
        EXPECT_EQ(data.subEmitterCount, 0u);
        for (int i = 0; i < kParticleSubEmitterTypeCount; ++i)
        {
            EXPECT_EQ(data.entriesByType[i], nullptr) << i;
            EXPECT_EQ(data.countByType[i], 0u) << i;
        }
        EXPECT_TRUE(data.forceFieldEntries.empty());
        EXPECT_EQ(data.collisionScratch, nullptr);

        // The destructor frees these blocks, so they have to come from the allocator and label it
        // expects.
        data.subEmitterEntries = static_cast<SubEmitterEntry*>(QUARN_MALLOC(kMemTempJobAlloc, 2 * sizeof(SubEmitterEntry)));
        data.subEmitterCount = 2;
        data.collisionScratch = QUARN_MALLOC(kMemTempJobAlloc, 64);
        data.collisionScratchCount = 64;
        // Two entries share one block, one holds its own, one is unused and points at the shared
        // block without holding a reference: releasing it would free the block under the caller.
        shared->Retain();
        shared->Retain();
        // The two Retain calls bring the count to 3. The destructor drops one for each of these
        // two entries, which leaves 1 for the caller.
        data.forceFieldEntries.push_back({0, shared});
        data.forceFieldEntries.push_back({1, shared});
        data.forceFieldEntries.push_back({2, only});
        data.forceFieldEntries.push_back({ParticleForceFieldEntry::kUnusedId, shared});
    }
    // Leak detection catches the blocks and `only`, freed by its last release.
    EXPECT_EQ(shared->refCount, 1) << "the caller's own reference stays";
    ParticleForceFieldParameters::Release(shared);
}

TEST(ParticleForceFieldParameters, MakeUniqueCopiesOnlyASharedBlockAndDropsTheCallersReference)
{
    ParticleForceFieldParameters* only = ParticleForceFieldParameters::Create(kMemParticles);
    // A sole owner gets the same block back with its count unchanged.
    EXPECT_EQ(ParticleForceFieldParameters::MakeUnique(only), only);
    EXPECT_EQ(only->refCount, 1);
    only->Retain();
    // The count is 2 here, so a copy with its own count of 1 is made and the original falls to 1.
    // The caller must go on with the returned pointer, having given up its reference to the old
    // block.
    ParticleForceFieldParameters* copy = ParticleForceFieldParameters::MakeUnique(only);
    ASSERT_NE(copy, only);
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->label.identifier, only->label.identifier);
    EXPECT_EQ(only->refCount, 1) << "the other holder's reference stays";
    EXPECT_EQ(ParticleForceFieldParameters::MakeUnique(nullptr), nullptr);
    // Leak detection catches a block either release misses.
    ParticleForceFieldParameters::Release(copy);
    ParticleForceFieldParameters::Release(only);
}
