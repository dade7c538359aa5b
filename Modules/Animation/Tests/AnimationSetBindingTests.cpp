// The union of clips' bindings: transforms, floats, ints and references, constant transforms, the
// per-clip maps and the gravity weight.
#include "Modules/Animation/Bindings/AnimationSetBinding.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kinetra::ValueType;

namespace AnimationSetBindingTestsDetail
{
// Clips come from Object::Produce, so a plain delete is wrong for them; this deleter lets
// unique_ptr hand each one back through the engine's own destroy call, also when an ASSERT leaves
// a test early.
struct ClipDestroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
using OwnedClip = std::unique_ptr<AnimationClip, ClipDestroyer>;

// The optional order travels in customType, which for an Euler curve is the rotation order that
// the set later reports in m_RotationOrder. Other kinds leave it at 0.
GenericBinding TransformCurve(uint32_t path, TransformBindingKind kind, uint8_t order = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = uint32_t(kind);
    binding.typeID = Transform::GetTypeStatic()->classID;
    binding.customType = order;
    return binding;
}

// Path and class are the same for each curve built here, so only the attribute hash and the two
// flags tell them apart. The tests lean on this: it leaves the attribute hash to decide how floats
// sort.
GenericBinding PropertyCurve(const char* attribute, bool integer = false, bool reference = false)
{
    GenericBinding binding;
    binding.path = kinetra::NameHash("Child");
    binding.attribute = kinetra::NameHash(attribute);
    binding.typeID = Animator::GetTypeStatic()->classID; // any component class; customType 0 is not the animator's own
    binding.isIntegerCurve = integer ? 1 : 0;
    binding.isPPtrCurve = reference ? 1 : 0;
    return binding;
}

// A clip whose first animatedCurves curves are sampled and whose others are the constants given.
OwnedClip ClipOf(const std::vector<GenericBinding>& bindings, uint32_t animatedCurves, const std::vector<float>& constants)
{
    OwnedClip clip(Object::Produce<AnimationClip>());
    clip->ClearConstant();
    kinetra::RuntimeBaseAllocator& allocator = clip->GetConstantAllocator();
    // The muscle constant, the clip data and the constant values all come from the clip's own
    // constant allocator, because SetRuntimeClip hands them to the clip and nothing here frees
    // them.
    kinetra::ClipMuscleConstant* constant = kinetra::memory::NewRecord<kinetra::ClipMuscleConstant>(allocator);
    kinetra::Clip* data = kinetra::CreateClip(allocator);
    // Only the curve count is filled in, with no samples behind it. That is enough for building
    // bindings, but a clip made here must not be sampled.
    data->m_DenseClip.m_CurveCount = animatedCurves;
    float* values = kinetra::memory::NewZeroedArray<float>(allocator, uint32_t(constants.size()), 4);
    std::copy(constants.begin(), constants.end(), values);
    // Constant curves are numbered after the animated ones. With 3 animated curves and the
    // constants 1, 2, 3, curves 0 to 2 are sampled and curves 3 to 5 are the constants.
    data->m_ConstantClip.m_DataCount = uint32_t(constants.size());
    data->m_ConstantClip.data.Set(values);
    constant->m_Clip.Set(data);
    AnimationClipBindingConstant bindingConstant;
    for (const GenericBinding& binding : bindings)
        bindingConstant.genericBindings.push_back(binding);
    clip->SetRuntimeClip(constant, std::move(bindingConstant));
    return clip;
}

// Owns the bindings but not the clips. A test declares its OwnedClip variables first, so that
// reverse destruction order tears the bindings down before the clips they were built from.
struct BindingSet
{
    kinetra::memory::HeapAllocator allocator{kMemTest};
    AnimationSetBindings* bindings = nullptr;

    explicit BindingSet(std::initializer_list<AnimationClip*> clips)
    {
        // The list lives only as long as the constructor. A null clip is pushed like any other and
        // so keeps its position, which lets Maps use the caller's clip index unchanged.
        dynamic_array<AnimationClip*> list(kMemTest);
        for (AnimationClip* clip : clips)
            list.push_back(clip);
        bindings = CreateAnimationSetBindings(list, allocator);
    }
    // Must be given the allocator that built the bindings. The member is still alive here, since
    // members are destroyed after the destructor's body has run.
    ~BindingSet() { DestroyAnimationSetBindings(bindings, allocator); }
    const kinetra::ClipBindingMaps& Maps(int clip) const { return bindings->m_AnimationSet->m_Clips[clip].m_Maps; }
    // Takes a position in the one array that holds the entries of all value types, which differs
    // from an entry's m_Index, counted within its own type. There is no range check, so i must be
    // below m_Count.
    const kinetra::ValueConstant& Entry(uint32_t i) const
    {
        return bindings->m_AnimationSet->m_Constant->m_ValueArray.Get()[i];
    }
};
} // namespace AnimationSetBindingTestsDetail

using namespace AnimationSetBindingTestsDetail;

// A quaternion curve and an Euler curve on one path must end up writing the same value, or clips
// of the two kinds could not blend. The quaternion form takes 4 curves and the Euler form 3, yet
// the set holds a single binding and a single value entry.
TEST(AnimationSetBinding, SharesOneRotationValueBetweenQuaternionAndEulerCurves)
{
    const uint32_t path = kinetra::NameHash("Arm");
    OwnedClip quaternion = ClipOf({TransformCurve(path, TransformBindingKind::kRotation)}, 4, {});
    OwnedClip euler = ClipOf({TransformCurve(path, TransformBindingKind::kEulerRotation, 3)}, 3, {});
    BindingSet set({quaternion.get(), euler.get()});

    ASSERT_EQ(set.bindings->m_TransformBindingCount, 1u);
    EXPECT_EQ(set.bindings->m_AnimatedTransformCount, 1u);
    EXPECT_EQ(set.bindings->m_AnimationSet->m_Constant->m_Count, 1u);
    EXPECT_EQ(set.Entry(0).m_Type, uint32_t(ValueType::kQuaternion));
    EXPECT_EQ(set.Entry(0).m_ID, path);
    // Each map is indexed by value number and yields the clip's first curve for that value, or -1
    // if the clip has none of that kind. For value 0 the first clip fills only the quaternion map
    // and the second only the Euler map.
    EXPECT_EQ(set.Maps(0).m_QuaternionMap[0], 0);
    EXPECT_EQ(set.Maps(0).m_EulerMap[0], -1);
    EXPECT_EQ(set.Maps(1).m_QuaternionMap[0], -1);
    EXPECT_EQ(set.Maps(1).m_EulerMap[0], 0);
    EXPECT_EQ(set.Maps(1).m_RotationOrder[0], 3);
    // Counts single float curves, not bindings: one quaternion binding gives 4, one Euler binding
    // gives 3.
    EXPECT_EQ(set.bindings->m_AnimationSet->m_Clips[0].m_BoundCurveCount, 4u);
    EXPECT_EQ(set.bindings->m_AnimationSet->m_Clips[1].m_BoundCurveCount, 3u);
}

// A transform stays constant only while every clip that binds it holds the same value within a
// small tolerance; once two clips differ by more, it joins the animated ones. Animated bindings
// occupy the front of the array, so m_AnimatedTransformCount is also the index of the first
// constant one.
TEST(AnimationSetBinding, PlacesConstantTransformsAfterAnimatedOnesUntilClipsDisagree)
{
    const uint32_t moving = kinetra::NameHash("Moving");
    const uint32_t still = kinetra::NameHash("Still");
    struct Case
    {
        const char* name;
        float secondX;
        bool animated;
    };
    // Neighbouring floats just above 1 are about 1.2e-7 apart, so neither offset is lost in
    // rounding: 5e-7 must still count as equal and 3e-6 must not.
    const Case cases[] = {
        {"equal constants", 1.0f, false},
        {"within the tolerance", 1.0f + 5e-7f, false},
        {"beyond the tolerance", 1.0f + 3e-6f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The still position is listed first but is constant: it lands after the animated one.
        OwnedClip first = ClipOf({TransformCurve(moving, TransformBindingKind::kScale),
                                  TransformCurve(still, TransformBindingKind::kPosition)},
                                 3, {1, 2, 3});
        OwnedClip second = ClipOf({TransformCurve(still, TransformBindingKind::kPosition)}, 0, {c.secondX, 2, 3});
        BindingSet set({first.get(), second.get()});
        // Asserted rather than expected, because the checks below read element 1.
        ASSERT_EQ(set.bindings->m_TransformBindingCount, 2u);
        if (c.animated)
        {
            EXPECT_EQ(set.bindings->m_AnimatedTransformCount, 2u);
            EXPECT_EQ(set.bindings->m_ConstantValueCount, 0u);
            EXPECT_EQ(set.bindings->m_TransformBindings[0].path, still); // positions sort before scales
        }
        else
        {
            EXPECT_EQ(set.bindings->m_AnimatedTransformCount, 1u);
            EXPECT_EQ(set.bindings->m_TransformBindings[0].path, moving);
            EXPECT_EQ(set.bindings->m_TransformBindings[1].path, still);
            // One constant position contributes three floats, x, y and z, taken here from the
            // constants 1, 2, 3.
            ASSERT_EQ(set.bindings->m_ConstantValueCount, 3u);
            EXPECT_EQ(set.bindings->m_ConstantValues[0], 1.0f);
            EXPECT_EQ(set.bindings->m_ConstantValues[2], 3.0f);
        }
        // Holds in both branches, because the map is indexed within the position group and not by
        // place in m_TransformBindings. In the first clip the scale takes curves 0 to 2, so the
        // position starts at 3; in the second it is the only binding and starts at 0.
        EXPECT_EQ(set.Maps(0).m_PositionMap[0], 3);
        EXPECT_EQ(set.Maps(1).m_PositionMap[0], 0);
    }
}

TEST(AnimationSetBinding, NumbersReferencesAfterIntsAndFindsTheGravityWeight)
{
    OwnedClip clip = ClipOf({PropertyCurve("m_Sprite", false, true), PropertyCurve("m_Count", true),
                             PropertyCurve("m_Weight"), PropertyCurve("m_Level", true)},
                            4, {});
    // The null clip checks that an empty slot is kept, so that later clips would not shift.
    BindingSet set({clip.get(), nullptr});
    ASSERT_EQ(set.bindings->m_IntBindingCount, 2u);
    ASSERT_EQ(set.bindings->m_ReferenceBindingCount, 1u);
    ASSERT_EQ(set.bindings->m_FloatBindingCount, 1u);
    const kinetra::ClipBindingMaps& maps = set.Maps(0);
    EXPECT_EQ(maps.m_IntMap[2], 0); // the reference curve, first in the clip, is int value 2
    EXPECT_EQ(maps.m_ReferenceFlags[2], 1);
    EXPECT_EQ(maps.m_ReferenceFlags[0], 0);
    // The map gives the place in the clip: m_Weight is its third curve, hence 2, although it is
    // the set's only float.
    EXPECT_EQ(maps.m_FloatMap[0], 2);
    EXPECT_EQ(set.Entry(3).m_ID, kinetra::NameHash("m_Sprite"));
    // Shows the two numberings side by side: the reference is entry 3, after one float and two
    // ints, but index 2, because references continue the numbering of the ints.
    EXPECT_EQ(set.Entry(3).m_Index, 2u);
    EXPECT_EQ(set.bindings->m_AnimationSet->m_GravityWeightIndex, -1);
    EXPECT_EQ(set.bindings->m_AnimationSet->m_Clips[1].m_Clip, nullptr);
    // A missing clip has no map array at all, so code must test for the clip or the pointer before
    // indexing.
    EXPECT_EQ(set.Maps(1).m_FloatMap, nullptr);

    OwnedClip gravity = ClipOf({PropertyCurve("m_Weight"), PropertyCurve("GravityWeight")}, 2, {});
    BindingSet withGravity({gravity.get()});
    // Floats of one path and class sort by attribute hash.
    const int32_t expected = kinetra::NameHash("GravityWeight") < kinetra::NameHash("m_Weight") ? 0 : 1;
    EXPECT_EQ(withGravity.bindings->m_AnimationSet->m_GravityWeightIndex, expected);
}

// Covers the two ways a curve list can yield no value: no clips at all, and a curve that belongs
// to the animator itself, which keeps its place among the clip's curves but gets no float binding.
TEST(AnimationSetBinding, GivesEmptyListsForNoClipsAndAnimatorCurvesNoValue)
{
    BindingSet empty({});
    EXPECT_EQ(empty.bindings->m_AnimationSet->m_ClipCount, 0u);
    EXPECT_EQ(empty.bindings->m_AnimationSet->m_Constant->m_Count, 0u);
    EXPECT_EQ(empty.bindings->m_AnimationSet->m_GravityWeightIndex, -1);

    GenericBinding animatorCurve = PropertyCurve("Speed");
    // The class is already Animator; the custom type is what turns this ordinary property curve
    // into one of the animator's own.
    animatorCurve.customType = 8;
    EXPECT_TRUE(IsAnimatorCurveBinding(animatorCurve));
    OwnedClip clip = ClipOf({animatorCurve, PropertyCurve("m_Weight")}, 2, {});
    BindingSet set({clip.get()});
    EXPECT_EQ(set.bindings->m_FloatBindingCount, 1u);
    // The skipped animator curve still occupies curve 0, so m_Weight is read from curve 1.
    // Numbering only the bound curves would make each later value read its neighbour's data.
    EXPECT_EQ(set.Maps(0).m_FloatMap[0], 1);
    EXPECT_EQ(set.bindings->m_AnimationSet->m_Clips[0].m_BoundCurveCount, 2u);
}
