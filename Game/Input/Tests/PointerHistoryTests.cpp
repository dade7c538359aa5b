// The pointer history: sampling at most 31 times a second in a ring of 32, the clamped sample look-up,
// and the release point that undoes a last-moment drift off a grid point the pointer rested on.
#include "Game/Input/PointerHistory.h"

#include <gtest/gtest.h>

namespace GameTests
{
using Brenvik::PointerHistory;
using Brenvik::PointerSample;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

namespace
{
// Feeds the history samples with explicit times, so the results don't depend on a clock. The tests
// read back the count, single samples counted backwards from the newest, and the point chosen for
// a release. Rest builds the usual path for the release test: a stay on one point and then a move
// of 20 pixels, half a grid unit, to another.
constexpr double kSampleStep = 0.0625; // exact in binary, above 1/31 s
const Vector2 kRestScreen{10, 10};
const Vector2 kRestGrid{1, 1};
const Vector2 kDriftScreen{30, 10};
const Vector2 kDriftGrid{1.5f, 1};

// Samples every kSampleStep from 1 s: `restSteps` on the rest point, then `driftSteps` on the drift point.
void Rest(PointerHistory& history, int restSteps, int driftSteps)
{
    // The time runs on through both loops, so the drift follows the rest without a gap. Ten rest
    // samples span nine steps, 0.5625 s.
    double t = 1.0;
    for (int i = 0; i < restSteps; ++i, t += kSampleStep)
        history.AddSampleAt(t, kRestScreen.x, kRestScreen.y, kRestGrid.x, kRestGrid.y);
    for (int i = 0; i < driftSteps; ++i, t += kSampleStep)
        history.AddSampleAt(t, kDriftScreen.x, kDriftScreen.y, kDriftGrid.x, kDriftGrid.y);
}
} // namespace

TEST(PointerHistory, KeepsOneSamplePerThirtyFirstOfASecondAndTheNewestThirtyTwo)
{
    Ref<PointerHistory> history = ScriptRuntime::New<PointerHistory>();
    history->AddSampleAt(1.0, 0, 0, 0, 0);
    history->AddSampleAt(1.03, 9, 9, 9, 9);
    EXPECT_EQ(history->get_Count(), 1) << "a sample within 1/31 s of the last is dropped";
    // Only 0.01 s after the dropped sample but 0.04 s after the kept one, so the interval counts
    // from the last sample kept.
    history->AddSampleAt(1.04, 1, 0, 1, 0);
    EXPECT_EQ(history->get_Count(), 2);
    // Together with the two above this makes 40 samples whose screenX is their number. The newest
    // 32 remain, from 39 at index 0 back to 8 at index 31.
    for (int i = 2; i < 40; ++i)
        history->AddSampleAt(1.0 + kSampleStep * i, static_cast<float>(i), 0, 0, 0);
    EXPECT_EQ(history->get_Count(), PointerHistory::kCapacity);
    EXPECT_EQ(history->GetSample(0).screenX, 39.0f);
    EXPECT_EQ(history->GetSample(31).screenX, 8.0f);
    history->Clear();
    EXPECT_EQ(history->get_Count(), 0);
    // With no samples to go by, the given point comes back unchanged.
    EXPECT_EQ(history->GetStablePosition(Vector2{2, 2}), (Vector2{2, 2}));
}

TEST(PointerHistory, GetSampleClampsItsIndex)
{
    Ref<PointerHistory> history = ScriptRuntime::New<PointerHistory>();
    const PointerSample none = history->GetSample(0);
    EXPECT_EQ(none.screenX, 0.0f);
    EXPECT_EQ(none.time, 0.0);
    for (int i = 0; i < 5; ++i)
        history->AddSampleAt(1.0 + kSampleStep * i, static_cast<float>(i), 0, 0, 0);
    struct Case
    {
        int back;
        float screenX;
    };
    // Five samples hold 0 to 4, with the newest at index 0. A negative index gives the newest, 4,
    // and anything from 4 upwards the oldest, 0.
    const Case cases[] = {{-3, 4}, {0, 4}, {1, 3}, {4, 0}, {5, 0}, {31, 0}, {100, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.back);
        EXPECT_EQ(history->GetSample(c.back).screenX, c.screenX);
    }
}

TEST(PointerHistory, ReleaseUndoesOnlyAShortDriftAfterALongRest)
{
    struct Case
    {
        const char* what;
        int restSteps, driftSteps;
        bool rested;
    };
    // A rest of 0.31 s is long enough and one of 0.19 s is not, while five drift samples count as
    // a real move even after a long rest. Without a drift there is nothing to undo.
    const Case cases[] = {{"0.56 s rest, one drift sample", 10, 1, true},
                          {"0.31 s rest, one drift sample", 6, 1, true},
                          {"0.56 s rest, a long move", 10, 5, false},
                          {"0.19 s rest, one drift sample", 4, 1, false},
                          {"no drift", 10, 0, false},
                          {"one sample", 1, 0, false},
                          {"none", 0, 0, false}};
    // Matches neither the rest nor the drift point, so getting it back shows that the release was
    // left alone.
    const Vector2 released{99, 99};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<PointerHistory> history = ScriptRuntime::New<PointerHistory>();
        Rest(*history, c.restSteps, c.driftSteps);
        EXPECT_EQ(history->GetStablePosition(released), c.rested ? kRestScreen : released);
    }
}
} // namespace GameTests
