// The animation-state network provider: published by the legacy animation manager while it runs, it
// packs a component's states into 12-byte records (leaving bytes 1 to 3 as the caller had them) and
// writes them back, and refuses a count past the state count before touching anything.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Legacy/Animation.h"
#include "Modules/Animation/Legacy/AnimationManager.h"
#include "Modules/Animation/Legacy/AnimationState.h"
#include "Modules/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace AnimationStateNetworkProviderTests
{
namespace Record = AnimationStateNetworkRecord;

// Differs from both flag values, 0 and 1, and from a zeroed byte, so any stray write into a buffer
// filled with it shows up.
constexpr uint8_t kUntouched = 0xAB;

class AnimationStateNetworkProviderTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    // Gives the component one state per clip name, and the tests index the states in the order of
    // the names. The clips are marked legacy before SetClips receives them, since this component
    // plays legacy clips.
    Animation& MakeAnimation(const char* name, std::initializer_list<const char*> clipNames)
    {
        Animation& animation = *static_cast<Animation*>(AddComponent(MakeGameObject(name), Animation::GetTypeStatic()));
        dynamic_array<PPtr<AnimationClip>> clips(kMemAnimation);
        for (const char* clipName : clipNames)
        {
            AnimationClip& clip = Make<AnimationClip>(clipName);
            clip.SetLegacy(true);
            clips.push_back(PPtr<AnimationClip>(&clip));
        }
        animation.SetClips(clips);
        return animation;
    }
    // Looks the provider up on each call instead of keeping a pointer, because the manager's
    // cleanup empties the slot.
    static IAnimationStateNetworkProvider& Provider()
    {
        IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
        EXPECT_NE(provider, nullptr);
        return *provider;
    }
    // Copies the bytes because a byte buffer gives no promise of float alignment. The copy is bit
    // for bit, which is why the tests can compare floats with exact equality. The offset is in
    // bytes from the start of the buffer, not of a record.
    static float FloatAt(const std::vector<uint8_t>& buffer, size_t offset)
    {
        float value = 0;
        std::memcpy(&value, buffer.data() + offset, sizeof value);
        return value;
    }
    static void PutFloat(std::vector<uint8_t>& buffer, size_t offset, float value)
    {
        std::memcpy(buffer.data() + offset, &value, sizeof value);
    }
};

// Walks the slot through start, repeated start, cleanup, repeated cleanup and restart. Both
// operations must tolerate being repeated: a second start keeps the same pointer, and a second
// cleanup leaves the slot null.
TEST_F(AnimationStateNetworkProviderTest, TheManagerPublishesOneProviderWhileItRunsAndClearsTheSlotAtCleanup)
{
    ASSERT_NE(AnimationManager::Get(), nullptr);
    IAnimationStateNetworkProvider* running = GetAnimationStateNetworkProvider();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(dynamic_cast<AnimationStateNetworkProvider*>(running), nullptr);
    AnimationManager::Initialize();
    EXPECT_EQ(GetAnimationStateNetworkProvider(), running) << "a second start makes no second provider";

    AnimationManager::Cleanup();
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    AnimationManager::Cleanup();
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);

    // Leaves the manager running as the test found it, and shows that a cleanup does not prevent a
    // later start.
    AnimationManager::Initialize();
    EXPECT_NE(GetAnimationStateNetworkProvider(), nullptr);
}

TEST_F(AnimationStateNetworkProviderTest, WritesEachStatesFlagWeightAndTimeAndLeavesBytesOneToThree)
{
    Animation& animation = MakeAnimation("Flag", {"Wave", "Droop", "Furl"});
    ASSERT_EQ(Provider().GetStateCount(animation), 3);
    struct Case
    {
        bool enabled;
        float weight;
        float time;
    };
    // The values are exact in binary, so they survive the trip through float unchanged. The
    // negative time shows that the record carries the state's time as set, not one wrapped into
    // the clip's range.
    const Case cases[] = {{true, 0.25f, 1.5f}, {false, 0.0f, 0.0f}, {true, 1.0f, -2.0f}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        // Enabling takes the component's current time as well as the flag, as the state notes the
        // moment it was switched on.
        state.SetEnabled(cases[i].enabled, animation.CurrentTime());
        state.SetWeight(cases[i].weight);
        state.SetTime(cases[i].time);
    }
    // One record more than asked for, to show that the last one stays as it was.
    std::vector<uint8_t> buffer(4 * Record::kSize, kUntouched);
    // The buffer holds four 12-byte records, 48 bytes, and three are asked for, so the last 12
    // must come back unchanged.
    Provider().WriteStates(animation, buffer.data(), 3);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(testing::Message() << "state " << i);
        // State 1 starts at byte 12: its flag is byte 12, bytes 13 to 15 keep the fill, and its
        // weight begins at byte 16.
        const size_t base = i * Record::kSize;
        EXPECT_EQ(buffer[base + Record::kEnabledOffset], cases[i].enabled ? 1 : 0);
        for (size_t pad = 1; pad < Record::kWeightOffset; ++pad)
            EXPECT_EQ(buffer[base + pad], kUntouched);
        EXPECT_EQ(FloatAt(buffer, base + Record::kWeightOffset), cases[i].weight);
        EXPECT_EQ(FloatAt(buffer, base + Record::kTimeOffset), cases[i].time);
    }
    // Covers bytes 36 to 47, the fourth record. A write that ran past the count would show here.
    for (size_t b = 3 * Record::kSize; b < buffer.size(); ++b)
        EXPECT_EQ(buffer[b], kUntouched);
}

// Reading goes through the state's own operations rather than storing raw fields, so wrapped time,
// event position and last update time must follow. The count also limits the read: the buffer
// holds three records but only two are asked for.
TEST_F(AnimationStateNetworkProviderTest, ReadingRecordsSetsFlagWeightAndTimeOfTheFirstCountStates)
{
    Animation& animation = MakeAnimation("Sail", {"Billow", "Slack", "Reef"});
    AnimationState& third = *animation.GetStateAtIndex(2);
    third.SetWeight(0.5f);
    third.SetTime(4.0f);
    // The padding keeps the nonzero fill on purpose. State 1 has flag 0 and must read as disabled,
    // which would fail if the flag were taken from all four bytes before the weight.
    std::vector<uint8_t> buffer(3 * Record::kSize, kUntouched);
    const bool enabled[] = {true, false, false};
    // The third weight and time, 9, stand in a record past the count, so seeing either of them in
    // a state would mean that the read went too far.
    const float weights[] = {0.75f, 0.125f, 9.0f};
    const float times[] = {2.5f, 0.5f, 9.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        buffer[i * Record::kSize + Record::kEnabledOffset] = enabled[i] ? 1 : 0;
        PutFloat(buffer, i * Record::kSize + Record::kWeightOffset, weights[i]);
        PutFloat(buffer, i * Record::kSize + Record::kTimeOffset, times[i]);
    }
    Provider().ReadStates(animation, buffer.data(), 2);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(testing::Message() << "state " << i);
        const AnimationState& state = *animation.GetStateAtIndex(i);
        EXPECT_EQ(state.IsEnabled(), enabled[i]);
        EXPECT_EQ(state.GetWeight(), weights[i]);
        EXPECT_EQ(state.GetTime(), times[i]);
        // Set through the state's own time operation: the wrapped time follows and the events are sought.
        EXPECT_EQ(state.GetWrappedTime(), WrapTime(state.GetClipStart(), state.GetClipStop(), state.GetWrapMode(),
                                                   times[i]));
        EXPECT_EQ(state.GetEventPosition(), AnimationState::EventPosition::kSearch);
    }
    // Enabled through the state's enable operation: its next update advances from now.
    EXPECT_EQ(animation.GetStateAtIndex(0)->GetLastGlobalTime(), animation.CurrentTime());
    // The third record's flag is 0 as well, so this line alone would not show that the record was
    // skipped; the weight and time below do, by keeping 0.5 and 4 instead of 9.
    EXPECT_FALSE(third.IsEnabled());
    EXPECT_EQ(third.GetWeight(), 0.5f);
    EXPECT_EQ(third.GetTime(), 4.0);
}

// The count is checked against the state count, and the pointer against the count, before the
// first byte moves, so a refused call has no partial effect in either direction.
TEST_F(AnimationStateNetworkProviderTest, ACountPastTheStatesOrNoBufferIsRefusedBeforeAnythingChanges)
{
    Animation& animation = MakeAnimation("Kite", {"Soar", "Dive"});
    animation.GetStateAtIndex(0)->SetWeight(0.5f);
    struct Case
    {
        const char* name;
        int32_t count;
        bool withBuffer;
        bool refused;
    };
    // With two states, counts 0 to 2 are accepted while 3 and -1 are refused. A null buffer is
    // refused only when at least one record is asked for; with a count of 0 it is accepted
    // silently.
    const Case cases[] = {{"none", 0, true, false},
                          {"all", 2, true, false},
                          {"one past", 3, true, true},
                          {"negative", -1, true, true},
                          {"no buffer", 1, false, true},
                          {"no buffer, none asked", 0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> written(3 * Record::kSize, kUntouched);
        // Zeros make an accepted read visible: state 0 goes from weight 0.5 to 0. Both buffers
        // have room for three records, so the case with one past the end stays within memory.
        std::vector<uint8_t> read(3 * Record::kSize, 0);
        LogCapture log;
        Provider().WriteStates(animation, c.withBuffer ? written.data() : nullptr, c.count);
        Provider().ReadStates(animation, c.withBuffer ? read.data() : nullptr, c.count);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        if (c.refused)
        {
            // One error from the write and one from the read, each tied to the component through
            // its instance ID.
            ASSERT_EQ(entries.size(), 2u);
            for (const CapturedLogEntry& entry : entries)
            {
                EXPECT_EQ(entry.type, LogType::Error);
                EXPECT_EQ(entry.instanceID, animation.GetInstanceID());
                EXPECT_NE(entry.message.find("Animation state records"), core::string::npos);
            }
            EXPECT_EQ(std::vector<uint8_t>(3 * Record::kSize, kUntouched), written);
            EXPECT_EQ(animation.GetStateAtIndex(0)->GetWeight(), 0.5f) << "nothing was read";
        }
        else
        {
            EXPECT_TRUE(entries.empty());
            if (c.count > 0)
                EXPECT_EQ(animation.GetStateAtIndex(0)->GetWeight(), 0.0f) << "the zero record was read";
        }
        // An accepted read has just set this weight to 0, so it is put back for the next case,
        // whose refusal check expects 0.5.
        animation.GetStateAtIndex(0)->SetWeight(0.5f);
    }
}
} // namespace AnimationStateNetworkProviderTests
