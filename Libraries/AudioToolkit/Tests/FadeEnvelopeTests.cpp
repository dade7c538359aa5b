// The fade envelope as a table: each case runs its operations at their clock values, then reads the
// factor, the finished flag and the fading states at a clock value.
#include "Libraries/AudioToolkit/FadeEnvelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace AudioToolkitTests
{
using OstrevanAudio::FadeEnvelope;
using ScriptRuntime::Ref;

namespace
{
// One probe of the envelope. The finished value is compared with both the flag Factor hands out
// and IsFadeOutFinished, so the two must agree.
struct Reading
{
    double clock;
    float factor;
    bool finished;
    bool fadingOut;
    bool fadingIn;
};

// The readings are taken in list order on the one envelope the operations left behind, so only the
// clock changes between them.
struct FadeCase
{
    const char* name;
    std::function<void(FadeEnvelope&)> operations; // run on the envelope, which sets its own clock
    std::vector<Reading> readings;
};

std::vector<FadeCase> Cases()
{
    return {
        {"a fade-out of length 0 is a step at its start",
         [](FadeEnvelope& fade) {
             // The readings stand on either side of clock 2 and not on it, because a zero length
             // yields progress 0 at the start itself and 1 just after. Before the start the fade
             // counts as neither running nor finished.
             fade.set_clock(1.0);
             fade.FadeOut(0.0f, 1.0f); // starts at clock 2
         },
         {{1.5, 1.0f, false, false, false}, {1.999, 1.0f, false, false, false}, {2.001, 0.0f, true, false, false}}},
        {"a second fade-out ending later changes nothing",
         [](FadeEnvelope& fade) {
             fade.set_clock(1.0);
             fade.FadeOut(2.0f, 0.0f); // 1 to 3
             fade.set_clock(2.0);
             // This would end at 7, later than the 3 already set, so it is dropped: clock 2 still
             // reads 1 - 1/2 = 0.5 and clock 3 still reads 0.
             fade.FadeOut(5.0f, 0.0f);
         },
         {{2.0, 0.5f, false, true, false}, {3.0, 0.0f, true, false, false}}},
        {"a second fade-out ending sooner keeps the level and ends at its own end",
         [](FadeEnvelope& fade) {
             fade.set_clock(1.0);
             fade.FadeOut(4.0f, 0.0f); // 1 to 5; at 3 the level is 0.5
             fade.set_clock(3.0);
             // The level 0.5 reached at 3 falls to 0 over the one unit left, so 3.5 reads 0.25. A
             // fade restarted from full level would jump to 1 at 3.
             fade.FadeOut(1.0f, 0.0f); // now ends at 4
         },
         {{3.0, 0.5f, false, true, false}, {3.5, 0.25f, false, true, false}, {4.0, 0.0f, true, false, false}}},
        {"a fade-in cancelling a half-done fade-out goes on from its level",
         [](FadeEnvelope& fade) {
             fade.set_clock(1.0);
             fade.FadeOut(2.0f, 0.0f); // 1 to 3: 0.5 at 2
             fade.set_clock(2.0);
             // The start is moved back by level times length, 0.5 * 2 = 1, so the sound does not
             // jump: 2.5 gives (2.5 - 1) / 2 = 0.75 and the fade ends at 3, not 4. The fade-out is
             // gone, hence fadingOut false.
             fade.FadeIn(2.0f, true); // starts at 1 so it stands at 0.5 now
         },
         {{2.0, 0.5f, false, false, true}, {2.5, 0.75f, false, false, true}, {3.0, 1.0f, false, false, false}}},
        {"a fade-in without cancelling acts with the fade-out",
         [](FadeEnvelope& fade) {
             fade.set_clock(1.0);
             fade.FadeOut(2.0f, 0.0f);
             // The two factors multiply: at 2 the fade-out gives 0.5 and the fade-in (2 - 1) / 4 =
             // 0.25, so the result is 0.125 and both states are true.
             fade.FadeIn(4.0f, false); // 1 to 5
         },
         {{2.0, 0.125f, false, true, true}}},
        {"a fade-in started at clock 0 runs while the clock is below its length",
         [](FadeEnvelope& fade) { fade.FadeIn(2.0f, false); },
         {{0.0, 0.0f, false, false, true}, {1.0, 0.5f, false, false, true}, {2.0, 1.0f, false, false, false}}},
        {"a fade-in starting later gives 1 before its start",
         [](FadeEnvelope& fade) { fade.FadeIn(2.0f, 3.0, false); },
         {{1.0, 1.0f, false, false, false}, {4.0, 0.5f, false, false, true}}},
        {"a finished fade-out gives 0 whatever a fade-in says",
         [](FadeEnvelope& fade) {
             fade.set_clock(1.0);
             fade.FadeOut(1.0f, 0.0f); // 1 to 2
             // Still running at 2.5, so fadingIn stays true although the finished fade-out holds
             // the product at 0.
             fade.FadeIn(4.0f, 1.0, false);
         },
         {{2.5, 0.0f, true, false, true}}},
    };
}
} // namespace

TEST(FadeEnvelopeTest, OperationsAndClockGiveFactorFinishedFlagAndFadingStates)
{
    for (const FadeCase& c : Cases())
    {
        // A new envelope for each case keeps the fades and clock of one from reaching the next.
        Ref<FadeEnvelope> fade = ScriptRuntime::New<FadeEnvelope>();
        c.operations(*fade);
        for (const Reading& reading : c.readings)
        {
            SCOPED_TRACE(std::string(c.name) + " at clock " + std::to_string(reading.clock));
            fade->set_clock(reading.clock);
            bool finished = false;
            EXPECT_NEAR(fade->Factor(ScriptRuntime::Out<bool>(finished)), reading.factor, 1e-5f);
            EXPECT_EQ(finished, reading.finished);
            EXPECT_EQ(fade->IsFadeOutFinished(), reading.finished);
            EXPECT_EQ(fade->IsFadingOut(), reading.fadingOut);
            EXPECT_EQ(fade->IsFadingIn(), reading.fadingIn);
        }
    }
}

TEST(FadeEnvelopeTest, ProgressIsAClampedRatioOrAStepAndResetMakesTheEnvelopeIdle)
{
    // Elapsed time over length, held within 0 and 1: 1/4 is 0.25, -1/4 becomes 0 and 9/4 becomes
    // 1.
    EXPECT_EQ(FadeEnvelope::Progress(1.0f, 4.0f), 0.25f);
    EXPECT_EQ(FadeEnvelope::Progress(-1.0f, 4.0f), 0.0f);
    EXPECT_EQ(FadeEnvelope::Progress(9.0f, 4.0f), 1.0f);
    // With length 0 there is no ratio to take: progress is 0 at elapsed 0 and 1 for the elapsed
    // 0.001 after it.
    EXPECT_EQ(FadeEnvelope::Progress(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(FadeEnvelope::Progress(0.001f, 0.0f), 1.0f);

    Ref<FadeEnvelope> fade = ScriptRuntime::New<FadeEnvelope>();
    fade->set_clock(5.0);
    fade->FadeOut(1.0f, 0.0f);
    fade->FadeIn(1.0f, false);
    EXPECT_TRUE(fade->HasFadeOut());
    fade->Reset();
    EXPECT_FALSE(fade->HasFadeOut());
    // Idle is marked by -1 and not 0, since 0 is a valid start, as the fade-in started at clock 0
    // shows.
    EXPECT_EQ(fade->fadeOutStart, -1.0);
    EXPECT_EQ(fade->fadeInLength, -1.0f);
    EXPECT_EQ(fade->fadeInStart, -1.0);
    // Reset also takes the clock back from 5 to 0, so a caller has to set it again before starting
    // a fade.
    EXPECT_EQ(fade->get_clock(), 0.0);
    EXPECT_EQ(fade->Factor(), 1.0f);
}
} // namespace AudioToolkitTests
