/*
 * Checks a playable's state, its connections and its clock, mostly on small trees built with Make
 * and Playable::Connect. A connection is recorded on both sides, the source's output and the
 * destination's input, and many tests verify that the two agree after a connect, a refusal, a
 * disconnect or a shrink. Port -1 on the destination appends an input, while an index uses an
 * existing one. The clock tests depend on order: an explicit SetTime is consumed by the next
 * AdvanceTime, which then does not move the time.
 */
#include "Runtime/Director/Core/Playable.h"

#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

// A graph of its own per test; every graph and pooled node is gone afterwards.
class PlayableTests : public testing::Test
{
protected:
    void SetUp() override { m_Graph = ResolvePlayableGraph(CreatePlayableGraph("test")); }
    void TearDown() override { DestroyAllPlayableGraphs(); }
    Playable* Make() { return m_Graph->CreatePlayable(kPlayableKindAny); }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(PlayableTests, StartsPlayingAtTimeZeroWhenCreated)
{
    Playable* p = Make();
    EXPECT_EQ(p->GetPlayState(), kPlaybackPlaying);
    EXPECT_EQ(p->GetTime(), 0.0);
    // The largest double serves as the duration until one is set, so a new playable does not run
    // out.
    EXPECT_EQ(p->GetDuration(), std::numeric_limits<double>::max());
    EXPECT_EQ(p->GetSpeed(), 1.0);
    EXPECT_EQ(p->GetOutputCount(), 1);
    EXPECT_EQ(p->GetOutput(0), nullptr);
    EXPECT_EQ(p->GetInputCount(), 0);
    // Compared for equality, so a new playable carrying any further flag would fail here.
    EXPECT_EQ(p->GetFlags(), kPlayableThreadSafe | kPlayableConnectionsChanged);
    EXPECT_EQ(p->GetTimeWrapMode(), kDirectorWrapNone);
    p->Pause();
    EXPECT_EQ(p->GetPlayState(), kPlaybackPaused);
}

TEST_F(PlayableTests, AddsEmptyInputsOfWeightZeroWhenInputCountGrows)
{
    Playable* p = Make();
    p->SetInputCount(3);
    ASSERT_EQ(p->GetInputCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(p->GetInputWeightFromIndex(i), 0.0f);
        EXPECT_TRUE(p->GetInputHandle(i).IsNull());
    }
    // With three inputs the valid indices are 0 to 2: the values are one below, the first one past
    // and one far past.
    for (int32_t bad : {-1, 3, 100})
    {
        // -1 cannot be confused with a stored weight, because negative weights are ignored when
        // set.
        EXPECT_EQ(p->GetInputWeightFromIndex(bad), -1.0f) << bad;
        EXPECT_TRUE(p->GetInputHandle(bad).IsNull()) << bad;
    }
    p->SetInputWeight(1, -0.5f); // negative: ignored
    p->SetInputWeight(7, 0.5f);  // out of range: ignored
    EXPECT_EQ(p->GetInputWeightFromIndex(1), 0.0f);
}

TEST_F(PlayableTests, KeepsSlotWeightWhenConnectingIntoExistingInput)
{
    Playable* a = Make();
    Playable* b = Make();
    Playable* dst = Make();
    dst->SetInputCount(2);
    // Set before connecting, to show that a connection into an existing input keeps the weight
    // already there; an appended input gets 1 instead, as checked below.
    dst->SetInputWeight(1, 0.4f);
    ASSERT_TRUE(Playable::Connect(a, 0, dst, 1));
    EXPECT_EQ(dst->GetInputWeightFromIndex(1), 0.4f);
    EXPECT_EQ(dst->GetInputHandle(1), a->GetHandle());
    EXPECT_EQ(a->GetOutput(0), dst);

    ASSERT_TRUE(Playable::Connect(b, -1, dst, -1));
    ASSERT_EQ(dst->GetInputCount(), 3);
    EXPECT_EQ(dst->GetInputWeightFromIndex(2), 1.0f);
    EXPECT_EQ(dst->GetInput(2).m_SourcePort, 0) << "port -1 names the single output port";
}

TEST_F(PlayableTests, RefusesSecondConnectionWhenOutputIsTaken)
{
    Playable* src = Make();
    Playable* first = Make();
    Playable* second = Make();
    ASSERT_TRUE(Playable::Connect(src, 0, first, -1));
    // Capture starts after the valid connection, so the entry counts below cover the refused ones
    // only.
    LogCapture capture;
    EXPECT_FALSE(Playable::Connect(src, 0, second, -1));
    ASSERT_EQ(capture.GetEntries().size(), 1u);
    EXPECT_EQ(capture.GetEntries()[0].message,
              "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first");
    EXPECT_EQ(src->GetOutput(0), first);
    // The refused call asked for a new input with -1, yet none is left behind on second.
    EXPECT_EQ(second->GetInputCount(), 0);

    // A new playable has one output, port 0, so port 1 does not exist.
    EXPECT_FALSE(Playable::Connect(Make(), 1, second, -1));
    ASSERT_EQ(capture.GetEntries().size(), 2u);
    EXPECT_EQ(capture.GetEntries()[1].message, "attempting to explicitly set an output connection to a non-existing port");
}

TEST_F(PlayableTests, FreesSourceOutputWhenDestinationInputDoesNotExist)
{
    Playable* src = Make();
    Playable* dst = Make();
    LogCapture capture;
    // dst has no inputs, so index 5 fails on the destination side. The source side must not stay
    // linked, or src would name a playable it does not feed.
    EXPECT_FALSE(Playable::Connect(src, 0, dst, 5));
    EXPECT_EQ(src->GetOutput(0), nullptr);
    EXPECT_TRUE(capture.GetEntries().empty()) << "the input side fails without a message";
    EXPECT_TRUE(Playable::Connect(src, 0, dst, -1)) << "the output is free again";
}

TEST_F(PlayableTests, DisconnectsBothSidesWhenInputIsDisconnected)
{
    Playable* src = Make();
    Playable* dst = Make();
    ASSERT_TRUE(Playable::Connect(src, 0, dst, -1));
    dst->DisconnectInput(0);
    EXPECT_EQ(src->GetOutput(0), nullptr);
    EXPECT_EQ(dst->GetInput(0).m_Source, nullptr);
    // The input itself survives with its weight; only the source and its port are reset.
    EXPECT_EQ(dst->GetInput(0).m_Weight, 1.0f);
    EXPECT_EQ(dst->GetInput(0).m_SourcePort, -1);

    LogCapture capture;
    dst->DisconnectInput(4);
    src->DisconnectOutput(-2);
    ASSERT_EQ(capture.GetEntries().size(), 2u);
    EXPECT_EQ(capture.GetEntries()[0].message, "Attempt to disconnect invalid input (4)");
    EXPECT_EQ(capture.GetEntries()[1].message, "Attempt to disconnect invalid output (-2)");
}

TEST_F(PlayableTests, FreesSourcesWhenInputCountShrinks)
{
    Playable* src = Make();
    Playable* dst = Make();
    dst->SetInputCount(2);
    ASSERT_TRUE(Playable::Connect(src, 0, dst, 1));
    // Going from 2 inputs to 1 drops index 1, the one src feeds.
    dst->SetInputCount(1);
    EXPECT_EQ(src->GetOutput(0), nullptr) << "the dropped input must not leave the source naming dst";
    EXPECT_TRUE(Playable::Connect(src, 0, Make(), -1));
}

TEST_F(PlayableTests, AdvancesClockByWrapMode)
{
    // The columns are the wrap mode, the duration, the starting time, the step, the expected time,
    // and the flags that must be set and must be clear afterwards.
    struct Case { int32_t wrap; double duration, start, dt, time; uint32_t flagsSet, flagsClear; };
    // Loop takes the remainder: 1.5 + 1.0 = 2.5 over a duration of 2.0 gives 0.5. A zero duration
    // stays at 0 and counts as wrapped. None and Hold both stop at the duration, 0.8 + 0.5 giving
    // 1.0, but None marks the playable done and Hold marks it held. Mode 7 matches no named mode
    // here, so the time runs past the end to 1.3 and neither flag is raised.
    const Case cases[] = {
        {kDirectorWrapLoop, 2.0, 1.5, 1.0, 0.5, kPlayableWrapped, kPlayableDone},
        {kDirectorWrapLoop, 0.0, 0.0, 0.1, 0.0, kPlayableWrapped, 0},
        {kDirectorWrapLoop, 2.0, 0.5, 1.0, 1.5, 0, kPlayableWrapped},
        {kDirectorWrapNone, 1.0, 0.8, 0.5, 1.0, kPlayableDone, 0},
        {kDirectorWrapNone, 1.0, 0.2, 0.5, 0.7, 0, kPlayableDone},
        {kDirectorWrapHold, 1.0, 0.8, 0.5, 1.0, kPlayableHeldAtEnd, kPlayableDone},
        {kDirectorWrapHold, 1.0, 0.1, 0.5, 0.6, 0, kPlayableHeldAtEnd},
        {7, 1.0, 0.8, 0.5, 1.3, 0, kPlayableDone | kPlayableWrapped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " duration " << c.duration << " from " << c.start);
        Playable* p = Make();
        p->SetTimeWrapMode(c.wrap);
        p->SetDuration(c.duration);
        p->SetTime(c.start);
        // Without this call the step below would be swallowed by the pending set and the time
        // would stay at the start.
        p->AdvanceTime(0.0); // consumes the explicit set
        EXPECT_FALSE(p->HasFlag(kPlayableTimeAdvanced));
        p->AdvanceTime(c.dt);
        EXPECT_DOUBLE_EQ(p->GetTime(), c.time);
        // The previous time is the start value itself, not a wrapped or clamped one.
        EXPECT_DOUBLE_EQ(p->GetPreviousTime(), c.start);
        EXPECT_EQ(p->GetFlags() & c.flagsSet, c.flagsSet);
        EXPECT_EQ(p->GetFlags() & c.flagsClear, 0u);
        EXPECT_TRUE(p->HasFlag(kPlayableTimeAdvanced));
    }
}

TEST_F(PlayableTests, StaysDoneWhenTimeIsSetBack)
{
    Playable* p = Make();
    p->SetDuration(1.0);
    // No explicit set is pending on a new playable, so this first advance moves the clock past the
    // duration of 1.0.
    p->AdvanceTime(2.0);
    ASSERT_TRUE(p->IsDone());
    p->SetTime(0.0);
    // The pending set absorbs this step, so the time reads 0.0 and not 0.1, and the done flag
    // outlives the move back.
    p->AdvanceTime(0.1);
    EXPECT_TRUE(p->IsDone());
    EXPECT_EQ(p->GetTime(), 0.0) << "an explicit set holds through the next advance";
}

TEST_F(PlayableTests, PropagatesSetTimeToInputsOnlyWhenAsked)
{
    Playable* root = Make();
    Playable* mid = Make();
    Playable* leaf = Make();
    ASSERT_TRUE(Playable::Connect(mid, 0, root, -1));
    ASSERT_TRUE(Playable::Connect(leaf, 0, mid, -1));
    root->SetTime(3.0);
    EXPECT_EQ(mid->GetTime(), 0.0);
    root->SetPropagateSetTime(true);
    // Propagation is decided per playable: root's setting carries the time to mid, and mid needs
    // its own to pass it on to leaf.
    mid->SetPropagateSetTime(true);
    root->SetTime(4.0);
    EXPECT_EQ(mid->GetTime(), 4.0);
    EXPECT_EQ(leaf->GetTime(), 4.0);
}

TEST_F(PlayableTests, SetsWeightOfFirstInputFedBySource)
{
    Playable* src = Make();
    Playable* other = Make();
    Playable* dst = Make();
    ASSERT_TRUE(Playable::Connect(other, 0, dst, -1));
    ASSERT_TRUE(Playable::Connect(src, 0, dst, -1));
    // src feeds input 1, so input 0, fed by other, keeps the weight of 1 it got when appended.
    dst->SetInputWeightOfSource(src, 0.25f);
    dst->SetInputWeightOfSource(Make(), 0.75f); // not an input: nothing
    EXPECT_EQ(dst->GetInputWeightFromIndex(0), 1.0f);
    EXPECT_EQ(dst->GetInputWeightFromIndex(1), 0.25f);
}

TEST_F(PlayableTests, FreesReplacedSourceWhenAnotherIsConnectedIntoItsInput)
{
    Playable* a = Make();
    Playable* b = Make();
    Playable* dst = Make();
    dst->SetInputCount(1);
    ASSERT_TRUE(Playable::Connect(a, 0, dst, 0));
    ASSERT_TRUE(Playable::Connect(b, 0, dst, 0));
    EXPECT_EQ(dst->GetInputHandle(0), b->GetHandle());
    EXPECT_EQ(a->GetOutput(0), nullptr) << "a no longer feeds dst, so it must not name it";
    EXPECT_TRUE(Playable::Connect(a, 0, Make(), -1)) << "a's output is free for another playable";

    // An absent source into the input disconnects b the same way.
    ASSERT_TRUE(Playable::Connect(nullptr, 0, dst, 0));
    EXPECT_EQ(b->GetOutput(0), nullptr);
    // Deleting dst now leaves nothing pointing at it (a use after free under the sanitizer otherwise).
    m_Graph->DestroyPlayable(dst->GetHandle());
    m_Graph->FlushDestroyedPlayables();
    m_Graph->DestroyPlayable(b->GetHandle());
    m_Graph->FlushDestroyedPlayables();
    // Four playables were made: a, b, dst and the unnamed one a now feeds. dst and b are
    // destroyed, which leaves two.
    EXPECT_EQ(m_Graph->GetPlayableCount(), 2u);
}

TEST_F(PlayableTests, ReportsDelayedUntilPlayOrPauseClearsTheDelay)
{
    Playable* p = Make();
    p->SetDelay(0.5);
    EXPECT_EQ(p->GetPlayState(), kPlaybackDelayed);
    p->Play();
    EXPECT_EQ(p->GetPlayState(), kPlaybackPlaying);
    EXPECT_EQ(p->GetDelay(), 0.0);
    p->Pause();
    // Gives the paused playable a new delay, so the final state shows that Pause drops a delay as
    // Play does.
    p->SetDelay(1.0);
    p->Pause();
    EXPECT_EQ(p->GetPlayState(), kPlaybackPaused);
}
