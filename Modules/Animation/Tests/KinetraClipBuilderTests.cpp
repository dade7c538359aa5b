// Compiling clip curves: the classification thresholds, value numbering, bindings, object
// references and the compiled parts sampled back.
#include "Modules/Animation/Bindings/KinetraClipBuilder.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

using kinetra::memory::ChainedAllocator;

namespace KinetraClipBuilderTestsDetail
{
// Exercises the path from animation curves to a compiled clip. Classification picks a storage
// group for a curve; the Add functions collect curves and bindings in a KinetraClipBuilder;
// PrepareBuild numbers the values and must succeed before BuildClip writes the constant and its
// binding list. The tests then sample the compiled clip through a cache and a value array and
// compare the results with the source curves or with expected entries.
constexpr float kNoEnd = std::numeric_limits<float>::infinity();

// Key values count up from 0 whatever the times are: {0, 0.5, 1} gives 0, 1, 2. The slope applies
// to both sides of each key, so a straight line needs it to match the spacing, as 4 does for keys
// 0.25 apart.
AnimationCurve FloatKeys(std::vector<float> times, float slope = 1)
{
    AnimationCurve curve;
    float value = 0;
    for (float time : times)
    {
        AnimationCurve::Key key(time, value);
        key.inSlope = key.outSlope = slope;
        curve.m_Curve.push_back(key);
        value += 1;
    }
    return curve;
}

AnimationCurveVector3 Vector3Keys(std::vector<std::pair<float, Vector3f>> keys)
{
    AnimationCurveVector3 curve;
    for (auto [time, value] : keys)
        curve.m_Curve.push_back(AnimationCurveVector3::Key(time, value));
    return curve;
}

// A template binding: callers change the type, custom type or reference flag for their case. As it
// stands it targets an Animator on "Child" by attribute hash.
GenericBinding PropertyBinding(const char* attribute)
{
    GenericBinding binding;
    binding.path = kinetra::NameHash("Child");
    binding.attribute = kinetra::NameHash(attribute);
    binding.typeID = Animator::GetTypeStatic()->classID;
    return binding;
}
} // namespace KinetraClipBuilderTestsDetail

using namespace KinetraClipBuilderTestsDetail;

// Collects the verdict for ten curves first and compares afterwards, so one wrong result does not
// hide the others.
TEST(KinetraClipBuilder, ClassifiesCurvesByTheirKeysAndThresholds)
{
    AnimationCurve stepped = FloatKeys({0, 1});
    // An infinite outgoing slope makes the segment hold its value until the next key.
    stepped.m_Curve[0].outSlope = kNoEnd;
    // The middle key is the negated quaternion, which is the same rotation, so the curve must
    // count as constant although its components differ.
    AnimationCurveQuaternion flipping;
    for (float time : {0.0f, 0.5f, 1.0f})
    {
        const float sign = time == 0.5f ? -1.0f : 1.0f;
        flipping.m_Curve.push_back(AnimationCurveQuaternion::Key(time, Quaternionf(0, sign * 0.6f, 0, sign * 0.8f)));
    }
    AnimationCurveQuaternion turning = flipping;
    // Also of unit length, but a different rotation from its neighbours, so this curve does turn.
    turning.m_Curve[1].value = Quaternionf(0, 0.8f, 0, 0.6f);

    // Shared output of the classify calls. It is not reset between them, so the group recorded for
    // an unusable curve carries no meaning.
    ClipCurveGroup group = ClipCurveGroup::kDense;
    auto floats = [&](const AnimationCurve& curve, bool highQuality = false) {
        return ClassifyFloatCurve(curve, 30, highQuality, group);
    };
    std::vector<std::tuple<const char*, bool, ClipCurveGroup>> results;
    // The classify call is evaluated as an argument before this body runs, so group already holds
    // that call's result when it is stored.
    auto record = [&](const char* name, bool usable) { results.emplace_back(name, usable, group); };
    record("equal keys with flat slopes",
           ClassifyVector3Curve(Vector3Keys({{0, Vector3f(1, 2, 3)}, {1, Vector3f(1, 2, 3)}}), 30, false, group));
    record("a stepped first key", floats(stepped));
    record("five keys over a second", floats(FloatKeys({0, 0.25f, 0.5f, 0.75f, 1})));
    record("five keys, high quality", floats(FloatKeys({0, 0.25f, 0.5f, 0.75f, 1}), true));
    record("four keys over a second", floats(FloatKeys({0, 1.0f / 3, 2.0f / 3, 1})));
    record("keys closer than a sample", floats(FloatKeys({0, 0.01f})));
    record("q and -q", ClassifyRotationCurve(flipping, 30, false, group));
    record("a turning rotation", ClassifyRotationCurve(turning, 30, false, group));
    record("no keys", floats(AnimationCurve()));
    record("a key at infinity", floats(FloatKeys({0, kNoEnd})));

    // The fifth key tips the balance: 120 is above 4 x 28 = 112 but not above 5 x 28 = 140. The
    // close keys are streamed for another reason: 0.01 s is shorter than the 1/30 s sample step,
    // while by size they would go dense.
    const std::vector<std::tuple<const char*, bool, ClipCurveGroup>> expected = {
        {"equal keys with flat slopes", true, ClipCurveGroup::kConstant},
        {"a stepped first key", true, ClipCurveGroup::kStreamed},
        {"five keys over a second", true, ClipCurveGroup::kDense}, // 30 x 4 = 120 is not above 5 x 28
        {"five keys, high quality", true, ClipCurveGroup::kStreamed},
        {"four keys over a second", true, ClipCurveGroup::kStreamed}, // 120 > 4 x 28
        {"keys closer than a sample", true, ClipCurveGroup::kStreamed},
        {"q and -q", true, ClipCurveGroup::kConstant},
        {"a turning rotation", true, ClipCurveGroup::kStreamed}, // 30 x 16 = 480 > 3 x 76
    };
    // Runs over the eight expected rows. The two further results are unusable curves, for which
    // only the flag is checked below.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(std::get<0>(expected[i]));
        EXPECT_EQ(std::get<1>(results[i]), std::get<1>(expected[i]));
        EXPECT_EQ(std::get<2>(results[i]), std::get<2>(expected[i]));
    }
    EXPECT_FALSE(std::get<1>(results[8])); // no keys
    EXPECT_FALSE(std::get<1>(results[9])); // a key at infinity
}

// Adds one curve per group in the order constant, dense, streamed, and shows that numbering
// follows the groups instead: streamed is value 0, dense is 1 and the constant position takes 2 to
// 4.
TEST(KinetraClipBuilder, NumbersValuesByGroupAndSamplesBackWhatTheCurvesHold)
{
    const AnimationCurveVector3 still = Vector3Keys({{0, Vector3f(1, 2, 3)}, {1, Vector3f(1, 2, 3)}});
    AnimationCurve dense = FloatKeys({0, 0.25f, 0.5f, 0.75f, 1}, 4);
    // With linear segments, interpolating between the 30 per second samples reproduces the curve
    // up to rounding.
    dense.SetAllSegmentsLinear();
    const AnimationCurve streamed = FloatKeys({0, 0.5f, 1});
    GenericBinding animatorCurve = PropertyBinding("Speed");
    animatorCurve.customType = kAnimatorCurveCustomType;
    // For an animator curve the attribute is a position in the index array, so entry 7 must later
    // hold this curve's value number.
    animatorCurve.attribute = 7;

    KinetraClipBuilder builder;
    builder.m_StartTime = 0;
    builder.m_StopTime = 1;
    AddPositionCurve(still, "Root/Arm", builder, false);
    AddFloatCurve(dense, PropertyBinding("m_Dense"), builder, false);
    AddFloatCurve(streamed, animatorCurve, builder, false);
    ASSERT_TRUE(PrepareBuild(builder));
    // A position counts as three values but one binding: 1 + 1 + 3 = 5 values, 3 bindings.
    EXPECT_EQ(builder.m_ValueCount, 5u);
    EXPECT_EQ(builder.m_BindingCount, 3u);
    EXPECT_EQ(builder.m_IndexArray[7], 0); // the streamed float is value 0

    // Serves the clip constant and the sampling buffers alike; the test frees none of them singly.
    ChainedAllocator allocator(kMemTest);
    AnimationClipBindingConstant bindings;
    kinetra::ClipMuscleConstant* constant = BuildClip(builder, bindings, allocator);
    ASSERT_EQ(bindings.genericBindings.size(), 3u);
    // The bindings come out in value order, not in the order they were added.
    EXPECT_TRUE(IsAnimatorCurveBinding(bindings.genericBindings[0]));
    EXPECT_EQ(bindings.genericBindings[1].attribute, kinetra::NameHash("m_Dense"));
    EXPECT_EQ(bindings.genericBindings[2].path, kinetra::NameHash("Root/Arm"));
    EXPECT_EQ(bindings.genericBindings[2].typeID, Transform::GetTypeStatic()->classID);
    EXPECT_EQ(constant->m_IndexArray[7], 0);
    EXPECT_TRUE(kinetra::IsClipMuscleConstantWellFormed(*constant));

    const kinetra::Clip& clip = *constant->m_Clip.Get();
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 1u);
    EXPECT_EQ(clip.m_DenseClip.m_CurveCount, 1u);
    EXPECT_EQ(clip.m_ConstantClip.m_DataCount, 3u);
    kinetra::ClipCurveCache* cache = kinetra::CreateClipCurveCache(clip, allocator);
    kinetra::ClipCurveValues* values = kinetra::CreateClipCurveValues(clip, allocator);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(t);
        kinetra::EvaluateClipCurves(clip, t, *cache, *values);
        EXPECT_NEAR(values->m_Values[0], streamed.Evaluate(t), 1e-5f);
        EXPECT_NEAR(values->m_Values[1], dense.Evaluate(t), 1e-4f);
        // Constant values are stored rather than interpolated, so they compare exactly. Index 2 is
        // the position's x and index 4 its z.
        EXPECT_EQ(values->m_Values[2], 1.0f);
        EXPECT_EQ(values->m_Values[4], 3.0f);
    }
    // Index 1 is the dense curve, whose value at the stop time is 4.
    EXPECT_NEAR(constant->m_ValueArrayDelta.Get()[1].m_Stop, dense.Evaluate(1), 1e-5f);
}

// A reference curve is compiled to numbers: its value at a time is an index into pptrCurveMapping,
// which holds the objects.
TEST(KinetraClipBuilder, MapsObjectReferencesAndStreamsTheirEntries)
{
    PPtrCurve references;
    const int32_t a = 1001, b = 1002;
    for (auto [time, id] : std::vector<std::pair<float, int32_t>>{{0.5f, a}, {1, b}, {2, a}})
    {
        PPtrKeyframe key;
        key.time = time;
        key.value = PPtr<Object>(id);
        references.curve.push_back(key);
    }
    GenericBinding binding = PropertyBinding("m_Sprite");
    binding.isPPtrCurve = 1;
    KinetraClipBuilder builder;
    AddPPtrCurve(references, binding, builder);
    GenericBinding onTransform = binding;
    onTransform.typeID = Transform::GetTypeStatic()->classID;
    AddPPtrCurve(references, onTransform, builder); // dropped silently
    ASSERT_TRUE(PrepareBuild(builder));

    ChainedAllocator allocator(kMemTest);
    AnimationClipBindingConstant bindings;
    kinetra::ClipMuscleConstant* constant = BuildClip(builder, bindings, allocator);
    // One entry per key, with repeats kept: a, b, a gives three entries, not two. The dropped
    // curve on the Transform adds neither entries nor a binding.
    ASSERT_EQ(bindings.pptrCurveMapping.size(), 3u);
    EXPECT_EQ(bindings.pptrCurveMapping[0].GetInstanceID(), a);
    EXPECT_EQ(bindings.pptrCurveMapping[1].GetInstanceID(), b);
    EXPECT_EQ(bindings.pptrCurveMapping[2].GetInstanceID(), a);
    ASSERT_EQ(bindings.genericBindings.size(), 1u);

    const kinetra::Clip& clip = *constant->m_Clip.Get();
    kinetra::ClipCurveCache* cache = kinetra::CreateClipCurveCache(clip, allocator);
    kinetra::ClipCurveValues* values = kinetra::CreateClipCurveValues(clip, allocator);
    // Each entry holds until the next key, so 1.5 still reads 1 and not a blend. Before the first
    // key at 0.5 the first entry applies, and after the last key the last one stays.
    const std::pair<float, float> samples[] = {{0, 0}, {0.5f, 0}, {1, 1}, {1.5f, 1}, {2, 2}, {9, 2}};
    for (auto [time, entry] : samples)
    {
        SCOPED_TRACE(time);
        kinetra::EvaluateClipCurves(clip, time, *cache, *values);
        EXPECT_EQ(values->m_Values[0], entry);
    }
}

// An empty builder is refused, but events alone are enough to build a clip. The rejected float
// curve leaves the builder with no values.
TEST(KinetraClipBuilder, BuildsAnEmptyClipForEventsAndRefusesFloatCurvesOnTransforms)
{
    KinetraClipBuilder nothing;
    EXPECT_FALSE(PrepareBuild(nothing));

    KinetraClipBuilder builder;
    builder.m_HasEvents = true;
    GenericBinding onTransform = PropertyBinding("m_LocalPosition.x");
    onTransform.typeID = Transform::GetTypeStatic()->classID;
    // Opened before the call, so that it catches the warning which AddFloatCurve logs.
    LogCapture log;
    AddFloatCurve(FloatKeys({0, 1}), onTransform, builder, false);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "Cannot bind generic curve on Transform component, only position, "
                                             "rotation and scale curve are supported.");
    EXPECT_EQ(entries[0].type, LogType::Warning);
    ASSERT_TRUE(PrepareBuild(builder));
    EXPECT_EQ(builder.m_ValueCount, 0u);

    ChainedAllocator allocator(kMemTest);
    AnimationClipBindingConstant bindings;
    // Building with zero curves must still give a well-formed constant.
    kinetra::ClipMuscleConstant* constant = BuildClip(builder, bindings, allocator);
    EXPECT_TRUE(bindings.genericBindings.empty());
    EXPECT_EQ(kinetra::GetClipCurveCount(*constant->m_Clip.Get()), 0u);
    EXPECT_TRUE(kinetra::IsClipMuscleConstantWellFormed(*constant));
}
