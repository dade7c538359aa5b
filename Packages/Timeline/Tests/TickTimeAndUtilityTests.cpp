// Tick time's rounding, range and comparisons; hash mixing, frame-rounded clip lengths, mixer weight
// normalisation and unique track names.
#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/HashUtility.h"
#include "Packages/Timeline/Tests/TimelineFixture.h"
#include "Packages/Timeline/TickTime.h"
#include "Packages/Timeline/TimeConstants.h"
#include "Packages/Timeline/WeightUtility.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"
#include "ScriptAPI/Core/Playables/PlayableRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace TimelineTests
{
TEST(TickTime, RoundsSecondsToTheNearestTickTowardZeroAfterAddingAHalf)
{
    struct Case
    {
        double seconds;
        int64_t ticks;
    };
    // The value in ticks plus 0.5 is cut toward zero, which is not symmetric: 0.49 becomes 0.99
    // and gives 0, -1.2 becomes -0.7 and also gives 0, and -1.5 becomes -1.0 and gives -1. A
    // million seconds is 10^18 ticks, which still fits a signed 64-bit count.
    const Case cases[] = {{0.5e-12, 1},   {0.49e-12, 0},   {-1.2e-12, 0},
                          {-1.5e-12, -1}, {1e-6, 1000000}, {1000000.0, 1000000000000000000},
                          {0.0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TickTime::FromSeconds(c.seconds).get_ticks(), c.ticks);
    }
}

TEST(TickTime, RefusesSecondsOutsideTheTickRangeAndNonFiniteOnes)
{
    // 1e7 seconds would be 10^19 ticks, beyond the signed 64-bit maximum of about 9.2 * 10^18. NaN
    // compares false with any bound, so a plain test for being below or above the limits would let
    // it through.
    for (double seconds :
         {1e7, -1e7, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(seconds);
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { TickTime::FromSeconds(seconds); });
        EXPECT_EQ(raised.className, "ArgumentOutOfRangeException");
    }
}

TEST(TickTime, ComparesWithNullAndOtherTypesAsGreaterAndByTicksOtherwise)
{
    const TickTime one = TickTime::FromTicks(1);
    EXPECT_EQ(one.CompareTo(Ref<System::Object>()), 1);
    // A boxed value of another type sorts like null, below any tick time, and raises nothing.
    EXPECT_EQ(one.CompareTo(ScriptRuntime::Box(int32_t{5})), 1);
    EXPECT_EQ(one.CompareTo(ScriptRuntime::Box(TickTime::FromTicks(2))), -1);
    EXPECT_EQ(one.CompareTo(ScriptRuntime::Box(TickTime::FromTicks(1))), 0);
    EXPECT_TRUE(one.Equals(ScriptRuntime::Box(TickTime::FromTicks(1))));
    // The number matches but the boxed type does not, and equality needs both.
    EXPECT_FALSE(one.Equals(ScriptRuntime::Box(int64_t{1})));
    // The hash folds the high half of the count into the low half: 3 in the upper 32 bits and 5 in
    // the lower give 3 ^ 5 = 6.
    EXPECT_EQ(TickTime::FromTicks(int64_t{3} << 32 | 5).GetHashCode(), 3 ^ 5);
    EXPECT_EQ(Utf8(TickTime::FromTicks(-42).ToString()), "-42");
    EXPECT_EQ(TickTime::FromSeconds(10.0).OneTickBefore().get_ticks(), 9999999999999);
}

TEST(HashUtility, CombinesFromTheLeftWithWrapAround)
{
    // With both inputs 0 only the constant 0x9E3779B9 remains, which reads as -1640531527 in a
    // signed 32-bit integer.
    EXPECT_EQ(HashUtility::HashCombine(0, 0), -1640531527);
    EXPECT_EQ(HashUtility::HashCombine(1, 2, 3), HashUtility::HashCombine(HashUtility::HashCombine(1, 2), 3));
    // A negative first value shifts arithmetically.
    const int32_t a = -8;
    // Here -8 >> 2 must be -2; a logical shift would give 0x3FFFFFFE. The expected value is summed
    // in unsigned arithmetic, where wrap-around is defined.
    EXPECT_EQ(HashUtility::HashCombine(a, 0),
              static_cast<int32_t>(static_cast<uint32_t>(a) ^
                                   (0x9E3779B9u + (static_cast<uint32_t>(a) << 6) + static_cast<uint32_t>(-2))));
    // Negative zero has its sign bit set, so hashing its raw bits would not give 0. It equals 0.0f
    // and so must hash the same.
    EXPECT_EQ(HashUtility::FloatHash(-0.0f), 0);
}

TEST(TimeConstants, RoundsAClipLengthToWholeFramesWithTiesToEven)
{
    // 0.125 * 20 is 2.5 frames and goes down to 2, while 0.375 * 20 is 7.5 and goes up to 8: ties
    // take the even frame. 1.03 * 30 is about 30.9 and rounds to 31.
    EXPECT_DOUBLE_EQ(TimeConstants::RoundToFrames(0.125f, 20.0f), 2.0 / 20.0);
    EXPECT_DOUBLE_EQ(TimeConstants::RoundToFrames(0.375f, 20.0f), 8.0 / 20.0);
    EXPECT_DOUBLE_EQ(TimeConstants::RoundToFrames(1.03f, 30.0f), 31.0 / 30.0);
    EXPECT_EQ(TimeConstants::RoundToFrames(0.3f, 0.0f), static_cast<double>(0.3f)) << "no rate: the length itself";
    EXPECT_EQ(TimeConstants::GetAnimationClipLength(nullptr), 0.0);
}

class WeightUtilityTest : public TimelineTest
{
protected:
    void TearDown() override
    {
        // The graph made by the test is destroyed and its deferred releases drained before the
        // base fixture tears down.
        DestroyAllPlayableGraphs();
        ScriptRuntime::DrainDeferredReleases();
        TimelineTest::TearDown();
    }
};

TEST_F(WeightUtilityTest, ScalesWeightsSummingBelowOneUpAndReturnsTheClampedSum)
{
    struct Case
    {
        float weights[2];
        float expected[2];
        float sum;
    };
    // 0.2 and 0.3 are divided by their sum 0.5, and the returned 0.5 is the sum before scaling. A
    // sum of 1.3 leaves the weights alone and is returned as 1. A sum of 0 must not be divided by,
    // so the weights stay 0.
    const Case cases[] = {
        {{0.2f, 0.3f}, {0.4f, 0.6f}, 0.5f}, {{0.7f, 0.6f}, {0.7f, 0.6f}, 1.0f}, {{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f}};
    const PlayableGraphHandle engineGraph = CreatePlayableGraph("weights");
    const auto graph = PlayableHandleCasts::AsScript<QuarnEngine::Playables::PlayableGraph>(engineGraph);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weights[0]);
        // A new two-input mixer for each case, so weights scaled by the previous one do not carry
        // over.
        QuarnEngine::Playables::Playable mixer;
        mixer.Ctor(QuarnEngine::Playables::PlayableHandleRef::Create(graph, 2));
        mixer.GetHandle().SetInputWeight(0, c.weights[0]);
        mixer.GetHandle().SetInputWeight(1, c.weights[1]);
        EXPECT_FLOAT_EQ(WeightUtility::NormalizeMixerWeights(mixer), c.sum);
        EXPECT_FLOAT_EQ(mixer.GetHandle().GetInputWeight(0), c.expected[0]);
        EXPECT_FLOAT_EQ(mixer.GetHandle().GetInputWeight(1), c.expected[1]);
    }
    EXPECT_EQ(WeightUtility::NormalizeMixerWeights(QuarnEngine::Playables::Playable::get_Null()), 0.0f);
}

using UniqueNameTest = TimelineTest;

TEST_F(UniqueNameTest, NumbersATakenNameFromOneOrFromTheNumberAfterItsOwn)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    AddTrack<TestTrack>(timeline, nullptr, "Lights");
    AddTrack<TestTrack>(timeline, nullptr, "Lights (1)");
    AddTrack<TestTrack>(timeline, nullptr, "Camera (3)");
    Ref<System::Collections::Generic::List<QuarnEngine::ScriptableObject>> tracks = timeline->get_trackObjects();
    EXPECT_EQ(Utf8(CreationUtilities::GenerateUniqueActorName(tracks, SCRIPT_STR("Sound"))), "Sound");
    // "Lights" and "Lights (1)" are both taken, so the search goes on to 2.
    EXPECT_EQ(Utf8(CreationUtilities::GenerateUniqueActorName(tracks, SCRIPT_STR("Lights"))), "Lights (2)");
    // Counting starts after the name's own number, giving 4, although "Camera (1)" is free.
    EXPECT_EQ(Utf8(CreationUtilities::GenerateUniqueActorName(tracks, SCRIPT_STR("Camera (3)"))), "Camera (4)");
    // Through the timeline's own track creation too.
    EXPECT_EQ(Utf8(AddTrack<TestTrack>(timeline, nullptr, "Lights")->get_name()), "Lights (2)");
    // A track created without a name takes the name of its type.
    EXPECT_EQ(Utf8(AddTrack<TestTrack>(timeline)->get_name()), "TestTrack");
}
} // namespace TimelineTests
