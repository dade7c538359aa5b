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
