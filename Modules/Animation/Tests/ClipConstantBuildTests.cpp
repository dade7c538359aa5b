// Building a clip's constant from curves set at run time: the generic-root and motion flags, curves
// without a class left out with their message, weighted curves baked at the clip's rate, legacy and
// empty clips, and the settings and summary values the constant receives.
#include "Modules/Animation/Bindings/ClipConstantBuild.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/EulerConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ClipConstantBuildTests
{
namespace
{
struct ClipDeleter
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
using OwnedClip = std::unique_ptr<AnimationClip, ClipDeleter>;
// The clip comes back without curves and unbuilt: a test adds its curves first and then asks for
// the build. The name matters where a log message quotes it.
OwnedClip MakeClip(const char* name)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetName(name);
    return OwnedClip(clip);
}

AnimationCurveTpl<Vector3f> Moving()
{
    AnimationCurveTpl<Vector3f> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 0, 2)));
    return curve;
}

// Values count up from 0 in the order of the times: {0, 2} gives 0 at time 0 and 1 at time 2. A
// weighted key gets the same weight on both sides.
AnimationCurveTpl<float> FloatKeys(std::initializer_list<float> times, bool weighted)
{
    AnimationCurveTpl<float> curve(kMemTest);
    float value = 0;
    for (float time : times)
    {
        KeyframeTpl<float> key(time, value);
        value += 1;
        if (weighted)
        {
            key.weightedMode = kWeightedModeBoth;
            key.inWeight = key.outWeight = 0.6f;
        }
        curve.m_Curve.push_back(key);
    }
    return curve;
}
// Two equal keys make the curve constant, so sampling it anywhere between 0 and 1 returns the
// value itself. The order tells how Euler angles are to be read and makes no difference to the
// position and float curves here.
template <class T> AnimationCurveTpl<T> Holding(const T& value, EulerOrder order = EulerOrder::ZXY)
{
    AnimationCurveTpl<T> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<T>(0.0f, value));
    curve.m_Curve.push_back(KeyframeTpl<T>(1.0f, value));
    curve.m_RotationOrder = static_cast<int32_t>(order);
    return curve;
}

// The first value of the clip's binding at path (a transform kind, or an attribute name).
int32_t ValueOf(const AnimationClip& clip, const char* path, uint32_t attribute)
{
    // Values lie one binding after another, so the position is the sum of the widths before the
    // match. A rotation takes 4 values and a position 3, while a binding on another class takes 1:
    // a position right after a leading rotation starts at 4.
    int32_t position = 0;
    for (const GenericBinding& binding : clip.GetBindingConstant().genericBindings)
    {
        const bool transform = binding.typeID == Transform::GetTypeStatic()->classID;
        if (binding.path == kinetra::NameHash(path) && binding.attribute == attribute)
            return position;
        position += static_cast<int32_t>(transform ? BindingValueCount(binding.attribute) : 1);
    }
    // Tells an absent binding apart from position 0, which is a valid result.
    return -1;
}
} // namespace

TEST(ClipConstantBuild, GenericRootFollowsRootTransformCurvesOnly)
{
    struct Case
    {
        const char* name;
        std::function<void(AnimationClip&)> add;
        bool genericRoot;
    };
    const Case cases[] = {
        {"root position", [](AnimationClip& clip) { clip.AddPositionCurve(Moving(), ""); }, true},
        {"position below the root", [](AnimationClip& clip) { clip.AddPositionCurve(Moving(), "Hips"); }, false},
        {"root Euler rotation", [](AnimationClip& clip) { clip.AddEulerCurve(Moving(), ""); }, true},
        {"root scale", [](AnimationClip& clip) { clip.AddScaleCurve(Moving(), ""); }, false},
    };
    for (const Case& c : cases)
    {
        OwnedClip clip = MakeClip("Walk");
        // The curves go in before the build, because the flag checked below is read from the built
        // clip. The empty path stands for the root.
        c.add(*clip);
        EnsureClipBuilt(*clip);
        ASSERT_TRUE(clip->HasRuntimeClip()) << c.name;
        EXPECT_EQ(clip->HasGenericRootTransform(), c.genericRoot) << c.name;
        // The stored size has to equal a fresh measurement of the constant. The cast is there
        // because the measuring function takes a non-const reference.
        EXPECT_EQ(clip->GetMuscleClipSize(), kinetra::MeasureClipMuscleConstant(
                                                 *const_cast<kinetra::ClipMuscleConstant*>(clip->GetMuscleClip())))
            << c.name;
    }
}

TEST(ClipConstantBuild, MotionFlagFollowsMotionCurvesOnTheAnimator)
{
    struct Case
    {
        const char* attribute;
        bool motion;
    };
    // All three are float curves on the Animator at the root, so the attribute name alone decides
    // the flag. "RootT.x" does not count as motion.
    for (const Case& c : {Case{"MotionT.x", true}, Case{"RootT.x", false}, Case{"Speed", false}})
    {
        OwnedClip clip = MakeClip("Walk");
        clip->AddFloatCurve(FloatKeys({0, 1}, false), "", Animator::GetTypeStatic(), c.attribute);
        BuildClipConstant(*clip);
        EXPECT_EQ(clip->HasMotionFloatCurves(), c.motion) << c.attribute;
        EXPECT_TRUE(clip->HasRuntimeClip()) << c.attribute;
    }
}

TEST(ClipConstantBuild, ACurveWithoutAClassIsLeftOutWithItsMessage)
{
    // The build resolves bindings through this cache, so the test stops here if it is absent.
    ASSERT_NE(GetGenericAnimationBindingCache(), nullptr);
    struct Case
    {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"Arm/Hand", "Can't use curve 'm_Value' (Arm/Hand) in clip 'Wave', because curve type is invalid."},
        {"", "Can't use curve 'm_Value' in clip 'Wave', because curve type is invalid."},
    };
    for (const Case& c : cases)
    {
        OwnedClip clip = MakeClip("Wave");
        clip->AddFloatCurve(FloatKeys({0, 1}, false), c.path, nullptr, "m_Value");
        // A second curve with a class gives the build something to keep. The single binding
        // expected below is this one, which shows that the bad curve is dropped without losing the
        // rest of the clip.
        clip->AddFloatCurve(FloatKeys({0, 1}, false), "", Animator::GetTypeStatic(), "Speed");
        // Starts after the curves are added, so the one entry expected comes from the build.
        LogCapture log;
        EnsureClipBuilt(*clip);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u) << c.path;
        EXPECT_STREQ(entries[0].message.c_str(), c.message);
        EXPECT_EQ(entries[0].instanceID, clip->GetInstanceID());
        EXPECT_EQ(clip->GetBindingConstant().genericBindings.size(), 1u) << "built without it";
    }
    OwnedClip reference = MakeClip("Wave");
    dynamic_array<PPtrKeyframe> keys(kMemTest);
    keys.push_back(PPtrKeyframe{0.25f, PPtr<Object>()});
    reference->AddPPtrCurve(keys, "Sprite", nullptr, "m_Sprite");
    LogCapture log;
    EnsureClipBuilt(*reference);
    EXPECT_TRUE(log.HasEntryContaining(
        "Can't use curve 'm_Sprite' (Sprite) in clip 'Wave', because curve type is invalid."));
    // A clip left with no curves still has a constant, so a non-null muscle clip does not mean
    // there is something to play; HasRuntimeClip makes that distinction. A legacy clip differs in
    // having no constant at all.
    EXPECT_FALSE(reference->HasRuntimeClip()) << "nothing left to build: an empty constant of size 0";
    EXPECT_NE(reference->GetMuscleClip(), nullptr);
}

// Weighted curves are baked into keys at the sample rate: more keys, a larger constant.
TEST(ClipConstantBuild, WeightedCurvesAreBakedAtTheCurrentSampleRate)
{
    // Returns 0 for a constant without curves. A build that lost its weighted curve would then
    // fail the greater-than checks, since 0 is greater than no unsigned size.
    const auto size = [](bool weighted, std::initializer_list<float> times, float rate) {
        OwnedClip clip = MakeClip("Bake");
        clip->SetSampleRate(rate);
        clip->AddFloatCurve(FloatKeys(times, weighted), "", Animator::GetTypeStatic(), "Speed");
        EnsureClipBuilt(*clip);
        return kinetra::GetClipCurveCount(*clip->GetMuscleClip()->m_Clip) != 0 ? clip->GetMuscleClipSize() : 0u;
    };
    EXPECT_GT(size(true, {0, 1}, 10), size(false, {0, 1}, 10));
    EXPECT_GT(size(true, {0, 1}, 20), size(true, {0, 1}, 10)) << "the bake follows the new rate";
    EXPECT_EQ(size(true, {0.5f}, 20), size(false, {0.5f}, 20)) << "a single weighted key is not baked";

    OwnedClip clip = MakeClip("Bake");
    clip->AddFloatCurve(FloatKeys({0, 1}, true), "", Animator::GetTypeStatic(), "Speed");
    clip->SetSampleRate(10);
    EnsureClipBuilt(*clip);
    const uint32_t atTen = clip->GetMuscleClipSize();
    // Changes the rate of a clip that is already built. If EnsureClipBuilt kept the old constant,
    // the size would still equal atTen, so growth shows that the new rate causes a rebuild.
    clip->SetSampleRate(20);
    EnsureClipBuilt(*clip);
    EXPECT_GT(clip->GetMuscleClipSize(), atTen);
}

TEST(ClipConstantBuild, LegacyClipsBuildNothing)
{
    OwnedClip clip = MakeClip("Old");
    clip->SetLegacy(true);
    // The same curve gives a non-legacy clip a runtime constant, so the null below comes from the
    // legacy setting and not from a lack of curves.
    clip->AddPositionCurve(Moving(), "");
    EnsureClipBuilt(*clip);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
}

TEST(ClipConstantBuild, TheConstantTakesTheClipsRangeLoopAndAverageSpeed)
{
    OwnedClip clip = MakeClip("Walk");
    clip->SetLooping(true);
    // The curve rises from 0 to 1 over 2 seconds. That gives the stop time 2, the average speed 1
    // / 2 = 0.5 along z, and the value 1 at the end of the range.
    clip->AddFloatCurve(FloatKeys({0, 2}, false), "", Animator::GetTypeStatic(), "RootT.z");
    EnsureClipBuilt(*clip);
    const kinetra::ClipMuscleConstant& constant = *clip->GetMuscleClip();
    EXPECT_TRUE(constant.m_LoopTime);
    EXPECT_EQ(constant.m_StartTime, 0);
    EXPECT_FLOAT_EQ(constant.m_StopTime, 2);
    EXPECT_NEAR(constant.m_AverageSpeed.z, 0.5f, 1e-4f);
    EXPECT_EQ(constant.m_ValueArrayDelta[0].m_Stop, 1);
    EXPECT_FLOAT_EQ(constant.m_StopX.t.z, 1);
}

// An additive clip's reference pose: each value both clips animate, rotations converted between
// quaternions and Euler angles by the rotation order of the clip that holds the Euler curve, and the
// humanoid curves both have.
TEST(ClipConstantBuild, AnAdditiveClipSamplesItsReferencePose)
{
    // Already of unit length, 0.36 + 0.64 = 1, so the expected angles need no normalising first.
    const Quaternionf legTurn(0, 0.6f, 0, 0.8f);
    const Vector3f armAngles(0.3f, 0.2f, 0.1f);
    OwnedClip reference = MakeClip("Idle");
    reference->AddRotationCurve(Holding(legTurn), "Leg");
    // Uses an order other than the default, so a conversion that ignored the curve's own order
    // would give a different quaternion for the arm.
    reference->AddEulerCurve(Holding(armAngles, EulerOrder::YXZ), "Arm");
    reference->AddPositionCurve(Holding(Vector3f(1, 2, 3)), "Hips");
    reference->AddFloatCurve(Holding(0.75f), "", Animator::GetTypeStatic(), "RootT.x");

    OwnedClip additive = MakeClip("Wave");
    // Leg and Arm are stored the opposite way round in the two clips: Leg needs quaternion to
    // Euler, Arm needs Euler to quaternion. Hips has the same kind in both, and Head has no
    // counterpart.
    additive->AddEulerCurve(Moving(), "Leg");
    additive->AddRotationCurve(Holding(Quaternionf::Identity()), "Arm");
    additive->AddPositionCurve(Moving(), "Hips");
    additive->AddPositionCurve(Moving(), "Head");
    additive->AddFloatCurve(FloatKeys({0, 1}, false), "", Animator::GetTypeStatic(), "RootT.x");
    // Starts from the clip's default settings, so the three fields set below are the only ones
    // that differ.
    KinetraClipSettings settings = DefaultClipSettings(*additive);
    settings.hasAdditiveReferencePose = true;
    settings.additiveReferencePoseClip = PPtr<AnimationClip>(reference.get());
    settings.additiveReferencePoseTime = 0.5f;
    additive->SetBuildSettings(settings);
    EnsureClipBuilt(*additive);

    const kinetra::ClipMuscleConstant& constant = *additive->GetMuscleClip();
    // The reference pose runs parallel to the value deltas, one entry per value, which is what
    // lets a position from ValueOf index it.
    ASSERT_EQ(constant.m_ValueArrayReferencePoseCount, constant.m_ValueArrayDeltaCount);
    const float* pose = constant.m_ValueArrayReferencePose.Get();
    const uint32_t kEuler = static_cast<uint32_t>(TransformBindingKind::kEulerRotation);
    const uint32_t kRotation = static_cast<uint32_t>(TransformBindingKind::kRotation);
    const uint32_t kPosition = static_cast<uint32_t>(TransformBindingKind::kPosition);

    const int32_t leg = ValueOf(*additive, "Leg", kEuler);
    // The additive clip holds the Euler curve here, and its order is the default ZXY.
    const Vector3f legAngles = QuaternionToEuler(legTurn, EulerOrder::ZXY);
    EXPECT_FLOAT_EQ(pose[leg], legAngles.x);
    EXPECT_FLOAT_EQ(pose[leg + 1], legAngles.y);
    EXPECT_FLOAT_EQ(pose[leg + 2], legAngles.z);
    const int32_t arm = ValueOf(*additive, "Arm", kRotation);
    // For the arm the reference clip holds the Euler curve, so its order YXZ applies.
    const Quaternionf armTurn = EulerToQuaternion(armAngles, EulerOrder::YXZ);
    EXPECT_FLOAT_EQ(pose[arm], armTurn.x);
    EXPECT_FLOAT_EQ(pose[arm + 3], armTurn.w);
    const int32_t hips = ValueOf(*additive, "Hips", kPosition);
    EXPECT_EQ(pose[hips + 2], 3);
    const int32_t head = ValueOf(*additive, "Head", kPosition);
    EXPECT_EQ(pose[head + 1], 0) << "a value only this clip animates stays 0";
    // Humanoid values are found through the index array and not by path: the first root entry
    // leads to "RootT.x", held at 0.75 in the reference.
    EXPECT_EQ(pose[constant.m_IndexArray[kinetra::kFirstRootCurve]], 0.75f) << "humanoid entries are copied";
    EXPECT_EQ(additive->GetMuscleClipSize(),
              kinetra::MeasureClipMuscleConstant(*const_cast<kinetra::ClipMuscleConstant*>(&constant)));

    // The flag for a reference pose stays on and only the clip is cleared, so a null clip alone is
    // enough to leave the pose out. The rebuilt constant is fetched again below, since the earlier
    // reference and pose pointer belong to the previous build.
    settings.additiveReferencePoseClip = PPtr<AnimationClip>();
    additive->SetBuildSettings(settings);
    EnsureClipBuilt(*additive);
    EXPECT_EQ(additive->GetMuscleClip()->m_ValueArrayReferencePoseCount, 0u) << "an unresolved reference";
}
} // namespace ClipConstantBuildTests
