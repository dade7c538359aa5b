/*
 * Checks when a particle system stops simulating because nobody sees it, and what it does when
 * seen again. Tests set a culling mode, bring the system into a culled state, either through the
 * renderer's visibility reports or by writing the state directly, then make the renderer visible
 * and inspect the result. Depending on the mode and the time away, the system resumes where it
 * was, replays the missed time, or comes back stopped. Expected numbers rest on the fixture's
 * emission of 10 particles a second, its 5 second cycle and its 5 second lifetime.
 */
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParticleSystemCullingTests
{
// Without a time manager game time reads 0: a cull time of -d means the system was culled d seconds ago.
class ParticleSystemCullingTest : public ParticleSystemObjectTest
{
protected:
    // The setting is stored as a plain integer, hence the cast.
    void SetCullingMode(ParticleSystemCullingMode mode)
    {
        m_System->EditSettings().cullingMode = static_cast<int32_t>(mode);
    }

    // Plays from a fresh start, runs `seconds`, and leaves the system playing, culled `culledFor` seconds ago.
    void PlayAndCull(float seconds, double culledFor)
    {
        // The restart discards what an earlier case left behind, so one test can call this
        // repeatedly.
        m_System->Simulate(seconds, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
        m_System->Play(true);
        ParticleSystemState& state = m_System->GetState();
        // Culling is written by hand because Cull() does nothing unless the world plays, and
        // because the cull time has to lie in the past.
        state.culled = true;
        state.cullTime = -culledFor;
    }

    // The renderer's culling saw it again: the real way back.
    void SeeAgain()
    {
        ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_NE(renderer, nullptr);
        renderer->RendererBecameVisible();
    }

};

// Automatic becomes Pause only for a loop that has a closed form and was not changed from outside;
// the other automatic rows fall back to AlwaysSimulate. Explicit modes come back unchanged
// whatever the three flags say, even where Automatic would have chosen differently.
TEST_F(ParticleSystemCullingTest, AutomaticResolvesByLoopingAndClosedFormWhenAsked)
{
    struct Case
    {
        std::string name;
        ParticleSystemCullingMode mode;
        bool looping;
        bool procedural;
        bool externallyModified;
        ParticleSystemCullingMode expected;
    };
    using Mode = ParticleSystemCullingMode;
    const std::vector<Case> cases = {
        {"one-shot", Mode::Automatic, false, true, false, Mode::AlwaysSimulate},
        {"closed-form loop", Mode::Automatic, true, true, false, Mode::Pause},
        {"stepped loop", Mode::Automatic, true, false, false, Mode::AlwaysSimulate},
        {"loop changed from outside", Mode::Automatic, true, true, true, Mode::AlwaysSimulate},
        {"explicit catch-up on a one-shot", Mode::PauseAndCatchup, false, false, true, Mode::PauseAndCatchup},
        {"explicit pause", Mode::Pause, false, false, false, Mode::Pause},
        {"explicit always", Mode::AlwaysSimulate, true, true, false, Mode::AlwaysSimulate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetCullingMode(c.mode);
        m_System->EditSettings().looping = c.looping;
        m_System->GetState().proceduralSupported = c.procedural;
        m_System->GetState().externallyModified = c.externallyModified;
        EXPECT_EQ(m_System->GetEffectiveCullingMode(), c.expected);
    }
}

TEST_F(ParticleSystemCullingTest, CullsOnlyWhileTheWorldPlays)
{
    m_System->Play(true);
    // The playing flag outlives this test, so it is saved here and put back at the end.
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(false);
    m_System->Cull();
    EXPECT_FALSE(m_System->GetState().culled);
    SetIsPlaying(true);
    m_System->Cull();
    EXPECT_TRUE(m_System->GetState().culled);
    // A culled system holds no live index any more.
    EXPECT_EQ(m_System->GetLiveIndex(), -1);
    SetIsPlaying(wasPlaying);
}

// Culling happens inside Simulate, after the update, and needs three things: a playing world, a
// renderer that has reported itself invisible, and an effective mode other than AlwaysSimulate.
TEST_F(ParticleSystemCullingTest, UnseenSystemIsCulledAfterItsUpdateUnlessItMustAlwaysSimulate)
{
    struct Case
    {
        std::string name;
        ParticleSystemCullingMode mode;
        bool looping;
        bool culled;
    };
    const std::vector<Case> cases = {
        {"automatic one-shot", ParticleSystemCullingMode::Automatic, false, false},
        {"automatic closed-form loop", ParticleSystemCullingMode::Automatic, true, true},
        {"always simulate", ParticleSystemCullingMode::AlwaysSimulate, true, false},
        {"catch-up one-shot", ParticleSystemCullingMode::PauseAndCatchup, false, true},
    };
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);
    ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetCullingMode(c.mode);
        m_System->EditSettings().looping = c.looping;
        // All cases share one system, so the culled flag of the previous row must be cleared
        // before playing again.
        m_System->GetState().culled = false;
        m_System->Play(true);
        // Without closed-form support the automatic loop would resolve to AlwaysSimulate, and its
        // row would no longer test culling.
        ASSERT_TRUE(m_System->GetState().proceduralSupported);
        // Going visible first matters: a renderer that has never reported visibility does not
        // count as unseen, as the next test shows.
        renderer->RendererBecameVisible();
        renderer->RendererBecameInvisible();
        m_System->Simulate(0.1f, ParticleSystemSimulateFlags::kFixedStep);
        EXPECT_EQ(m_System->GetState().culled, c.culled);
    }
    SetIsPlaying(wasPlaying);
}

// Pause would allow culling and the world plays, so the missing visibility report is the one thing
// that keeps the system running.
TEST_F(ParticleSystemCullingTest, RendererNoCullingPassHasReportedKeepsItsSystemSimulating)
{
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);
    SetCullingMode(ParticleSystemCullingMode::Pause);
    m_System->Play(true);
    m_System->Simulate(0.1f, ParticleSystemSimulateFlags::kFixedStep);
    EXPECT_FALSE(m_System->GetState().culled) << "a visible bit never set is no sign that nobody looks";
    SetIsPlaying(wasPlaying);
}

// The one-shot can live 10 seconds, a cycle plus a lifetime. One second played and 20 culled make
// 21, so there is nothing worth replaying and the system ends at once.
TEST_F(ParticleSystemCullingTest, SystemThatWouldHaveDiedComesBackStoppedAndEmpty)
{
    SetCullingMode(ParticleSystemCullingMode::PauseAndCatchup);
    m_System->EditSettings().looping = false;
    PlayAndCull(1.0f, 20.0);
    // Particles must exist before the return, or the zero count below would prove nothing.
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    SeeAgain();
    EXPECT_FALSE(m_System->GetState().culled);
    EXPECT_TRUE(m_System->IsStopped());
    EXPECT_FALSE(m_System->IsAlive());
    EXPECT_EQ(m_System->GetParticleCount(), 0u);
}

TEST_F(ParticleSystemCullingTest, CatchUpReplaysUpToTheStopThenWithoutEmission)
{
    SetCullingMode(ParticleSystemCullingMode::PauseAndCatchup);
    // No time is simulated before the cull, so the particles counted later all come from the
    // replay.
    PlayAndCull(0.0f, 3.0);
    ParticleSystemState& state = m_System->GetState();
    // Emission stopped one second after the cull: one second of emission, then two of ageing.
    state.stopEmitting = true;
    // The replay has to run with emission on for its first part, yet the stop flag, the restart
    // flag and the stop time must read the same afterwards.
    state.needRestart = true;
    state.stopTime = -2.0;
    SeeAgain();
    EXPECT_FALSE(state.culled);
    EXPECT_TRUE(state.stopEmitting);
    EXPECT_TRUE(state.needRestart);
    EXPECT_EQ(state.stopTime, -2.0);
    EXPECT_TRUE(m_System->IsPlaying());
    const ParticleSystemParticles& particles = m_System->GetParticles();
    // 10 a second for one second, within one emission's rounding.
    EXPECT_GE(particles.Count(), 9u);
    EXPECT_LE(particles.Count(), 11u);
    const float lifetime = 5.0f;
    for (size_t i = 0; i < particles.Count(); ++i)
    {
        // Converts the age percentage to seconds: 40 is 2 s and 60 is 3 s. Particles born at the
        // cull are 3 s old now, those born just before the stop 2 s, with 0.05 s of slack on
        // either side.
        const float seconds = particles.age[i] / 100.0f * lifetime;
        EXPECT_GE(seconds, 2.0f - 0.05f) << i;
        EXPECT_LE(seconds, 3.0f + 0.05f) << i;
    }
}

// With no stop to split the interval, 2 seconds at 10 a second give 20 particles, one more or
// less.
TEST_F(ParticleSystemCullingTest, CatchUpReplaysTheMissedTimeInOnePartWhileEmitting)
{
    SetCullingMode(ParticleSystemCullingMode::PauseAndCatchup);
    PlayAndCull(0.0f, 2.0);
    SeeAgain();
    EXPECT_FALSE(m_System->GetState().stopEmitting);
    EXPECT_GE(m_System->GetParticleCount(), 19u);
    EXPECT_LE(m_System->GetParticleCount(), 21u);
    EXPECT_TRUE(m_System->IsEmitting());
}

// The time is compared exactly, since any replayed step would move it; the 3 seconds away are
// simply lost.
TEST_F(ParticleSystemCullingTest, PauseResumesWhereItWasWithoutReplay)
{
    SetCullingMode(ParticleSystemCullingMode::Pause);
    PlayAndCull(1.0f, 3.0);
    const size_t count = m_System->GetParticleCount();
    const float time = m_System->GetState().time;
    ASSERT_GT(count, 0u);
    SeeAgain();
    EXPECT_FALSE(m_System->GetState().culled);
    EXPECT_EQ(m_System->GetParticleCount(), count);
    EXPECT_EQ(m_System->GetState().time, time);
    EXPECT_TRUE(m_System->IsPlaying());
    EXPECT_TRUE(m_System->IsEmitting());
}

// While culled, the play state is worked out from elapsed time, not from particles. A one-shot
// counts the half second played: 0.5 + 4 = 4.5 is under 10, while 0.5 + 11 = 11.5 is over. For a
// stopped system only the time since the stop counts, so 4 is within the 5 second lifetime and 6
// is not, however long ago it was culled.
TEST_F(ParticleSystemCullingTest, CulledSystemAnswersItsStateByWhetherItCanStillBeAlive)
{
    struct Case
    {
        std::string name;
        bool looping;
        double culledFor;
        bool stopEmitting;
        double stoppedFor;
        bool alive;
    };
    // Cycle 5 s and lifetime 5 s: a one-shot lives 10 s from its start, a stopped system 5 s past the stop.
    const std::vector<Case> cases = {
        {"one-shot within its cycle and lifetime", false, 4.0, false, 0.0, true},
        {"one-shot past its cycle and lifetime", false, 11.0, false, 0.0, false},
        {"loop culled long ago", true, 100.0, false, 0.0, true},
        {"stopped within a lifetime", true, 100.0, true, 4.0, true},
        {"stopped longer than a lifetime", true, 100.0, true, 6.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_System->EditSettings().looping = c.looping;
        PlayAndCull(0.5f, c.culledFor);
        ParticleSystemState& state = m_System->GetState();
        state.stopEmitting = c.stopEmitting;
        state.stopTime = -c.stoppedFor;
        // The argument is the moment asked about, and 0.0 is the present in these tests.
        EXPECT_EQ(m_System->CanBeAliveAt(0.0), c.alive);
        EXPECT_EQ(m_System->IsPlaying(), c.alive);
        EXPECT_EQ(m_System->IsStopped(), !c.alive);
        EXPECT_EQ(m_System->IsAlive(), c.alive);
        // Clearing the flag alone flips the answer for the expired rows too, which shows that the
        // time-based estimate applies only while culled.
        state.culled = false;
        EXPECT_TRUE(m_System->IsPlaying()) << "unculled, the play state answers";
    }
}
} // namespace ParticleSystemCullingTests
