// Variant picking with a seeded engine generator: one variant under every rule, rule 0, the in-order
// rules with their wrap, no repeats and weighted frequencies, the alternating parity, a line ending short
// of 1, and the per-object rule with and without an audio object.
#include "Libraries/AudioToolkit/Tests/AudioModelFixture.h"
#include "Libraries/AudioToolkit/VariantPicker.h"
#include "ScriptAPI/Core/Random.h"

#include <array>
#include <cmath>

namespace AudioToolkitTests
{
using OstrevanAudio::PickRule;
using OstrevanAudio::VariantPicker;

namespace
{
constexpr int32_t kRuleCount = 9;

} // namespace

class VariantPickerTest : public AudioModelTest
{
protected:
    void SetUp() override
    {
        AudioModelTest::SetUp();
        QuarnEngine::Random::InitState(1234);
    }
    static Ref<SoundEntry> Weighted(std::vector<float> weights)
    {
        std::vector<Ref<AudioVariant>> variants;
        for (float weight : weights)
            variants.push_back(ReferenceVariant("target", weight));
        Ref<SoundEntry> entry = Entry("e", variants);
        entry->NormalizeWeights();
        return entry;
    }
    static int32_t PickIndex(const Ref<SoundEntry>& entry, PickRule rule,
                             const Ref<OstrevanAudio::AudioObject>& audioObject = {})
    {
        return VariantPicker::PickOne(entry, static_cast<int32_t>(rule), audioObject)->index;
    }
};

TEST_F(VariantPickerTest, OneVariantIsPickedByEveryRuleAndRuleNoneGivesNothingFromTwoVariants)
{
    Ref<SoundEntry> single = Weighted({1.0f});
    for (int32_t rule = 0; rule < kRuleCount; ++rule)
    {
        SCOPED_TRACE(rule);
        Ref<VariantPicker::Variants> picked = VariantPicker::Pick(single, rule, {});
        ASSERT_EQ(picked->Length(), 1);
        EXPECT_EQ((*picked)[0]->index, 0);
    }
    Ref<SoundEntry> two = Weighted({1.0f, 1.0f});
    two->lastVariantIndex = 1;
    EXPECT_EQ(VariantPicker::Pick(two, static_cast<int32_t>(PickRule::None), {})->Length(), 0);
    EXPECT_EQ(two->lastVariantIndex, 1) << "the slot is untouched";
    EXPECT_EQ(VariantPicker::Pick(two, static_cast<int32_t>(PickRule::Together), {})->Length(), 2);
    EXPECT_EQ(VariantPicker::Pick(Entry("empty"), static_cast<int32_t>(PickRule::Weighted), {})->Length(), 0);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { VariantPicker::PickOne(two, 0, {}); }).className,
              "InvalidOperationException");
}

TEST_F(VariantPickerTest, InOrderStartsAtZeroAndWraps)
{
    Ref<SoundEntry> entry = Weighted({1.0f, 1.0f, 1.0f});
    const int32_t expected[] = {0, 1, 2, 0, 1};
    for (int32_t index : expected)
        EXPECT_EQ(PickIndex(entry, PickRule::InOrder), index);
    Ref<SoundEntry> randomFirst = Weighted({1.0f, 1.0f, 1.0f});
    const int32_t first = PickIndex(randomFirst, PickRule::InOrderRandomFirst);
    EXPECT_EQ(PickIndex(randomFirst, PickRule::InOrderRandomFirst), (first + 1) % 3);
}

TEST_F(VariantPickerTest, NoRepeatNeverRepeatsAndFollowsTheWeights)
{
    // Weights 1, 2, 3, 4: without repeats the chance of a variant is the weighted chance of it given the
    // previous is excluded, averaged over where the chain stands; measured against an exact Markov chain.
    const std::vector<float> weights = {1.0f, 2.0f, 3.0f, 4.0f};
    Ref<SoundEntry> entry = Weighted(weights);
    constexpr int32_t kPicks = 10000;
    std::array<int32_t, 4> counts{};
    int32_t previous = -1;
    for (int32_t i = 0; i < kPicks; ++i)
    {
        const int32_t picked = PickIndex(entry, PickRule::WeightedNoRepeat);
        ASSERT_NE(picked, previous) << "pick " << i;
        ++counts[static_cast<size_t>(picked)];
        previous = picked;
    }
    // The chain's stationary shares: p_j proportional to w_j (S - w_j) for weights summing to S.
    const float sum = 10.0f;
    float norm = 0.0f;
    for (float w : weights)
        norm += w * (sum - w);
    for (size_t j = 0; j < weights.size(); ++j)
    {
        const float expected = weights[j] * (sum - weights[j]) / norm;
        EXPECT_NEAR(static_cast<float>(counts[j]) / kPicks, expected, 0.02f) << "variant " << j;
    }
}

TEST_F(VariantPickerTest, AlternatingAfterAnEvenIndexGivesOddIndicesOrTheLast)
{
    Ref<SoundEntry> entry = Weighted({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    for (int32_t i = 0; i < 500; ++i)
    {
        entry->lastVariantIndex = 2;
        const int32_t picked = PickIndex(entry, PickRule::WeightedAlternating);
        EXPECT_TRUE(picked == 1 || picked == 3 || picked == 4) << picked;
    }
    entry->lastVariantIndex = -1;
    const int32_t first = PickIndex(entry, PickRule::WeightedAlternating);
    EXPECT_TRUE(first % 2 == 0) << "no previous pick: the even indices, got " << first;
}

TEST_F(VariantPickerTest, ALineEndingBelowOneStillGivesAValidIndex)
{
    Ref<SoundEntry> entry = Weighted({1.0f, 1.0f, 1.0f});
    for (int32_t i = 0; i < entry->variants->Length(); ++i)
        (*entry->variants)[i]->cumulativeWeight *= 0.5f; // the line ends at 0.5
    for (int32_t rule : {1, 2, 8})
        for (int32_t i = 0; i < 200; ++i)
        {
            const int32_t picked = PickIndex(entry, static_cast<PickRule>(rule));
            EXPECT_TRUE(picked >= 0 && picked < 3) << picked;
        }
    // What no earlier index wins would fall to the last index: after a pick of the last, it goes to the
    // last index that could have won instead, so the pick still does not repeat.
    for (int32_t i = 0; i < 200; ++i)
    {
        entry->lastVariantIndex = 2;
        EXPECT_NE(PickIndex(entry, PickRule::WeightedNoRepeat), 2);
    }
}

TEST_F(VariantPickerTest, PerObjectOrderFollowsTheAudioObjectsSlotAndWithoutOneTakesTheFirst)
{
    Ref<SoundEntry> entry = Weighted({1.0f, 1.0f, 1.0f});
    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(Str("played"));
    Ref<OstrevanAudio::AudioObject> played = holder->AddComponent<OstrevanAudio::AudioObject>();
    played->lastVariantIndex = 2;
    EXPECT_EQ(PickIndex(entry, PickRule::InOrderPerObject, played), 0);
    EXPECT_EQ(PickIndex(entry, PickRule::InOrderPerObject, played), 1);
    EXPECT_EQ(played->lastVariantIndex, 1);
    EXPECT_EQ(entry->lastVariantIndex, -1) << "the object's slot, not the entry's";
    EXPECT_EQ(PickIndex(entry, PickRule::InOrderPerObject), 0);
    EXPECT_EQ(PickIndex(entry, PickRule::InOrderPerObject), 0);
    EXPECT_EQ(entry->lastVariantIndex, 0);

    Ref<VariantPicker::Variants> pair = VariantPicker::Pick(entry, static_cast<int32_t>(PickRule::PairNoRepeat), played);
    ASSERT_EQ(pair->Length(), 2);
    EXPECT_NE((*pair)[0]->index, (*pair)[1]->index);
    EXPECT_EQ(played->lastVariantIndex, (*pair)[1]->index);
    QuarnEngine::Object::DestroyImmediate(holder);
}
} // namespace AudioToolkitTests
