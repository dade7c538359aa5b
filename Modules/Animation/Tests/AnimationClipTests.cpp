// The clip asset: its range, sample rate, users' messages, event firing over loop passes, and its
// stored form in every backend (plain and compressed rotation curves, older versions, damaged data).
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace AnimationClipTests
{
namespace
{
// Engine objects are destroyed through DestroySingleObject and not by delete. For a clip this also
// sends its users the delete message, which the users test below relies on.
struct ClipDeleter
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
template <class T> using Owned = std::unique_ptr<T, ClipDeleter>;

// Hands over sole ownership. T must have SetName, so this serves named objects. The name is set
// before any user can be attached, so it causes no message a test would count.
template <class T> Owned<T> Make(const char* name = "")
{
    T* object = Object::Produce<T>();
    object->SetName(name);
    return Owned<T>(object);
}

// The values run from 0 to 1 whatever the times are; the tests that use it care about the time
// range or the attribute.
AnimationCurveTpl<float> FloatCurveOver(float first, float last)
{
    AnimationCurveTpl<float> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<float>(first, 0.0f));
    curve.m_Curve.push_back(KeyframeTpl<float>(last, 1.0f));
    return curve;
}

// Key i has y = sin(0.1 + 0.3 * i), so the third key's y is sin(0.7). The weights and the weighted
// mode are set to something other than the defaults so that their loss in compression can be seen.
AnimationCurveTpl<Quaternionf> RotationCurve(std::initializer_list<float> times, bool differingSlopes = false)
{
    AnimationCurveTpl<Quaternionf> curve(kMemTest);
    float angle = 0.1f;
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key(time, Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
        key.inSlope = key.outSlope = Quaternionf(0, 0.5f, 0, -0.25f);
        key.inWeight = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
        key.weightedMode = kWeightedModeBoth;
        curve.m_Curve.push_back(key);
        angle += 0.3f;
    }
    // One key whose out slope differs from its in slope is enough to make the whole curve store
    // both slopes.
    if (differingSlopes && !curve.m_Curve.empty())
        curve.m_Curve.back().outSlope = Quaternionf(0, -0.5f, 0, 0.25f);
    return curve;
}

std::vector<float> Times(const AnimationCurveTpl<Quaternionf>& curve)
{
    std::vector<float> times;
    for (const KeyframeTpl<Quaternionf>& key : curve.m_Curve)
        times.push_back(key.time);
    return times;
}

std::vector<uint8_t> Bytes(const ByteBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// The bytes serve as a measure of equality: two clips count as equal in the tests when they write
// the same bytes.
ByteBuffer Written(AnimationClip& clip, InstructionFlags flags = 0)
{
    ByteBuffer bytes(kMemTest);
    WriteObject(clip, bytes, flags);
    return bytes;
}

// A clip with one curve of each kind, events and a constant.
void Fill(AnimationClip& clip)
{
    // The float curve reaches furthest, to 1.5 s, and so sets the end of the range that the
    // read-back test expects. The event times, the reference key and the rotation curve all lie
    // inside it.
    clip.AddRotationCurve(RotationCurve({0.0f, 0.5f}), "Arm");
    AnimationCurveTpl<Vector3f> position(kMemTest);
    position.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    clip.AddPositionCurve(position, "");
    clip.AddScaleCurve(position, "Arm/Hand");
    clip.AddEulerCurve(position, "Arm");
    clip.AddFloatCurve(FloatCurveOver(0.0f, 1.5f), "", Animator::GetTypeStatic(), "Speed");
    dynamic_array<PPtrKeyframe> keys(kMemTest);
    keys.push_back(PPtrKeyframe{0.25f, PPtr<Object>()});
    clip.AddPPtrCurve(keys, "Sprite", nullptr, "m_Sprite");
    // The two events share a function name but use different parameters, so parameters that get
    // mixed up between events change the result.
    AnimationEvent events[2];
    events[0].time = 0.5f;
    events[0].functionName = "OnStep";
    events[0].data = "left";
    events[0].intParameter = 3;
    events[1].time = 1.0f;
    events[1].functionName = "OnStep";
    events[1].floatParameter = 0.5f;
    clip.SetEvents(events, 2);
}

// Reads a single value, not a whole object, through the converting reader. The tree describes how
// the bytes were stored and may differ from what T writes today, which is how the tests imitate
// older data. The root name must be the one the tree was generated with.
template <class T> void SafeReadValueInto(T& value, const TypeTree& tree, const ByteBuffer& bytes)
{
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), 0, kMemTest);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    read.Transfer(value, "Base");
    reader.End();
}

// FireEvents takes a plain function and a context pointer, so the sink is static and finds its
// list through the context. The names are copied out, so nothing refers to an event after the
// call.
struct Fired
{
    std::vector<std::string> names;
    static void Sink(const AnimationEvent& event, void* context)
    {
        static_cast<Fired*>(context)->names.push_back(event.functionName.c_str());
    }
};
} // namespace

TEST(AnimationClip, WidensItsRangeByCurvesAndEventsWhenAsked)
{
    {
        SCOPED_TRACE("nothing in it");
        Owned<AnimationClip> clip = Make<AnimationClip>();
        // An empty clip has a range of one second and not of none, so its length is not 0 for
        // those who divide by it.
        EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));
        EXPECT_EQ(clip->GetLength(), 1.0f);
        EXPECT_TRUE(clip->IsEmpty());
    }
    {
        SCOPED_TRACE("a reference curve at 60 Hz");
        Owned<AnimationClip> clip = Make<AnimationClip>();
        dynamic_array<PPtrKeyframe> keys(kMemTest);
        keys.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
        keys.push_back(PPtrKeyframe{2.0f, PPtr<Object>()});
        clip->AddPPtrCurve(keys, "", nullptr, "m_Sprite");
        clip->ClipWasModified(false);
        // The last reference is held for one more frame, as there is nothing to blend towards: at
        // 60 Hz the end is 2 + 1/60 s.
        EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 2.0f + 1.0f / 60.0f));
    }
    {
        SCOPED_TRACE("events outside the one curve");
        Owned<AnimationClip> clip = Make<AnimationClip>();
        clip->AddFloatCurve(FloatCurveOver(1.0f, 2.0f), "", nullptr, "m_Alpha");
        AnimationEvent events[2];
        events[0].time = 3.0f;
        events[1].time = 0.5f;
        clip->SetEvents(events, 2);
        // The curve alone would give 1 to 2; the events at 0.5 and 3 widen it on both sides. They
        // are passed in reverse order to show that the clip sorts them.
        EXPECT_EQ(clip->GetRange(), std::make_pair(0.5f, 3.0f));
        EXPECT_EQ(clip->GetEvents().front().time, 0.5f) << "kept in time order";
    }
    {
        SCOPED_TRACE("built in code");
        Owned<AnimationClip> clip = Make<AnimationClip>();
        // The length comes first, because AddEvent turns its fraction into seconds with the length
        // at that moment: 0.5 * 2 = 1 s.
        clip->SetLength(2.0f);
        clip->AddEvent("OnCue", "", 0.5f);
        EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 2.0f));
        EXPECT_EQ(clip->GetEvents()[0].time, 1.0f) << "half of the length, in seconds";
    }
}

TEST(AnimationClip, KeepsItsRateAndLogsWhenTheSampleRateIsNotPositive)
{
    Owned<AnimationClip> clip = Make<AnimationClip>("Walk");
    // 0.000001 is positive but still refused as too close to 0. NaN is listed because it fails
    // each ordinary comparison, so a plain "rate <= 0" would let it through.
    for (float rate : {0.0f, -5.0f, 0.000001f, std::nanf("")})
    {
        SCOPED_TRACE(rate);
        // A new capture for each rate, so that exactly one entry is expected each time.
        LogCapture log;
        clip->SetSampleRate(rate);
        EXPECT_EQ(clip->GetSampleRate(), 60.0f);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), "Framerate of 0 or less is not allowed");
        EXPECT_EQ(entries[0].instanceID, clip->GetInstanceID());
    }
    clip->SetSampleRate(30.0f);
    EXPECT_EQ(clip->GetSampleRate(), 30.0f);
}

// Adding the same user twice registers it once; otherwise each message below would be counted
// double.
TEST(AnimationClip, TellsItsUsersOnlyWhenSomethingChanges)
{
    Owned<AnimationClip> clip = Make<AnimationClip>("Run");
    Owned<MotionUserProbe> user = Make<MotionUserProbe>();
    clip->AddUser(*user);
    clip->AddUser(*user);
    EXPECT_EQ(clip->GetUserCount(), 1u);

    clip->SetName("Run");
    EXPECT_EQ(user->modified, 0) << "the same name";
    clip->SetName("Sprint");
    EXPECT_EQ(user->modified, 1);
    // A refused rate must not send a message, while an accepted one does. The counter therefore
    // rises from 1 to 2 over both calls.
    clip->SetSampleRate(0.0f);
    EXPECT_EQ(user->modified, 1) << "a refused rate";
    clip->SetSampleRate(24.0f);
    EXPECT_EQ(user->modified, 2);
    clip->ClearCurves();
    EXPECT_EQ(user->modified, 3);
    AnimationEvent event;
    clip->SetEvents(&event, 1);
    // Changed events have a message of their own, which names the clip that changed.
    EXPECT_EQ(user->eventsChanged, 1);
    EXPECT_EQ(user->lastParameter, clip->GetInstanceID());

    // Kept beforehand, since the clip can no longer be asked once it is destroyed. The delete
    // message still names it.
    const int32_t clipID = clip->GetInstanceID();
    clip.reset();
    EXPECT_EQ(user->deleted, 1);
    EXPECT_EQ(user->lastParameter, clipID);
}

// The window runs from the previous to the current time, leaving out its start and including its
// end, in either direction. When looping it is cut into passes of one duration each, and the
// events crossed in each pass fire in the order the window meets them.
TEST(AnimationClip, FiresTheEventsEachPassCrossesWhenTheWindowMoves)
{
    struct Case
    {
        const char* name;
        std::vector<float> events;
        float previous, current, speed;
        // Whether an event at time 0 also fires in the pass where the window ends.
        bool atZeroInLastPass;
        float duration; // 0: no constant
        bool loop;
        std::vector<std::string> fired;
    };
    // From 0.9 to 2.1 with duration 1 the passes cover 0.9 to 1, 0 to 1 and 0 to 0.1. An event at
    // 0.5 lies in the middle one alone and fires once. An event at 0 is met at 1.0 and at 2.0, the
    // second being the last pass, which counts only with the flag. A speed of -0 acts as negative,
    // although "speed < 0" is false for it, so a forward window fires nothing.
    const Case cases[] = {
        {"0.9 to 2.1 over three passes", {0.5f}, 0.9f, 2.1f, 1, false, 1, true, {"e0.5"}},
        {"an event at 0: 1.0 only", {0.0f}, 0.9f, 2.1f, 1, false, 1, true, {"e0"}},
        {"an event at 0 with the flag: 1.0 and 2.0", {0.0f}, 0.9f, 2.1f, 1, true, 1, true, {"e0", "e0"}},
        {"no loop: one pass", {0.5f}, 0.9f, 2.1f, 1, false, 1, false, {}},
        {"inside one pass", {0.2f, 0.4f, 0.8f}, 0.3f, 0.8f, 1, false, 1, true, {"e0.4", "e0.8"}},
        {"the window's start is excluded", {0.3f}, 0.3f, 0.8f, 1, false, 1, true, {}},
        {"forward at a negative speed", {0.5f}, 0.0f, 1.0f, -1, false, 1, true, {}},
        {"forward at -0", {0.5f}, 0.0f, 1.0f, -0.0f, false, 1, true, {}},
        {"backward, last event first", {0.2f, 0.4f, 0.6f}, 0.7f, 0.3f, -1, false, 1, true, {"e0.6", "e0.4"}},
        {"backward, the window's end is excluded", {0.7f}, 0.7f, 0.3f, -1, false, 1, true, {}},
        {"backward over duration 0: one pass", {0.5f}, 3.0f, 0.25f, -1, false, 0, true, {"e0.5"}},
        {"no movement", {0.5f}, 0.5f, 0.5f, 1, false, 1, true, {}},
        {"duration 0 forward", {0.5f, 2.5f}, 0.0f, 3.0f, 1, false, 0, true, {"e0.5", "e2.5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Owned<AnimationClip> clip = Make<AnimationClip>();
        std::vector<AnimationEvent> events(c.events.size());
        for (size_t i = 0; i < events.size(); ++i)
        {
            events[i].time = c.events[i];
            char name[16];
            // Prints the shortest form, so 0.5 becomes "e0.5" and 0 becomes "e0", matching the
            // expected names.
            snprintf(name, sizeof(name), "e%g", c.events[i]);
            events[i].functionName = name;
        }
        clip->SetEvents(events.data(), events.size());
        // A clip built in code has no constant and thus a duration of 0. Writing and reading it
        // back yields a clip that has one.
        if (c.duration > 0)
        {
            // A constant gives the duration and the loop flag.
            ByteBuffer bytes = Written(*clip);
            Owned<AnimationClip> read = Make<AnimationClip>();
            ReadObject(*read, bytes);
            ASSERT_NE(read->GetMuscleClip(), nullptr);
            // The getter gives read-only access, so the constness is cast away to set the two
            // fields. The copy belongs to this test alone.
            const_cast<kinetra::ClipMuscleConstant*>(read->GetMuscleClip())->m_StopTime = c.duration;
            const_cast<kinetra::ClipMuscleConstant*>(read->GetMuscleClip())->m_LoopTime = c.loop;
            clip = std::move(read);
        }
        Fired fired;
        // Mind the order: FireEvents takes the current time before the previous one, while the
        // table lists them the other way round.
        AnimationClip::FireEvents(*clip, {c.current, c.previous, c.speed, c.atZeroInLastPass}, &Fired::Sink, &fired);
        EXPECT_EQ(fired.names, c.fired);
    }
}

TEST(CompressedAnimationCurve, PacksTimesValuesAndSlopesWhenARotationCurveIsCompressed)
{
    {
        SCOPED_TRACE("times");
        CompressedAnimationCurve compressed;
        CompressRotationCurve(RotationCurve({0.0f, 0.5f, 1.25f}), core::string("Arm"), compressed);
        // Times are stored as hundredths of a second, each as the step from the one before: 0, 50
        // and 125 become 0, 50 and 75. The vector must already have room for the three items, as
        // unpacking writes straight into it.
        std::vector<uint32_t> deltas(3);
        compressed.m_Times.UnpackInts(deltas.data());
        EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 50, 75}));
        AnimationCurveTpl<Quaternionf> back(kMemTest);
        core::string path;
        DecompressRotationCurve(compressed, back, path);
        // Written as a product and not as 0.5f and 1.25f, so that the rounding is the same as in
        // decompression and exact comparison works.
        EXPECT_EQ(Times(back), (std::vector<float>{0.0f, 50 * 0.01f, 125 * 0.01f}));
        EXPECT_STREQ(path.c_str(), "Arm");
        // Compression does not store weights, so each key comes back with the default weight and
        // no weighted mode, although RotationCurve had set both.
        for (const KeyframeTpl<Quaternionf>& key : back.m_Curve)
        {
            EXPECT_EQ(key.weightedMode, kWeightedModeNone);
            EXPECT_EQ(key.inWeight, Quaternionf(kDefaultTangentWeight, kDefaultTangentWeight, kDefaultTangentWeight,
                                                kDefaultTangentWeight));
            EXPECT_EQ(key.outWeight, key.inWeight);
        }
        // The value loses precision in packing, so it is compared within a tolerance.
        EXPECT_NEAR(back.m_Curve[2].value.y, std::sin(0.7f), 0.005f);
    }
    {
        SCOPED_TRACE("truncated hundredths");
        CompressedAnimationCurve compressed;
        CompressRotationCurve(RotationCurve({0.123f}), core::string(), compressed);
        AnimationCurveTpl<Quaternionf> back(kMemTest);
        core::string path;
        DecompressRotationCurve(compressed, back, path);
        // 0.123 s is 12.3 hundredths, which is cut to 12 and comes back as 0.12 s.
        EXPECT_EQ(Times(back), (std::vector<float>{12 * 0.01f}));
    }
    {
        SCOPED_TRACE("negative times shift");
        CompressedAnimationCurve compressed;
        CompressRotationCurve(RotationCurve({-0.5f, 0.0f, 0.5f}), core::string(), compressed);
        AnimationCurveTpl<Quaternionf> back(kMemTest);
        core::string path;
        DecompressRotationCurve(compressed, back, path);
        // The steps are unsigned, so the curve is moved to start at 0: -0.5, 0 and 0.5 become 0,
        // 0.5 and 1. The spacing survives, the original start does not.
        EXPECT_EQ(Times(back), (std::vector<float>{0.0f, 50 * 0.01f, 100 * 0.01f}));
    }
    struct SlopeCase
    {
        bool differing;
        uint32_t perKey;
    };
    // In slopes take four numbers per key. When out slopes equal them throughout they are stored
    // once; a single difference doubles that to eight per key.
    for (const SlopeCase& c : {SlopeCase{false, 4}, SlopeCase{true, 8}})
    {
        SCOPED_TRACE(c.perKey);
        const AnimationCurveTpl<Quaternionf> curve = RotationCurve({0.0f, 1.0f}, c.differing);
        CompressedAnimationCurve compressed;
        CompressRotationCurve(curve, core::string(), compressed);
        EXPECT_EQ(compressed.m_Slopes.GetItemCount(), 2 * c.perKey);
        AnimationCurveTpl<Quaternionf> back(kMemTest);
        core::string path;
        DecompressRotationCurve(compressed, back, path);
        ASSERT_EQ(back.m_Curve.size(), 2u);
        // Six bits give 63 steps. With differing slopes the components span -0.5 to 0.5, a range
        // of 1; with equal ones just -0.25 to 0.5, where the steps are finer, so this tolerance
        // covers both.
        const float step = 1.0f / 63.0f; // 6 bits over the range 1
        EXPECT_NEAR(back.m_Curve[1].inSlope.y, 0.5f, step);
        EXPECT_NEAR(back.m_Curve[1].outSlope.y, c.differing ? -0.5f : 0.5f, step);
        EXPECT_NEAR(back.m_Curve[0].outSlope.w, -0.25f, step);
    }
}

// A component takes over as the largest only when its magnitude is strictly greater, so on a tie
// the earlier one stays. Stored data depends on this choice, because the header tells the reader
// which component was left out.
TEST(CompressedAnimationCurve, NamesTheLargestComponentByItsTieRulesWhenPacking)
{
    struct Case
    {
        float q[4];
        uint32_t header; // largest index, plus 4 when negative
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0},   // all equal: x
        {{0.5f, -0.5f, 0.5f, 0.5f}, 0},  // |x| = |y|: x
        {{0.1f, 0.7f, 0.7f, 0.1f}, 1},   // z is not strictly above y
        {{0.1f, 0.1f, 0.7f, 0.7f}, 2},   // w is not strictly above z
        {{0.1f, 0.1f, 0.1f, -0.98f}, 7}, // w, negative
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.header);
        PackedQuatVector packed;
        packed.PackQuats(&c.q, 1);
        // One quaternion takes four bytes. The lowest three bits of the first hold the index and
        // the sign: w is index 3, plus 4 for negative gives 7.
        ASSERT_EQ(packed.m_Data.size(), 4u);
        EXPECT_EQ(packed.m_Data[0] & 7u, c.header);
    }
}

// Two of the three curves have negative times, yet one call logs one warning. The curve without
// them is compressed as well, so three results come back.
TEST(AnimationClip, WarnsOncePerPassWhenCompressingNegativeTimes)
{
    Owned<AnimationClip> clip = Make<AnimationClip>("Wave");
    clip->AddRotationCurve(RotationCurve({-0.5f, 0.0f}), "A");
    clip->AddRotationCurve(RotationCurve({-1.0f, 0.0f}), "B");
    clip->AddRotationCurve(RotationCurve({0.0f, 1.0f}), "C");
    LogCapture log;
    dynamic_array<CompressedAnimationCurve> compressed(kMemTest);
    clip->CompressRotationCurves(compressed);
    ASSERT_EQ(compressed.size(), 3u);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("Animation Clip Wave contains negative time keys"), core::string::npos);
    // The memory of having warned lasts for one call and is not kept in the clip, so the next pass
    // warns again.
    clip->CompressRotationCurves(compressed);
    EXPECT_EQ(log.GetEntries().size(), 2u) << "once more for the next pass";
}

TEST(AnimationClip, ReadsBackEqualWhenWrittenAndReadInEveryBackend)
{
    Owned<AnimationClip> clip = Make<AnimationClip>("Walk");
    Fill(*clip);
    // This first writing is the reference; each reader's clip is written again and must give the
    // same bytes.
    const ByteBuffer first = Written(*clip);

    Owned<AnimationClip> streamed = Make<AnimationClip>();
    // ReadObject returns how much it consumed. Reaching the full size shows that reading and
    // writing agree on the layout to the last byte.
    EXPECT_EQ(ReadObject(*streamed, first), first.size());
    EXPECT_EQ(Bytes(Written(*streamed)), Bytes(first)) << "streamed";
    EXPECT_STREQ(streamed->GetName(), "Walk");
    ASSERT_EQ(streamed->GetRotationCurves().size(), 1u);
    // Exact equality holds because a new clip is not compressed, so times and weights are stored
    // as they are.
    EXPECT_EQ(streamed->GetRotationCurves()[0].curve.m_Curve, clip->GetRotationCurves()[0].curve.m_Curve);
    ASSERT_EQ(streamed->GetFloatCurves().size(), 1u);
    EXPECT_EQ(streamed->GetFloatCurves()[0].classID, Animator::GetTypeStatic());
    ASSERT_EQ(streamed->GetEvents().size(), 2u);
    EXPECT_EQ(streamed->GetEvents()[0].intParameter, 3);
    EXPECT_STREQ(streamed->GetEvents()[0].data.c_str(), "left");
    EXPECT_EQ(streamed->GetRange(), std::make_pair(0.0f, 1.5f));

    TypeTree tree;
    // The tree describes the layout of the bytes in "first". The converting reader finds fields
    // through it, where the streamed reader relies on their order.
    GenerateObjectTree(*clip, tree);
    Owned<AnimationClip> safe = Make<AnimationClip>();
    SafeReadObject(*safe, tree, first);
    EXPECT_EQ(Bytes(Written(*safe)), Bytes(first)) << "converting reader";

    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 6);
    std::vector<std::string> names;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The order is part of the stored form: the streamed reader has no names to go by, so a field
    // moved or added here changes how existing data is read.
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name",
                                               "m_Legacy",
                                               "m_Compressed",
                                               "m_UseHighQualityCurve",
                                               "m_RotationCurves",
                                               "m_CompressedRotationCurves",
                                               "m_EulerCurves",
                                               "m_PositionCurves",
                                               "m_ScaleCurves",
                                               "m_FloatCurves",
                                               "m_PPtrCurves",
                                               "m_SampleRate",
                                               "m_WrapMode",
                                               "m_Bounds",
                                               "m_MuscleClipSize",
                                               "m_MuscleClip",
                                               "m_ClipBindingConstant",
                                               "m_HasGenericRootTransform",
                                               "m_HasMotionFloatCurves",
                                               "m_Events"}));
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        const std::string name = child.Name();
        SCOPED_TRACE(name);
        const uint32_t flags = child.GetNode().m_MetaFlag;
        if (name == "m_Compressed" || name == "m_HasMotionFloatCurves")
        {
            EXPECT_EQ(flags & kMetaNotEditable, kMetaNotEditable);
        }
        // "m_HasMotionFloatCurves" contains "Curves" too but is a flag and not a curve array, so
        // names beginning with "m_Has" are left out.
        if ((name.find("Curves") != std::string::npos && name.rfind("m_Has", 0) != 0) || name == "m_Events")
        {
            EXPECT_EQ(flags & kMetaHidden, kMetaHidden);
        }
        if (name == "m_Bounds")
        {
            // This flag sits on the first field inside the bounds, not on the bounds themselves.
            EXPECT_EQ(child.Children().GetNode().m_MetaFlag & kMetaCompactValue, kMetaCompactValue);
        }
    }
}

// The clip's compressed flag selects which of the two rotation arrays is filled when writing;
// reading leads back to the same rotation curves either way.
TEST(AnimationClip, StoresRotationCurvesByTheCompressionRuleWhenWritten)
{
    Owned<AnimationClip> clip = Make<AnimationClip>("Turn");
    clip->AddRotationCurve(RotationCurve({0.0f, 0.333f, 1.0f}), "Head");
    clip->SetCompressed(true);
    const ByteBuffer compressed = Written(*clip);
    Owned<AnimationClip> read = Make<AnimationClip>();
    ReadObject(*read, compressed);
    ASSERT_EQ(read->GetRotationCurves().size(), 1u);
    // 0.333 s is cut to 33 hundredths. The default weight checked next is a second sign that the
    // curve went through compression.
    EXPECT_EQ(Times(read->GetRotationCurves()[0].curve), (std::vector<float>{0.0f, 33 * 0.01f, 1.0f}));
    EXPECT_EQ(read->GetRotationCurves()[0].curve.m_Curve[1].inWeight.x, kDefaultTangentWeight);
    EXPECT_STREQ(read->GetRotationCurves()[0].path.c_str(), "Head");

    {
        SCOPED_TRACE("converting reader");
        TypeTree tree;
        GenerateObjectTree(*clip, tree);
        Owned<AnimationClip> safe = Make<AnimationClip>();
        SafeReadObject(*safe, tree, compressed);
        ASSERT_EQ(safe->GetRotationCurves().size(), 1u);
        EXPECT_EQ(Times(safe->GetRotationCurves()[0].curve), (std::vector<float>{0.0f, 33 * 0.01f, 1.0f}));
    }
    {
        SCOPED_TRACE("with the skip option: no rotation curves at all");
        // With this option a compressed clip writes neither form of its rotation curves.
        const ByteBuffer skipped = Written(*clip, kTransferSkipCompressedRotationCurves);
        EXPECT_LT(skipped.size(), compressed.size());
        TypeTree tree;
        GenerateObjectTree(*clip, tree, kTransferSkipCompressedRotationCurves);
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            EXPECT_STRNE(child.Name(), "m_CompressedRotationCurves");
        // Given a curve of its own first, to show that reading leaves rotation curves alone when
        // the data has none, and does not clear them.
        Owned<AnimationClip> keeps = Make<AnimationClip>();
        keeps->AddRotationCurve(RotationCurve({2.0f}), "Kept");
        // The flag has to be the one used for writing. Without it the reader would expect the
        // absent array and take the bytes after it for its contents.
        ReadObject(*keeps, skipped, kTransferSkipCompressedRotationCurves);
        ASSERT_EQ(keeps->GetRotationCurves().size(), 1u) << "the clip's own curves stay";
        EXPECT_STREQ(keeps->GetRotationCurves()[0].path.c_str(), "Kept");
    }
    {
        SCOPED_TRACE("plain: the compressed array is empty in the stream");
        clip->SetCompressed(false);
        const ByteBuffer plain = Written(*clip);
        Owned<AnimationClip> back = Make<AnimationClip>();
        ReadObject(*back, plain);
        ASSERT_EQ(back->GetRotationCurves().size(), 1u);
        // Equal to the last bit, including 0.333 s, because the plain form does not round times.
        EXPECT_EQ(back->GetRotationCurves()[0].curve.m_Curve, clip->GetRotationCurves()[0].curve.m_Curve);
    }
}

// Older data is imitated by writing today's bytes and changing the tree that describes them: a
// lower version on the root and, where the case asks for it, one more field.
TEST(AnimationClip, ConvertsOlderDataWhenReadByTheConvertingReader)
{
    struct Case
    {
        const char* name;
        int16_t version;
        bool humanoidCurve;    // a humanoid curve beside the motion curve
        int32_t animationType; // -1: the field is absent
        const char* attribute;
        bool legacy;
    };
    // In version 4 "MotionQ.w" becomes "RootQ.w" unless the clip also has a humanoid curve. In
    // version 5 the animation type decides whether the clip is legacy: absent or 1 means it is, 2
    // means it is not. Version 6 ignores that field, and the stored legacy flag counts.
    const Case cases[] = {
        {"version 4 renames motion curves", 4, false, 2, "RootQ.w", false},
        {"version 4 with a humanoid curve keeps them", 4, true, 2, "MotionQ.w", false},
        {"version 5 without an animation type is legacy", 5, false, -1, "MotionQ.w", true},
        {"version 5 with type 2 is not", 5, false, 2, "MotionQ.w", false},
        {"version 5 with type 1 is", 5, false, 1, "MotionQ.w", true},
        {"version 6 never reads it", 6, false, 1, "MotionQ.w", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Owned<AnimationClip> clip = Make<AnimationClip>();
        clip->AddFloatCurve(FloatCurveOver(0, 1), "", Animator::GetTypeStatic(), "MotionQ.w");
        if (c.humanoidCurve)
            clip->AddFloatCurve(FloatCurveOver(0, 1), "", Animator::GetTypeStatic(), "Spine Front-Back");
        ByteBuffer bytes = Written(*clip);
        TypeTree tree;
        GenerateObjectTree(*clip, tree);
        // Only the description changes; the bytes are the ones written today.
        tree.GetData().m_Nodes[0].m_Version = c.version;
        if (c.animationType >= 0)
        {
            // The older field sits at the end of the stored data: a reader that looks fields up by
            // name finds it anywhere.
            TypeTreeData& data = tree.GetData();
            // Copied from the root's first child so that the new node sits directly below the
            // root, then given its own name, type and size.
            TypeTreeNode node = data.m_Nodes[1];
            node.m_NameStrOffset = TypeTree_InternString(data, "m_AnimationType");
            node.m_TypeStrOffset = TypeTree_InternString(data, "int");
            node.m_ByteSize = 4;
            node.m_MetaFlag = 0;
            data.m_Nodes.push_back(node);
            const int32_t value = c.animationType;
            // Appended last, like its node, so that the offsets of the other fields stay right.
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value),
                         reinterpret_cast<const uint8_t*>(&value) + 4);
        }
        Owned<AnimationClip> read = Make<AnimationClip>();
        // Starts out as the opposite of what is expected, so that a flag the reader did not touch
        // fails the check.
        read->SetLegacy(!c.legacy);
        SafeReadObject(*read, tree, bytes);
        ASSERT_FALSE(read->GetFloatCurves().empty());
        EXPECT_STREQ(read->GetFloatCurves()[0].attribute.c_str(), c.attribute);
        EXPECT_EQ(read->IsLegacy(), c.legacy);
    }
}

TEST(AnimationClip, ReadsOldFieldNamesWhenTheRenamesAreRegistered)
{
    TransferNameConversions* renames = TransferNameConversions::Get();
    ASSERT_NE(renames, nullptr);
    // The renames go into the shared table, not into this clip. They must be in place before the
    // read below meets the old name.
    AnimationClip::RegisterNameConversions(*renames);
    Owned<AnimationClip> clip = Make<AnimationClip>();
    // A new clip is not compressed, so true can come only from the renamed field.
    clip->SetCompressed(true);
    const ByteBuffer bytes = Written(*clip);
    TypeTree tree;
    GenerateObjectTree(*clip, tree);
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_Compressed", "m_UseCompression"));
    Owned<AnimationClip> read = Make<AnimationClip>();
    SafeReadObject(*read, tree, bytes);
    EXPECT_TRUE(read->IsCompressed());
}

// Most of this test is in getting through it: damaged input must neither crash a reader nor make
// it read past the buffer or allocate by a false count. Both readers get each damaged copy, as
// they find fields in different ways.
TEST(AnimationClip, StaysWithinItsBytesWhenTheStoredClipIsDamaged)
{
    Owned<AnimationClip> clip = Make<AnimationClip>("Walk");
    Fill(*clip);
    clip->AddRotationCurve(RotationCurve({0.0f, 1.0f}), "Leg");
    clip->SetCompressed(true);
    const ByteBuffer bytes = Written(*clip);
    TypeTree tree;
    GenerateObjectTree(*clip, tree);
    // A step of 7 shares no factor with the 4-byte layout, so the cuts fall at each position
    // within a word and not merely between fields.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        ByteBuffer shorter(kMemTest);
        shorter.assign(bytes.begin(), bytes.begin() + cut);
        Owned<AnimationClip> streamed = Make<AnimationClip>();
        ReadObject(*streamed, shorter);
        Owned<AnimationClip> safe = Make<AnimationClip>();
        SafeReadObject(*safe, tree, shorter);
    }
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        ByteBuffer damaged = bytes;
        // Large but still positive as a signed number, so it passes for a count. Overwriting each
        // word in turn hits the array sizes among them.
        const uint32_t huge = 0x7FFFFFF0u;
        memcpy(damaged.data() + at, &huge, 4);
        Owned<AnimationClip> streamed = Make<AnimationClip>();
        ReadObject(*streamed, damaged);
        Owned<AnimationClip> safe = Make<AnimationClip>();
        SafeReadObject(*safe, tree, damaged);
        // A key takes more than 4 bytes in the data, so a curve with more keys than a quarter of
        // the bytes would mean that the damaged count was believed.
        for (const QuaternionCurve& curve : safe->GetRotationCurves())
            EXPECT_LE(curve.curve.m_Curve.size() * 4, damaged.size());
    }
}
} // namespace AnimationClipTests

namespace AnimationClipTests
{
TEST(GenericBinding, TakesTheStoredClassIDWhenReadFromVersionOne)
{
    // An untouched binding has type -1 for "none". The reading cases below return to this value,
    // so it is fixed here first.
    const GenericBinding fresh;
    EXPECT_EQ(fresh.path, 0u);
    EXPECT_EQ(fresh.attribute, 0u);
    EXPECT_EQ(fresh.script.GetInstanceID(), 0);
    EXPECT_EQ(fresh.typeID, -1);
    EXPECT_EQ(fresh.customType, 0);
    EXPECT_EQ(fresh.isPPtrCurve, 0);

    // Version 1 stored the class as "classID" ("Type*") where version 2 has "typeID".
    GenericBinding binding;
    // The path stays 5 in all cases below; reading it back shows that the fields around the class
    // were not shifted.
    binding.path = 5;
    binding.typeID = 95;
    ByteBuffer bytes(kMemTest);
    {
        StreamedBinaryWrite write;
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        write.Transfer(binding, "Base");
        write.GetCachedWriter().CompleteWriting();
    }
    EXPECT_EQ(bytes.size(), 28u) << "4 + 4 + 12 + 4 + 1 + 1 and 2 bytes of padding";
    struct Case
    {
        int32_t storedClassID;
        int32_t typeID;
    };
    // -1 has to come through as "none", and the other IDs have to arrive unchanged.
    for (const Case& c : {Case{-1, -1}, Case{95, 95}, Case{917171, 917171}})
    {
        SCOPED_TRACE(c.storedClassID);
        TypeTree tree;
        {
            GenerateTypeTree generate(tree, 0);
            generate.Transfer(binding, "Base");
        }
        TypeTreeData& data = tree.GetData();
        data.m_Nodes[0].m_Version = 1;
        for (TypeTreeNode& node : data.m_Nodes)
        {
            // Turns the tree into a version 1 one by renaming the node. Its size and place stay,
            // so the bytes still fit.
            if (std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "typeID") == 0)
            {
                node.m_NameStrOffset = TypeTree_InternString(data, "classID");
                node.m_TypeStrOffset = TypeTree_InternString(data, "Type*");
            }
        }
        ByteBuffer stored = bytes;
        // The class sits at byte 20, after 4 for the path, 4 for the attribute and 12 for the
        // script.
        memcpy(stored.data() + 20, &c.storedClassID, 4);
        GenericBinding read;
        // A value that none of the cases expects, so a field the reader skipped would be noticed.
        read.typeID = 12345;
        SafeReadValueInto(read, tree, stored);
        EXPECT_EQ(read.typeID, c.typeID);
        EXPECT_EQ(read.path, 5u);
    }
    {
        SCOPED_TRACE("version 1 without the field");
        TypeTree tree;
        {
            GenerateTypeTree generate(tree, 0);
            generate.Transfer(binding, "Base");
        }
        // The version says 1, but the node is still called "typeID". For version 1 the reader
        // looks for "classID", finds none and leaves the type at -1, although the bytes hold 95.
        tree.GetData().m_Nodes[0].m_Version = 1;
        GenericBinding read;
        SafeReadValueInto(read, tree, bytes);
        EXPECT_EQ(read.typeID, -1) << "keeps its type";
        EXPECT_EQ(read.path, 5u);
    }
}

// Without a constant the clip answers from neutral values: duration 0, not looping, no bindings.
// Whether it is human motion is then judged from its curves.
TEST(AnimationClip, HasNoBindingsWhenItHasNoCurves)
{
    Owned<AnimationClip> clip = Make<AnimationClip>();
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    EXPECT_TRUE(clip->GetBindingConstant().pptrCurveMapping.empty());
    EXPECT_FALSE(clip->HasRuntimeClip());
    EXPECT_EQ(clip->GetDuration(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_FALSE(clip->IsHumanMotion());
    // Attribute and type both matter here: a humanoid name on a curve of the Animator class makes
    // the clip human motion.
    clip->AddFloatCurve(FloatCurveOver(0, 1), "", Animator::GetTypeStatic(), "LeftHand.Thumb.Spread");
    EXPECT_TRUE(clip->IsHumanMotion()) << "a humanoid curve on the animator, without a constant";
    dynamic_array<int32_t> clips(kMemTest);
    // A clip counts as a motion made of itself, so the list holds its own ID.
    clip->GetClips(clips);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], clip->GetInstanceID());
}
} // namespace AnimationClipTests

namespace AnimationClipTests
{
namespace
{
// Notes each ID it is asked about and answers with the next number, so the test can see both the
// order of the visits and that the answer was stored.
struct RecordingFunctor : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1;
    }
};
} // namespace

TEST(AnimationClip, VisitsItsReferencesInOrderWhenRemapped)
{
    Owned<AnimationClip> clip = Make<AnimationClip>();
    PPtr<MonoScript> floatScript;
    floatScript.SetInstanceID(1000);
    clip->AddFloatCurve(FloatCurveOver(0, 1), "", nullptr, "m_Value", floatScript);
    dynamic_array<PPtrKeyframe> keys(kMemTest);
    PPtrKeyframe key;
    key.value.SetInstanceID(2000);
    keys.push_back(key);
    // The same key object is reused for the second keyframe, which works because push_back took a
    // copy.
    key.time = 1;
    key.value.SetInstanceID(2010);
    keys.push_back(key);
    PPtr<MonoScript> pptrScript;
    pptrScript.SetInstanceID(3000);
    clip->AddPPtrCurve(keys, "", nullptr, "m_Sprite", pptrScript);
    // Rotation curves hold no references. This one is here to show that it adds nothing to the
    // visited IDs.
    clip->AddRotationCurve(RotationCurve({0.0f}), "Arm");
    AnimationEvent event;
    event.objectReferenceParameter.SetInstanceID(4000);
    clip->SetEvents(&event, 1);

    RecordingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    clip->TransferRemapPPtr(remap);
    // Float curve scripts come first, then the reference curve's keys before that curve's own
    // script, then the events. Each reference is visited once.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{1000, 2000, 2010, 3000, 4000}));
    // Samples of each kind: 1000, 2010 and 4000 were replaced in place by the functor's answers,
    // one higher.
    EXPECT_EQ(clip->GetFloatCurves()[0].script.GetInstanceID(), 1001);
    EXPECT_EQ(clip->GetPPtrCurves()[0].curve[1].value.GetInstanceID(), 2011);
    EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), 4001);
}
} // namespace AnimationClipTests
