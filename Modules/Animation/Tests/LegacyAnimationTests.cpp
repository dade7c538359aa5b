// The legacy animation component, its states and their curve binding: wrapping and stepping time,
// fading and stopping, events in play order when receivers change the speed, the blend by layer and
// weight (additive on top), what binds where, queueing, culling and the stored form.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Legacy/Animation.h"
#include "Modules/Animation/Legacy/AnimationBinder.h"
#include "Modules/Animation/Legacy/AnimationManager.h"
#include "Modules/Animation/Legacy/AnimationState.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Animation/Animation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace LegacyAnimationTests
{
using AnimationTests::Record;
using testing::ElementsAre;

// Absolute bound for the EXPECT_NEAR checks, which compare times and poses that went through float
// arithmetic. Values a state should hold exactly are compared with EXPECT_FLOAT_EQ or EXPECT_EQ
// instead.
constexpr float kTolerance = 1e-4f;

class LegacyAnimationTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    // The base fixture is set up first, since the clock is read from whatever time manager exists
    // after that.
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        // The callback is static and outlives a test, so a handler left from an earlier one would
        // still run here and reach for that test's state.
        Record::s_OnCue = nullptr;
        // Playing a state takes no time argument, so the offsets in the tests only come out right
        // if they count from the time manager's current time. Without a time manager the count
        // starts at 0.
        m_Now = GetTimeManagerIfExists() != nullptr ? GetTimeManagerIfExists()->GetCurTime() : 0.0;
    }
    void TearDown() override
    {
        // Cleared before the base fixture tears down, because the handlers set by tests
        // dereference pointers to states that belong to components of the finished test.
        Record::s_OnCue = nullptr;
        AnimatorFixture::TearDown();
    }

    // A legacy clip whose position curve on path goes linearly from `from` at 0 to `to` at length.
    AnimationClip& MakeClip(const char* name, const char* path, Vector3f from, Vector3f to, float length = 1,
                            int32_t wrapMode = LegacyWrapMode::kOnce)
    {
        AnimationClip& clip = Make<AnimationClip>(name);
        clip.SetLegacy(true);
        clip.SetWrapMode(wrapMode);
        AddPosition(clip, path, from, to, length);
        return clip;
    }
    // Adds one more two-key position curve to an existing clip. With linear segments the value at
    // time t is from + (to - from) * t / length, so a curve from 0 to 4 over one second gives 2 at
    // 0.5. The order of these calls is also the order in which the tests expect the bound records.
    static void AddPosition(AnimationClip& clip, const char* path, Vector3f from, Vector3f to, float length = 1)
    {
        AnimationCurveTpl<Vector3f> curve(kMemAnimation);
        curve.AddKey(KeyframeTpl<Vector3f>(0, from));
        curve.AddKey(KeyframeTpl<Vector3f>(length, to));
        // Tests read poses between the two keys, so the segment has to be a straight line for the
        // expected numbers to hold.
        curve.SetAllSegmentsLinear();
        clip.AddPositionCurve(curve, path);
        // Called after the curve is in the clip, so that the clip takes note of the changed curve
        // set. A further AddPosition on the same clip repeats it.
        clip.ClipWasModified(false);
    }
    // Adds a float curve from 0 to 1 over one second. Its segments are not made linear as in
    // AddPosition; the one test that reads a value from such a curve samples it in the middle, at
    // 0.5.
    static void AddFloat(AnimationClip& clip, const char* path, const TypeRecord* type, const char* attribute)
    {
        AnimationCurveTpl<float> curve(kMemAnimation);
        curve.AddKey(KeyframeTpl<float>(0, 0));
        curve.AddKey(KeyframeTpl<float>(1, 1));
        clip.AddFloatCurve(curve, path, type, attribute);
        clip.ClipWasModified(false);
    }
    // Adds a new Animation component on every call, even if the object already has one. The clips
    // are given in the order in which the tests then address the states, so GetStateAtIndex(0) is
    // the state of the first clip.
    Animation& MakeAnimation(GameObject& gameObject, std::initializer_list<AnimationClip*> clips)
    {
        Animation& animation = *static_cast<Animation*>(AddComponent(gameObject, Animation::GetTypeStatic()));
        dynamic_array<PPtr<AnimationClip>> list(kMemAnimation);
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation.SetClips(list);
        return animation;
    }
    // An event receiver on the game object; events given as (time, text) to OnCue.
    void AddReceiver(GameObject& gameObject)
    {
        // A fatal assertion returns from this helper only. The test that called it goes on, and
        // then fails again at its event expectations.
        ASSERT_NE(AddComponent(gameObject, ::MonoBehaviour::GetTypeStatic(),
                               ScriptRuntime::ClassOf<AnimationTests::EventReceiver>()),
                  nullptr);
    }
    // Replaces the clip's events with calls of OnCue that carry the given text. The receiver
    // records them as "cue:" plus that text, which is what the tests compare. The helper does not
    // sort, so callers list the cues by ascending time.
    static void SetCues(AnimationClip& clip, std::initializer_list<std::pair<float, const char*>> cues)
    {
        dynamic_array<AnimationEvent> events(kMemAnimation);
        for (const auto& cue : cues)
        {
            AnimationEvent event;
            event.time = cue.first;
            event.functionName = "OnCue";
            event.data = cue.second;
            events.push_back(event);
        }
        clip.SetEvents(events.data(), events.size());
    }

    // Start of the test's clock in seconds. It is a double, like the global times passed to the
    // update calls.
    double m_Now = 0;
};

// Compares component by component with non-fatal checks, so one failure still shows the other two
// components. The failure is reported at these lines, not at the caller's.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// --- time ---

TEST(LegacyWrapTime, MapsTimesIntoTheRangeByWrapMode)
{
    // Every row is wrapped into the range 0 to 2. Loop takes off whole lengths, 5 - 2 * 2 = 1, and
    // brings -0.5 up to 1.5. Ping-pong mirrors the odd passes, so 3 becomes 4 - 3 = 1. Once and
    // clamp-forever stop at the ends. The default mode and the raw value 3 pass the time through
    // unchanged. At exactly 2 a loop is already back at 0, while once stays at 2.
    struct Case
    {
        int32_t mode;
        float time;
        float expected;
    } const cases[] = {
        {LegacyWrapMode::kLoop, 5, 1},          {LegacyWrapMode::kLoop, -0.5f, 1.5f},
        {LegacyWrapMode::kPingPong, 3, 1},      {LegacyWrapMode::kPingPong, 5, 1},
        {LegacyWrapMode::kOnce, 5, 2},          {LegacyWrapMode::kOnce, -1, 0},
        {LegacyWrapMode::kClampForever, 5, 2},  {LegacyWrapMode::kClampForever, -1, 0},
        {LegacyWrapMode::kDefault, 5, 5},       {3, 5, 5},
        {LegacyWrapMode::kLoop, 2, 0},          {LegacyWrapMode::kOnce, 2, 2},
        {LegacyWrapMode::kPingPong, 1.5f, 1.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(0, 2, c.mode, c.time), c.expected) << "mode " << c.mode << " time " << c.time;
}

// Follows one state through its whole life on a clip of length 1: playing at 0.6, fading at 0.8,
// and finally stopped with its time and weight reset.
TEST_F(LegacyAnimationTest, AStateOfAClipThatPlaysOnceFadesOutBeforeItsEndAndStopsRewound)
{
    AnimationClip& clip = MakeClip("Once", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    Animation& animation = MakeAnimation(MakeGameObject("Box"), {&clip});
    AnimationState& state = *animation.GetStateAtIndex(0);
    ASSERT_EQ(state.GetWrapMode(), LegacyWrapMode::kOnce);
    // A cross fade of length 0 gives the state its full weight immediately, which the check for
    // weight 1 at 0.6 relies on.
    animation.CrossFadeState(state, 0, LegacyPlayMode::kStopSameLayer, true);
    // With a clip of length 1 the fade out has to begin at 1 - 0.3 = 0.7 to be finished at the
    // end.
    state.SetFadeOutLength(0.3f);
    EXPECT_FALSE(state.UpdateAnimationState(m_Now + 0.6, animation));
    EXPECT_FALSE(state.IsFading());
    EXPECT_FLOAT_EQ(state.GetWeight(), 1);
    // The fade runs from the frame's crossing of 0.7 on, so 0.1 s of it has passed.
    EXPECT_FALSE(state.UpdateAnimationState(m_Now + 0.8, animation));
    EXPECT_TRUE(state.IsFading());
    // The weight has lost 0.1 / 0.3 of its full value, which leaves 2/3. Had the fade started at
    // the time of the update, it would still be 1.
    EXPECT_NEAR(state.GetWeight(), 2.0f / 3.0f, kTolerance);
    bool stopped = false;
    // The end lies 0.2 s further on, at about the fourth step. Rounding may push it to the next
    // one, so the loop runs until the update reports the stop and gives up after ten steps, at
    // 1.3.
    for (int step = 1; step <= 10 && !stopped; ++step)
        stopped = state.UpdateAnimationState(m_Now + 0.8 + 0.05 * step, animation);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetTime(), 0);
    EXPECT_FLOAT_EQ(state.GetWeight(), 0);
    // The time is rewound to 0, but the last wrapped time stays at the end of the clip, so the
    // final pose can still be told from the rewound start.
    EXPECT_FLOAT_EQ(state.GetLastWrappedTime(), 1);
}

// The weight is already 1, so the distance to fade over is 0, and 0 divided by the 2 s fade would
// give a speed of 0. The state uses a very high speed instead. It counts as fading until the next
// update, which ends the fade without changing the weight.
TEST_F(LegacyAnimationTest, FadingToTheCurrentWeightCompletesAtTheNextUpdate)
{
    AnimationClip& clip = MakeClip("Loop", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, LegacyWrapMode::kLoop);
    Animation& animation = MakeAnimation(MakeGameObject("Box"), {&clip});
    AnimationState& state = *animation.GetStateAtIndex(0);
    animation.CrossFadeState(state, 0, LegacyPlayMode::kStopSameLayer, true);
    state.FadeTo(1, 2, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 100000);
    EXPECT_TRUE(state.IsFading());
    state.UpdateAnimationState(m_Now + 0.01, animation);
    EXPECT_FALSE(state.IsFading());
    EXPECT_FLOAT_EQ(state.GetWeight(), 1);
}

// --- blending ---

TEST(LegacyBlendWeights, HigherLayersTakeTheirWeightFirstAndLowerOnesShareTheRest)
{
    // One row holds parallel arrays with one entry per state, listed from the highest layer down.
    // In the second row layer 1 takes 0.25 + 0.25 = 0.5, and the state on layer 0 gets its weight
    // 1 times the remaining 0.5. In the fourth row the state on layer 1 sits out, so layer 0
    // receives everything layer 2 left, 1 - 0.25 = 0.75.
    struct Case
    {
        std::vector<int32_t> layers;
        std::vector<float> weights;
        std::vector<bool> takesPart;
        std::vector<float> expected;
    } const cases[] = {
        {{1, 1, 0}, {0.5f, 0.5f, 1}, {true, true, true}, {0.5f, 0.5f, 0}},
        {{1, 1, 0}, {0.25f, 0.25f, 1}, {true, true, true}, {0.25f, 0.25f, 0.5f}},
        // A state that takes no part between two layers neither opens a group nor adds weight.
        {{1, 0, 0}, {0.5f, 1, 1}, {true, false, true}, {0.5f, 0, 0.5f}},
        {{2, 1, 0}, {0.25f, 1, 1}, {true, false, true}, {0.25f, 0, 0.75f}},
        // A layer summing above 1 is scaled down to 1; nothing below it is left anything.
        {{0, 0}, {1, 1}, {true, true}, {0.5f, 0.5f}},
        {{0}, {0.00005f}, {true}, {0}},
    };
    for (const Case& c : cases)
    {
        // Owns the states for the length of the row; the vector of raw pointers beside it is what
        // the function reads.
        std::vector<std::unique_ptr<AnimationState>> owned;
        std::vector<const AnimationState*> states;
        // A plain bool array, since std::vector<bool> packs its elements and has no bool pointer
        // to hand over.
        std::unique_ptr<bool[]> takesPart(new bool[c.layers.size()]);
        for (size_t i = 0; i < c.layers.size(); ++i)
        {
            owned.push_back(std::make_unique<AnimationState>());
            owned.back()->SetLayer(c.layers[i]);
            owned.back()->SetWeight(c.weights[i]);
            states.push_back(owned.back().get());
            takesPart[i] = c.takesPart[i];
        }
        // Sized beforehand, as the function writes one result per state into it.
        std::vector<float> weights(c.layers.size());
        ComputeLegacyBlendWeights(states.data(), takesPart.get(), states.size(), weights.data());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], kTolerance) << "state " << i;
    }
}

// The base holds x at 5. The nudge has moved by 2 - 0 from its first key at time 1, and at weight
// 0.5 it contributes 1, so the result is 6. A normal blend on the higher layer would give 0.5 * 2
// + 0.5 * 5 = 3.5.
TEST_F(LegacyAnimationTest, AnAdditiveStateAddsItsWeightedChangeFromTheFirstKey)
{
    AnimationClip& base = MakeClip("Base", "", Vector3f(5, 0, 0), Vector3f(5, 0, 0));
    AnimationClip& nudge = MakeClip("Nudge", "", Vector3f(0, 0, 0), Vector3f(2, 0, 0));
    GameObject& box = MakeGameObject("Box");
    Animation& animation = MakeAnimation(box, {&base, &nudge});
    AnimationState& additive = *animation.FindState("Nudge");
    animation.PlayState(*animation.FindState("Base"), LegacyPlayMode::kStopSameLayer);
    additive.SetLayer(1);
    additive.SetBlendMode(LegacyBlendMode::kAdditive);
    // The state is enabled by hand instead of played, so that its weight and time are the ones set
    // here and the base keeps running.
    additive.SetEnabled(true, m_Now);
    additive.SetWeight(0.5f);
    additive.SetTime(1);
    // Sample applies the pose at the current times and does not advance them, so the nudge stays
    // at its end without being stopped for having reached it.
    animation.Sample();
    ExpectNear(box.QueryTransform()->GetLocalPosition(), Vector3f(6, 0, 0));
}

// Runs the same scene on both sides of the limit of 32 active states. The clips hold the same
// constant position and share one layer, so however many take part, their normalized blend has to
// give (1, 2, 3) again; only the path taken differs.
TEST_F(LegacyAnimationTest, ThirtyThreeActiveStatesBlendOverAllStatesAndThirtyTwoThroughTheCache)
{
    for (size_t count : {size_t(32), size_t(33)})
    {
        std::vector<AnimationClip*> clips;
        GameObject& box = MakeGameObject("Box");
        // Built by hand because the fixture's helper takes an initializer list, whose length is
        // fixed when the code is written.
        Animation& animation = *static_cast<Animation*>(AddComponent(box, Animation::GetTypeStatic()));
        dynamic_array<PPtr<AnimationClip>> list(kMemAnimation);
        for (size_t i = 0; i < count; ++i)
            list.push_back(&MakeClip(("Clip" + std::to_string(i)).c_str(), "", Vector3f(1, 2, 3), Vector3f(1, 2, 3)));
        animation.SetClips(list);
        for (size_t i = 0; i < count; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            // Enabled one by one, since playing a state with a stop mode would stop the others on
            // its layer.
            state.SetEnabled(true, m_Now);
            state.SetWeight(1);
        }
        animation.Sample();
        // Tells which path the sample took. With 32 states the cache has to be used, with 33 it
        // must not be.
        EXPECT_EQ(animation.GetLastSampleUsedCache(), count == 32) << count;
        ExpectNear(box.QueryTransform()->GetLocalPosition(), Vector3f(1, 2, 3));
    }
}

// --- events ---

TEST_F(LegacyAnimationTest, ALoopCrossingItsEndDeliversTheRestOfTheClipThenItsStart)
{
    AnimationClip& clip = MakeClip("Loop", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, LegacyWrapMode::kLoop);
    SetCues(clip, {{0.2f, "a"}, {0.4f, "b"}, {0.6f, "c"}, {0.9f, "d"}});
    GameObject& box = MakeGameObject("Box");
    AddReceiver(box);
    Animation& animation = MakeAnimation(box, {&clip});
    AnimationState& state = *animation.GetStateAtIndex(0);
    animation.PlayState(state, LegacyPlayMode::kStopSameLayer);
    // Jumping to 0.5 does not deliver the events it skips: neither "a" at 0.2 nor "b" at 0.4 shows
    // up before "c".
    state.SetTime(0.5f);
    // The time goes from 0.5 to 1.3, which wraps to 0.3. The rest of the first pass holds 0.6 and
    // 0.9, and the start of the second holds 0.2. "b" at 0.4 has not been reached again.
    state.UpdateAnimationState(m_Now + 0.8, animation);
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:c", "cue:d", "cue:a"));
    EXPECT_NEAR(state.GetWrappedTime(), 0.3f, kTolerance);
}

// The unwrapped time runs on while the wrapped one turns round at either end: 1.3 is shown as 0.7,
// 2.1 as 0.1 and 2.3 as 0.3. An event is delivered each time the wrapped time passes it, in
// whichever direction.
TEST_F(LegacyAnimationTest, APingPongTurningAtItsEndDeliversTheEventsOnBothWays)
{
    AnimationClip& clip = MakeClip("Bounce", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, LegacyWrapMode::kPingPong);
    SetCues(clip, {{0.2f, "a"}, {0.8f, "b"}});
    GameObject& box = MakeGameObject("Box");
    AddReceiver(box);
    Animation& animation = MakeAnimation(box, {&clip});
    AnimationState& state = *animation.GetStateAtIndex(0);
    animation.PlayState(state, LegacyPlayMode::kStopSameLayer);
    state.SetTime(0.5f);
    state.UpdateAnimationState(m_Now + 0.8, animation); // up to 1, back down to 0.7
    // "b" at 0.8 is passed on the way up and again on the way down within a single update, so one
    // frame delivers it twice.
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:b", "cue:b"));
    EXPECT_NEAR(state.GetWrappedTime(), 0.7f, kTolerance);
    state.UpdateAnimationState(m_Now + 1.6, animation); // down to 0, back up to 0.1
    // On the way down "a" at 0.2 is passed once. The way back up has come to 0.1 only, so its
    // second delivery waits for the next update.
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:b", "cue:b", "cue:a"));
    state.UpdateAnimationState(m_Now + 1.8, animation); // up to 0.3
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:b", "cue:b", "cue:a", "cue:a"));
}

// The two clips differ in length, 1 and 2, so their states agree only in normalized time. The mean
// of 0.2 and 0.6 is 0.4, which is 0.4 s in the walk and 0.8 s in the run.
TEST_F(LegacyAnimationTest, SynchronizedLayersShareOneNormalizedTimeAndSpeed)
{
    AnimationClip& walk = MakeClip("Walk", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, LegacyWrapMode::kLoop);
    AnimationClip& run = MakeClip("Run", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 2, LegacyWrapMode::kLoop);
    Animation& animation = MakeAnimation(MakeGameObject("Legs"), {&walk, &run});
    AnimationState& walkState = *animation.FindState("Walk");
    AnimationState& runState = *animation.FindState("Run");
    for (AnimationState* state : {&walkState, &runState})
    {
        state->SetEnabled(true, m_Now);
        // Equal weights make the shared time and speed plain averages of the two states.
        state->SetWeight(0.5f);
    }
    walkState.SetTime(0.2f); // normalized 0.2
    runState.SetTime(1.2f);  // normalized 0.6
    animation.SyncLayer(0);
    // Updating at the start time lets no time pass, so the times read below come from the
    // synchronizing alone.
    animation.UpdateAnimation(m_Now);
    EXPECT_NEAR(walkState.GetTime(), 0.4, kTolerance);
    EXPECT_NEAR(runState.GetTime(), 0.8, kTolerance);
    // Speeds 1/1 and 1/2 per normalized second average to 0.75.
    EXPECT_NEAR(walkState.GetSyncedSpeed(), 0.75f, kTolerance);
    EXPECT_NEAR(runState.GetSyncedSpeed(), 1.5f, kTolerance);
}

// An update to 0.8 would pass all three cues. The receiver turns the speed round at "b", so "c" is
// not delivered and the state stays at 0.6, the time of that event, instead of using up the rest
// of the frame.
TEST_F(LegacyAnimationTest, AReceiverReversingTheSpeedStopsDeliveryAtItsEvent)
{
    AnimationClip& clip = MakeClip("Swing", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    SetCues(clip, {{0.2f, "a"}, {0.6f, "b"}, {0.7f, "c"}});
    GameObject& box = MakeGameObject("Box");
    AddReceiver(box);
    Animation& animation = MakeAnimation(box, {&clip});
    // Static, so the handler can reach the state without capturing it. It is assigned separately
    // because a static's initializer runs only once.
    static AnimationState* s_State = nullptr;
    s_State = animation.GetStateAtIndex(0);
    animation.PlayState(*s_State, LegacyPlayMode::kStopSameLayer);
    Record::s_OnCue = [](const std::string& text) {
        if (text == "b")
            s_State->SetSpeed(-s_State->GetSpeed());
    };
    s_State->UpdateAnimationState(m_Now + 0.8, animation);
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:a", "cue:b"));
    EXPECT_NEAR(s_State->GetTime(), 0.6, kTolerance);
    EXPECT_NEAR(s_State->GetWrappedTime(), 0.6f, kTolerance);
    // Backwards from there: the event before it comes next.
    Record::s_OnCue = nullptr;
    // Half a second backwards leads from 0.6 to 0.1 and passes "a" at 0.2. "b", where the state
    // stood, is not delivered a second time.
    s_State->UpdateAnimationState(m_Now + 1.3, animation);
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:a", "cue:b", "cue:a"));
}

// With speed 0 there is no direction to go on in, so the state remembers that it stands on the
// event. The sign of the later speed then decides which neighbour comes next, and the held event
// is not repeated.
TEST_F(LegacyAnimationTest, AReceiverStoppingTheSpeedHoldsTheEventAndALaterSpeedResumesWithItsNeighbour)
{
    struct Case
    {
        float resumeSpeed;
        std::vector<std::string> expected;
    } const cases[] = {
        {1, {"cue:a", "cue:b", "cue:c"}},
        {-1, {"cue:a", "cue:b", "cue:a"}},
    };
    for (const Case& c : cases)
    {
        // The record is shared by the whole test, so without this the second row would begin with
        // the cues of the first.
        Record::s_Events.clear();
        AnimationClip& clip = MakeClip("Hold", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
        SetCues(clip, {{0.2f, "a"}, {0.5f, "b"}, {0.8f, "c"}});
        GameObject& box = MakeGameObject("Box");
        AddReceiver(box);
        Animation& animation = MakeAnimation(box, {&clip});
        static AnimationState* s_State = nullptr;
        // Assigned in every pass, so that the handler stops the state of this row and not that of
        // the one before.
        s_State = animation.GetStateAtIndex(0);
        animation.PlayState(*s_State, LegacyPlayMode::kStopSameLayer);
        Record::s_OnCue = [](const std::string& text) {
            if (text == "b")
                s_State->SetSpeed(0);
        };
        s_State->UpdateAnimationState(m_Now + 0.6, animation);
        EXPECT_EQ(s_State->GetEventPosition(), AnimationState::EventPosition::kHeld);
        EXPECT_NEAR(s_State->GetTime(), 0.5, kTolerance);
        // Uses up 0.1 s while the speed is 0. The resumed update therefore covers 0.4 s, forwards
        // from 0.5 to 0.9 past "c" at 0.8, or backwards to 0.1 past "a" at 0.2.
        s_State->UpdateAnimationState(m_Now + 0.7, animation);
        Record::s_OnCue = nullptr;
        s_State->SetSpeed(c.resumeSpeed);
        s_State->UpdateAnimationState(m_Now + 1.1, animation);
        EXPECT_EQ(Record::s_Events, c.expected) << "resume " << c.resumeSpeed;
    }
}

// --- binding ---

TEST_F(LegacyAnimationTest, BindsEachDistinctCurveOnceWhereItsPathLeads)
{
    GameObject& root = MakeGameObject("Root");
    Transform& a = *MakeGameObject("A", root.QueryTransform()).QueryTransform();
    Transform& a1 = *MakeGameObject("A1", &a).QueryTransform();
    Transform& b = *MakeGameObject("B", root.QueryTransform()).QueryTransform();
    AnimationClip& walk = MakeClip("Walk", "A", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AddPosition(walk, "A/A1", Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    AddPosition(walk, "B", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    AddPosition(walk, "Missing", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The object has no Animator for this curve to reach, so it ends up as an unbound record.
    AddFloat(walk, "", ::Animator::GetTypeStatic(), "Speed");
    // Targets the same transform as the position curve on "A" but stays a record of its own, since
    // its type and attribute differ.
    AddFloat(walk, "A", Transform::GetTypeStatic(), "m_LocalPosition.y");
    AnimationClip& wave = MakeClip("Wave", "A", Vector3f(0, 0, 0), Vector3f(3, 0, 0));
    Animation& animation = MakeAnimation(root, {&walk, &wave});
    AnimationState& walkState = *animation.FindState("Walk");
    AnimationState& waveState = *animation.FindState("Wave");
    waveState.AddMixingTransform(a, true);
    animation.PlayState(walkState, LegacyPlayMode::kStopSameLayer);
    animation.Sample();

    const dynamic_array<LegacyBoundCurve>& bound = animation.GetBoundCurves();
    ASSERT_EQ(bound.size(), 6u); // A, A/A1, B, Missing, Animator "Speed", A's "m_LocalPosition.y"
    // The position curves come first, in the order they were added, followed by the float curves.
    // Curves without a target keep their record with a null object, so later indices do not shift.
    struct Expected
    {
        int32_t type;
        Object* target;
    } const expected[] = {
        {LegacyCurveType::kPosition, &a},
        {LegacyCurveType::kPosition, &a1},
        {LegacyCurveType::kPosition, &b},
        {LegacyCurveType::kUnbound, nullptr},
        {LegacyCurveType::kUnbound, nullptr},
        {LegacyCurveType::kFloat, &a},
    };
    for (size_t i = 0; i < bound.size(); ++i)
    {
        EXPECT_EQ(bound[i].type, expected[i].type) << "record " << i;
        EXPECT_EQ(bound[i].targetObject, expected[i].target) << "record " << i;
    }
    // The wave's own curve shares A's record; its mixing set keeps it off B.
    EXPECT_EQ(walkState.GetCurves()[0], &walk.GetPositionCurves()[0]);
    EXPECT_EQ(waveState.GetCurves()[0], &wave.GetPositionCurves()[0]);
    EXPECT_EQ(waveState.GetCurves()[2], nullptr);
    EXPECT_NE(walkState.GetCurves()[2], nullptr);
    // The float curve points into the transform's stored position and marks A.
    EXPECT_NE(bound[5].target, nullptr);
    EXPECT_THAT(animation.GetAnimatedTransforms(), testing::Contains(&a));
    // "A1" is animated as well but lies below "A", so it is not listed as a root of its own.
    EXPECT_THAT(animation.GetAffectedRootTransforms(), ElementsAre(&a, &b));
    // The rest of the clip plays although one path is missing.
    ExpectNear(b.GetLocalPosition(), Vector3f(0, 0, 0));
    walkState.SetTime(1);
    animation.Sample();
    ExpectNear(b.GetLocalPosition(), Vector3f(0, 0, 1));
    ExpectNear(a1.GetLocalPosition(), Vector3f(0, 1, 0));
}

// The curves have the record order "A", "A/A1", "B" and the root itself. The set holds "A", so a
// recursive entry also lets "A/A1" through, while its sibling and its parent are left out in both
// cases.
TEST_F(LegacyAnimationTest, AMixingSetLimitsAStateToItsTransformAndWhatIsBelow)
{
    GameObject& root = MakeGameObject("Root");
    Transform& a = *MakeGameObject("A", root.QueryTransform()).QueryTransform();
    Transform& a1 = *MakeGameObject("A1", &a).QueryTransform();
    MakeGameObject("B", root.QueryTransform());
    AnimationClip& clip = MakeClip("Reach", "A", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AddPosition(clip, "A/A1", Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    AddPosition(clip, "B", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    AddPosition(clip, "", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    struct Case
    {
        bool recursive;
        std::vector<bool> driven; // A, A/A1, B, root
    } const cases[] = {{true, {true, true, false, false}}, {false, {true, false, false, false}}};
    for (const Case& c : cases)
    {
        // Each row gets a fresh component, so the mixing entry of the first does not carry over
        // into the second.
        Animation& animation = MakeAnimation(root, {&clip});
        AnimationState& state = *animation.GetStateAtIndex(0);
        state.AddMixingTransform(a, c.recursive);
        // Nothing is playing here. Sampling still binds the curves, and the state's table can be
        // read without it being enabled.
        animation.Sample();
        for (size_t i = 0; i < c.driven.size(); ++i)
            EXPECT_EQ(state.GetCurves()[i] != nullptr, c.driven[i]) << "record " << i << " recursive " << c.recursive;
        // Removed before the next row adds its own, so the object does not end up with two
        // Animation components.
        DestroyObjectHighLevel(&animation);
    }
    (void)a1;
}

// An attribute is an optional slot in brackets, the property, and an optional component after the
// dot. The slot defaults to 0. Letters map to indices, r 0, g 1, z 2 and a 3, and for scale and
// offset sx is 0, sy 1 and ox 2. A name without a component is read as a plain float. An unknown
// suffix such as "q" or "red" rejects the whole attribute rather than falling back to the float.
TEST(LegacyMaterialAttributes, ReadTheSlotThePropertyAndTheComponent)
{
    struct Case
    {
        const char* attribute;
        bool binds;
        int32_t type;
        int32_t materialIndex;
        int32_t component;
    } const cases[] = {
        {"_Color.a", true, LegacyCurveType::kMaterialVectorComponent, 0, 3},
        {"[1]._Color.a", true, LegacyCurveType::kMaterialVectorComponent, 1, 3},
        {"_Color.r", true, LegacyCurveType::kMaterialVectorComponent, 0, 0},
        {"_Color.g", true, LegacyCurveType::kMaterialVectorComponent, 0, 1},
        {"_Offset.z", true, LegacyCurveType::kMaterialVectorComponent, 0, 2},
        {"_MainTex.sy", true, LegacyCurveType::kMaterialScaleOffsetComponent, 0, 1},
        {"_MainTex.sx", true, LegacyCurveType::kMaterialScaleOffsetComponent, 0, 0},
        {"_MainTex.ox", true, LegacyCurveType::kMaterialScaleOffsetComponent, 0, 2},
        {"_Glossiness", true, LegacyCurveType::kMaterialFloat, 0, 0},
        {"_Color.q", false, 0, 0, 0},
        {"_Color.red", false, 0, 0, 0},
        {"[2]NoDot", false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        LegacyPropertyBinding binding;
        // Leaves the test at the first mismatch, since the fields of a binding that did not parse
        // say nothing.
        ASSERT_EQ(ParseMaterialAttribute(c.attribute, binding), c.binds) << c.attribute;
        if (!c.binds)
            continue;
        EXPECT_EQ(binding.type, c.type) << c.attribute;
        EXPECT_EQ(binding.materialIndex, c.materialIndex) << c.attribute;
        EXPECT_EQ(binding.component, c.component) << c.attribute;
    }
}

// The clip's position curve takes record 0, so the three material curves are records 1 to 3.
TEST_F(LegacyAnimationTest, MaterialCurvesBindToTheFirstRendererAndWriteOnlyIntoItsSlots)
{
    GameObject& lamp = MakeGameObject("Lamp");
    MakeGameObject("Bare", lamp.QueryTransform());
    Renderer& renderer = *static_cast<Renderer*>(AddComponent(lamp, MeshRenderer::GetTypeStatic()));
    Material* shared = Material::CreateMaterial("Glow");
    Keep(shared);
    // Fills slot 0 only, which leaves the curve for slot 1 with a renderer but no material to
    // write to.
    renderer.SetMaterial(shared, 0);
    AnimationClip& clip = MakeClip("Glow", "", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AddFloat(clip, "", Material::GetTypeStatic(), "_Glow");
    AddFloat(clip, "", Material::GetTypeStatic(), "[1]._Tint.a");
    AddFloat(clip, "Bare", Material::GetTypeStatic(), "_Glow");
    Animation& animation = MakeAnimation(lamp, {&clip});
    animation.PlayState(*animation.GetStateAtIndex(0), LegacyPlayMode::kStopAll);
    // Halfway through a curve from 0 to 1, so the value to be found in the material is 0.5.
    animation.GetStateAtIndex(0)->SetTime(0.5f);
    animation.Sample();
    const dynamic_array<LegacyBoundCurve>& bound = animation.GetBoundCurves();
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[1].type, LegacyCurveType::kMaterialFloat);
    EXPECT_EQ(bound[1].targetObject, &renderer);
    EXPECT_EQ(bound[2].type, LegacyCurveType::kMaterialVectorComponent);
    // The record is bound although the slot is missing. The slot is looked up when a value is
    // written, not while binding.
    EXPECT_EQ(bound[2].materialIndex, 1);
    EXPECT_EQ(bound[3].type, LegacyCurveType::kUnbound); // no renderer on "Bare"
    // The first slot's material became the renderer's own copy with the value; slot 1 does not exist.
    Material* written = renderer.GetMaterial(0);
    ASSERT_NE(written, nullptr);
    // Animating must not change the shared material, which other renderers may use as well.
    EXPECT_NE(written, shared);
    Keep(written);
    EXPECT_NEAR(written->GetFloat(bound[1].propertyID), 0.5f, kTolerance);
    // Writing to the missing slot reports false and leaves the renderer as it is.
    EXPECT_FALSE(AnimationBinder::SetFloatValue(bound[2], 1));
}

// Equal weights of 90 and 0 degrees about Y must give a rotation of 45 degrees. Both curves are
// constant, so the time at which they are sampled does not matter.
TEST_F(LegacyAnimationTest, EulerCurvesBlendAsRotations)
{
    GameObject& box = MakeGameObject("Box");
    AnimationClip& turned = Make<AnimationClip>("Turned");
    AnimationClip& straight = Make<AnimationClip>("Straight");
    for (auto [clip, degrees] : {std::pair{&turned, 90.0f}, std::pair{&straight, 0.0f}})
    {
        clip->SetLegacy(true);
        AnimationCurveTpl<Vector3f> curve(kMemAnimation);
        curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, degrees, 0)));
        curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(0, degrees, 0)));
        clip->AddEulerCurve(curve, "");
        clip->ClipWasModified(false);
    }
    Animation& animation = MakeAnimation(box, {&turned, &straight});
    for (size_t i = 0; i < 2; ++i)
    {
        animation.GetStateAtIndex(i)->SetEnabled(true, m_Now);
        animation.GetStateAtIndex(i)->SetWeight(0.5f);
    }
    animation.Sample();
    ASSERT_EQ(animation.GetBoundCurves()[0].type, LegacyCurveType::kEuler);
    // The curve keys are in degrees while this conversion takes radians, hence the factor on the
    // expected 45.
    const Quaternionf half = EulerToQuaternion(Vector3f(0, 45 * 0.017453292f, 0), EulerOrder::ZXY);
    const Quaternionf actual = box.QueryTransform()->GetLocalRotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. For unit quaternions a magnitude of 1 means equal rotations.
    EXPECT_NEAR(std::fabs(Dot(actual, half)), 1, kTolerance);
}

// --- the component ---

TEST_F(LegacyAnimationTest, AComponentWithoutClipsHasNoStatesAndNeverJoinsAList)
{
    GameObject& box = MakeGameObject("Box");
    Animation& animation = *static_cast<Animation*>(AddComponent(box, Animation::GetTypeStatic()));
    EXPECT_EQ(animation.GetStateCount(), 0u);
    EXPECT_FALSE(animation.IsInManagerList());
    // Drops whatever the set-up logged, so that the check below sees the play call alone.
    m_Log.Clear();
    EXPECT_FALSE(animation.PlayDefaultClip(LegacyPlayMode::kStopAll));
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

// Visibility is derived from the renderers found, so an empty set counts as invisible and keeps
// the component out of the manager's list. Changing the culling type re-evaluates this at once,
// without waiting for an update.
TEST_F(LegacyAnimationTest, CullingByRenderersWithoutRenderersNeverUpdates)
{
    AnimationClip& clip = MakeClip("Spin", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    GameObject& box = MakeGameObject("Box");
    Animation& animation = MakeAnimation(box, {&clip});
    animation.SetCullingType(AnimationCullingType::kBasedOnRenderers);
    animation.EnsureStates();
    EXPECT_TRUE(animation.GetCullingRenderers().empty());
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsInManagerList());
    animation.SetCullingType(AnimationCullingType::kAlwaysAnimate);
    EXPECT_TRUE(animation.IsInManagerList());
}

// The renderer sits on a child, so the search has to cover the hierarchy below the component. The
// visibility calls stand for what rendering would report, and each one moves the component into or
// out of the manager's list immediately.
TEST_F(LegacyAnimationTest, CullingByRenderersFollowsTheRenderersBelow)
{
    AnimationClip& clip = MakeClip("Spin", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    GameObject& box = MakeGameObject("Box");
    GameObject& shell = MakeGameObject("Shell", box.QueryTransform());
    Renderer& renderer = *static_cast<Renderer*>(AddComponent(shell, MeshRenderer::GetTypeStatic()));
    Animation& animation = MakeAnimation(box, {&clip});
    animation.SetCullingType(AnimationCullingType::kBasedOnRenderers);
    animation.EnsureStates();
    // Renderers are remembered by instance ID, not by pointer.
    ASSERT_THAT(animation.GetCullingRenderers(), ElementsAre(renderer.GetInstanceID()));
    EXPECT_FALSE(animation.IsInManagerList());
    renderer.RendererBecameVisible();
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_TRUE(animation.IsInManagerList());
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsInManagerList());
    // The reference must not be used after this. The component has dropped the destroyed renderer
    // from its set by itself.
    DestroyObjectHighLevel(&renderer);
    EXPECT_TRUE(animation.GetCullingRenderers().empty());
}

// Checks two generations of stored data: culling values 2 and 3, which both read as culling by
// renderers, and a tree with older field names.
TEST_F(LegacyAnimationTest, ReadsOlderCullingTypesAndFieldNames)
{
    Animation& source = Make<Animation>("Source");
    for (int32_t stored : {2, 3})
    {
        // The cast puts the raw older number into the field, so that it is what gets written.
        source.SetCullingType(static_cast<AnimationCullingType>(stored));
        ByteBuffer bytes;
        WriteObject(source, bytes);
        Animation& read = Make<Animation>("Copy");
        ReadObject(read, bytes);
        EXPECT_EQ(read.GetCullingType(), AnimationCullingType::kBasedOnRenderers) << stored;
    }
    // Version 2 kept the culling as the bool "m_AnimateOnlyIfVisible" after the wrap mode; older
    // names of the physics switch read too.
    source.SetCullingType(AnimationCullingType::kAlwaysAnimate);
    source.SetPlayAutomatically(true);
    source.SetAnimatePhysics(true);
    TypeTree tree;
    GenerateObjectTree(source, tree);
    ByteBuffer bytes;
    WriteObject(source, bytes);
    // The bytes stay as written and only their description changes. The true stored for playing
    // automatically is now labelled as the older culling bool, and the true for physics carries
    // its older name. The current culling field gets a name the reader does not look for.
    TypeTree older(tree);
    older.GetData().m_Nodes[0].m_Version = 2;
    ASSERT_TRUE(RenameStoredField(older, 1, "m_PlayAutomatically", "m_AnimateOnlyIfVisible"));
    ASSERT_TRUE(RenameStoredField(older, 1, "m_AnimatePhysics", "m_PlayFixedFrameRate"));
    ASSERT_TRUE(RenameStoredField(older, 1, "m_CullingType", "m_NoSuchField"));
    Animation& read = Make<Animation>("Old");
    // The relabelled tree has no field for this setting any more. Starting from false shows that
    // it is left alone, since the bytes written for it held true.
    read.SetPlayAutomatically(false);
    SafeReadObject(read, older, bytes);
    EXPECT_EQ(read.GetCullingType(), AnimationCullingType::kBasedOnRenderers);
    EXPECT_TRUE(read.GetAnimatePhysics());
    EXPECT_FALSE(read.GetPlayAutomatically());
}

// The queued state is a clone of "Wave" that waits until its layer has finished. "Idle" loops and
// never finishes by itself, so 100 frames over 10 s change nothing; stopping it lets the clone
// start at the next update.
TEST_F(LegacyAnimationTest, AQueuedStateWaitsForALoopingStateOfItsLayerAndGoesOnceStopped)
{
    AnimationClip& idle = MakeClip("Idle", "", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1, LegacyWrapMode::kLoop);
    AnimationClip& wave = MakeClip("Wave", "", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 0.5f);
    Animation& animation = MakeAnimation(MakeGameObject("Box"), {&idle, &wave});
    animation.PlayState(*animation.FindState("Idle"), LegacyPlayMode::kStopSameLayer);
    AnimationState* queued = animation.QueueState(*animation.FindState("Wave"), 0, LegacyQueueMode::kCompleteOthers,
                                                  LegacyPlayMode::kStopSameLayer);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->GetName(), "Wave - Queued Clone");
    for (int frame = 1; frame <= 100; ++frame)
        animation.UpdateAnimation(m_Now + 0.1 * frame);
    EXPECT_FALSE(queued->IsEnabled());
    EXPECT_EQ(animation.GetQueue().size(), 1u);
    animation.FindState("Idle")->Stop();
    animation.UpdateAnimation(m_Now + 10.1);
    EXPECT_TRUE(queued->IsEnabled());
    EXPECT_TRUE(animation.GetQueue().empty());
    // Played to its end, the clone goes at the next update.
    for (int frame = 1; frame <= 10; ++frame)
        animation.UpdateAnimation(m_Now + 10.1 + 0.1 * frame);
    // The clone is looked up by name because its pointer must not be used once the state is gone.
    // The two states of the clips remain.
    EXPECT_EQ(animation.FindState("Wave - Queued Clone"), nullptr);
    EXPECT_EQ(animation.GetStateCount(), 2u);
}

// The second update jumps from 0.5 to 1.25, past the end, and the state is stopped and rewound
// within it. The pose still has to be the one at the end, 4, neither the 2 of the last frame nor
// the 0 of the rewound time.
TEST_F(LegacyAnimationTest, AClipReachingItsEndAppliesItsLastPoseInThatFrame)
{
    AnimationClip& clip = MakeClip("Slide", "", Vector3f(0, 0, 0), Vector3f(4, 0, 0));
    GameObject& box = MakeGameObject("Box");
    Animation& animation = MakeAnimation(box, {&clip});
    AnimationState& state = *animation.GetStateAtIndex(0);
    animation.PlayState(state, LegacyPlayMode::kStopSameLayer);
    animation.UpdateAnimation(m_Now + 0.5);
    ExpectNear(box.QueryTransform()->GetLocalPosition(), Vector3f(2, 0, 0));
    animation.UpdateAnimation(m_Now + 1.25);
    EXPECT_FALSE(state.IsEnabled());
    ExpectNear(box.QueryTransform()->GetLocalPosition(), Vector3f(4, 0, 0));
}

// With a single state both -1 and 1 lie outside, one on either side of the valid index 0. The
// script call raises instead of returning null.
TEST_F(LegacyAnimationTest, GetStateAtIndexOutsideTheStatesRaises)
{
    AnimationClip& clip = MakeClip("Spin", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    Animation& animation = MakeAnimation(MakeGameObject("Box"), {&clip});
    ScriptRuntime::Ref<QuarnEngine::Animation> script = WrapperOf<QuarnEngine::Animation>(&animation);
    for (int32_t index : {-1, 1})
    {
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { script->GetStateAtIndex(index); });
        EXPECT_EQ(raised.message, "Animation State out of bounds!") << index;
    }
    ScriptRuntime::Ref<QuarnEngine::AnimationState> state = script->GetStateAtIndex(0);
    ASSERT_FALSE(state.IsNull());
    // Asking twice returns the same script object, so scripts can compare states by reference.
    EXPECT_EQ(script->GetStateAtIndex(0).Get(), state.Get());
    // The script object is a view of the native state, so the speed set through it is read back
    // from the component.
    state->set_speed(2.5f);
    EXPECT_FLOAT_EQ(animation.GetStateAtIndex(0)->GetSpeed(), 2.5f);
}

TEST_F(LegacyAnimationTest, TheStateEnumeratorReadsTheCountAtEveryStep)
{
    AnimationClip& first = MakeClip("First", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AnimationClip& second = MakeClip("Second", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    Animation& animation = MakeAnimation(MakeGameObject("Box"), {&first, &second});
    ScriptRuntime::Ref<QuarnEngine::Animation> script = WrapperOf<QuarnEngine::Animation>(&animation);
    ScriptRuntime::Ref<System::Collections::IEnumerator> walk = script->GetEnumerator();
    int seen = 0;
    while (walk->MoveNext())
    {
        // The post-increment makes this true in the first step only. Queueing adds a clone to the
        // states, and doing so in every step would keep the enumeration from ever ending. The walk
        // starts with two states and sees the third.
        if (seen++ == 0)
            animation.QueueState(*animation.GetStateAtIndex(0), 0, LegacyQueueMode::kCompleteOthers, 0);
    }
    EXPECT_EQ(seen, 3);
}

// The clip moves x by one unit per second for 10 s, so the time and the position have the same
// number and the clip does not end during the test.
TEST_F(LegacyAnimationTest, AComponentOutOfTheListsCatchesUpAndBecomingVisibleUpdatesAtOnce)
{
    AnimationClip& clip = MakeClip("Roll", "", Vector3f(0, 0, 0), Vector3f(10, 0, 0), 10);
    GameObject& box = MakeGameObject("Box");
    Animation& animation = MakeAnimation(box, {&clip});
    AnimationState& state = *animation.GetStateAtIndex(0);
    animation.PlayState(state, LegacyPlayMode::kStopSameLayer);
    animation.UpdateAnimation(m_Now + 1);
    animation.SetEnabled(false);
    EXPECT_FALSE(animation.IsInManagerList());
    animation.SetEnabled(true);
    // The component was out of the list after its update at 1 s. The state measures from its own
    // last update, so the 3 s since then are made up in one go and the time is 4.
    animation.UpdateAnimation(m_Now + 4);
    EXPECT_NEAR(state.GetTime(), 4, kTolerance);

    animation.SetCullingType(AnimationCullingType::kBasedOnRenderers);
    EXPECT_FALSE(animation.IsInManagerList());
    // Becoming visible updates at the time manager's current time, which is m_Now. Moving the last
    // update to 2 s before that makes the elapsed time 2, so the state goes from 4 to 6.
    state.SetLastGlobalTime(m_Now - 2);
    animation.SetVisible(true);
    EXPECT_TRUE(animation.IsInManagerList());
    EXPECT_NEAR(state.GetTime(), 6, kTolerance);
    // The new pose is there as soon as the component becomes visible, without a separate update
    // call.
    ExpectNear(box.QueryTransform()->GetLocalPosition(), Vector3f(6, 0, 0));
}
// Destroying a clip does not remove its state: the pointer stays usable and reports a null clip.
// The next update binds again, now with the one curve of the clip that is left.
TEST_F(LegacyAnimationTest, ADestroyedClipLeavesItsStateWithoutClipAndTheRestRebinds)
{
    AnimationClip& gone = MakeClip("Gone", "", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AnimationClip& kept = MakeClip("Kept", "Arm", Vector3f(0, 0, 0), Vector3f(0, 3, 0));
    GameObject& box = MakeGameObject("Box");
    Transform& arm = *MakeGameObject("Arm", box.QueryTransform()).QueryTransform();
    Animation& animation = MakeAnimation(box, {&gone, &kept});
    AnimationState& goneState = *animation.FindState("Gone");
    AnimationState& keptState = *animation.FindState("Kept");
    animation.PlayState(goneState, LegacyPlayMode::kStopAll);
    keptState.SetEnabled(true, m_Now);
    keptState.SetWeight(1);
    animation.Sample();
    ASSERT_EQ(animation.GetBoundCurves().size(), 2u);
    DestroyObjectHighLevel(&gone);
    EXPECT_EQ(goneState.GetClip(), nullptr);
    // At the end of its clip already, so the update by 0.1 s goes past it. The last pose, 3, is
    // what the arm has to show after rebinding.
    keptState.SetTime(1);
    animation.UpdateAnimation(m_Now + 0.1);
    EXPECT_EQ(animation.GetBoundCurves().size(), 1u);
    ExpectNear(arm.GetLocalPosition(), Vector3f(0, 3, 0));
}
} // namespace LegacyAnimationTests
