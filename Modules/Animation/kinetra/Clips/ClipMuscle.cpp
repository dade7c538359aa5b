/*
 * Builds a default muscle constant and reads transforms and human poses through its index array.
 * The readers share one path: an entry number is looked up in m_IndexArray, which gives a curve
 * number or -1, and a small functor fetches that curve from sampled values or from the start or
 * stop of a delta pair. Values and deltas must therefore use the same curve numbering. The public
 * readers differ in the functor alone, so they agree on the default of a missing curve.
 */
#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"

#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <new>

namespace kinetra
{
namespace ClipMuscleDetail
{
// Offset of Q.w in a transform group, the one entry whose default is 1.
constexpr int32_t kQuaternionW = 6;
constexpr uint64_t kConstantAlignment = 16;

struct FromValues
{
    const float* values;
    float operator()(int32_t index) const { return values[index]; }
};
struct FromStart
{
    const ValueDelta* deltas;
    float operator()(int32_t index) const { return deltas[index].m_Start; }
};
struct FromStop
{
    const ValueDelta* deltas;
    float operator()(int32_t index) const { return deltas[index].m_Stop; }
};

// entry is a position in the humanoid index array, not a curve number. For -1 the reader is not
// called, so no value is looked up.
template <class Reader> float Entry(const ClipMuscleConstant& constant, const Reader& read, int32_t entry, float missing)
{
    const int32_t index = constant.m_IndexArray[entry];
    return index == -1 ? missing : read(index);
}

// With base 7, T comes from entries 7 to 9 and Q from 10 to 13.
template <class Reader> xform ReadX(const ClipMuscleConstant& constant, const Reader& read, int32_t base)
{
    xform x;
    x.t = {Entry(constant, read, base, 0), Entry(constant, read, base + 1, 0), Entry(constant, read, base + 2, 0), 0};
    const float4 q{Entry(constant, read, base + 3, 0), Entry(constant, read, base + 4, 0),
                   Entry(constant, read, base + 5, 0), Entry(constant, read, base + kQuaternionW, 1)};
    // With no rotation curve bound, q is (0, 0, 0, 1), so it has a length to divide by and stays
    // the identity.
    x.q = NormalizeUnguarded(q);
    return x;
}

template <class Reader> void ReadPose(const ClipMuscleConstant& constant, const Reader& read, HumanPose& pose)
{
    pose.m_RootX = ReadX(constant, read, kRootGroup);
    for (uint32_t goal = 0; goal < kGoalCount; ++goal)
    {
        // Goal 1 starts at entry 14 + 7 = 21. Translation and rotation are stored separately
        // below, which leaves the goal's scale as it was.
        const xform x = ReadX(constant, read, kFirstGoalCurve + kTransformGroupSize * static_cast<int32_t>(goal));
        pose.m_GoalArray[goal].m_X.t = x.t;
        pose.m_GoalArray[goal].m_X.q = x.q;
    }
    for (uint32_t k = 0; k < kBodyMuscleCount; ++k)
        pose.m_DoFArray[k] = Entry(constant, read, kFirstMuscleCurve + static_cast<int32_t>(k), 0);
    for (uint32_t k = 0; k < kHandMuscleCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = Entry(constant, read, kFirstLeftHandMuscleCurve + static_cast<int32_t>(k), 0);
        pose.m_RightHandPose.m_DoFArray[k] = Entry(constant, read, kFirstRightHandMuscleCurve + static_cast<int32_t>(k), 0);
    }
    for (uint32_t k = 0; k < kTranslationDoFCount; ++k)
    {
        // Three entries per element: k = 2 starts at 137 + 6 = 143.
        const int32_t first = kFirstTranslationDoFCurve + 3 * static_cast<int32_t>(k);
        pose.m_TDoFArray[k] = {Entry(constant, read, first, 0), Entry(constant, read, first + 1, 0),
                               Entry(constant, read, first + 2, 0), 0};
    }
}
} // namespace ClipMuscleDetail

ClipMuscleConstant* CreateClipMuscleConstant(Clip& clip, RuntimeBaseAllocator& allocator)
{
    // Without parentheses, this new leaves members that have no initialiser of their own unset, so
    // the defaults are assigned one by one.
    ClipMuscleConstant* constant =
        new (allocator.Allocate(sizeof(ClipMuscleConstant), ClipMuscleDetail::kConstantAlignment)) ClipMuscleConstant;
    constant->m_Clip.Set(&clip);
    constant->m_Mirror = false;
    constant->m_StartTime = 0;
    constant->m_StopTime = 1;
    constant->m_Level = 0;
    constant->m_CycleOffset = 0;
    constant->m_LoopTime = false;
    constant->m_LoopBlend = false;
    constant->m_LoopBlendOrientation = false;
    constant->m_LoopBlendPositionY = false;
    constant->m_LoopBlendPositionXZ = false;
    constant->m_KeepOriginalOrientation = false;
    constant->m_KeepOriginalPositionXZ = false;
    constant->m_HeightFromFeet = false;
    constant->m_KeepOriginalPositionY = true;
    const uint32_t count = GetClipCurveCount(clip);
    constant->m_ValueArrayDeltaCount = count;
    // One pair per curve, in curve order, so an index from m_IndexArray fits the deltas as it fits
    // the values.
    constant->m_ValueArrayDelta.Set(memory::NewZeroedArray<ValueDelta>(allocator, count, alignof(float)));
    constant->m_ValueArrayReferencePoseCount = 0;
    return constant;
}

xform GetXFromValues(const ClipMuscleConstant& constant, const float* values, int32_t base)
{
    return ClipMuscleDetail::ReadX(constant, ClipMuscleDetail::FromValues{values}, base);
}

xform GetDeltaStartX(const ClipMuscleConstant& constant, int32_t base)
{
    return ClipMuscleDetail::ReadX(constant, ClipMuscleDetail::FromStart{constant.m_ValueArrayDelta.Get()}, base);
}

xform GetDeltaStopX(const ClipMuscleConstant& constant, int32_t base)
{
    return ClipMuscleDetail::ReadX(constant, ClipMuscleDetail::FromStop{constant.m_ValueArrayDelta.Get()}, base);
}

void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    ClipMuscleDetail::ReadPose(constant, ClipMuscleDetail::FromValues{values}, pose);
}

// Reads the caller's deltas, not the constant's own array; the constant supplies only the index
// array.
void GetHumanPoseFromDeltaStart(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose)
{
    ClipMuscleDetail::ReadPose(constant, ClipMuscleDetail::FromStart{deltas}, pose);
}
} // namespace kinetra
