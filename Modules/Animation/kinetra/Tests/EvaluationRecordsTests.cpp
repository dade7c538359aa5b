// The evaluation records: which records a generic and a human avatar get, the pending flag, node
// maps with duplicate identifiers, the masked motion copy and that every block goes back.
#include "Modules/Animation/kinetra/EvaluationRecords.h"

#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <gtest/gtest.h>

namespace EvaluationRecordsTests
{
using namespace kinetra;

// Counts the blocks it hands out and gets back.
class CountingHeap final : public RuntimeBaseAllocator
{
public:
    // Counts the request before passing it on, so live goes up by one for each call that reaches
    // the wrapped heap through this class.
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        ++live;
        return heap.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        // A null pointer was never counted as handed out. Returning before the decrement keeps the
        // balance right when a record with empty members is destroyed.
        if (pointer == nullptr)
            return;
        --live;
        heap.Deallocate(pointer);
    }
    memory::HeapAllocator heap{kMemTest};
    // Signed, so that one release too many shows up as -1 instead of wrapping to a huge number.
    // Each test expects 0 here once its records are destroyed.
    int64_t live = 0;
};

// Builds a single chain in which node i hangs under node i - 1. For {5, 7, 8} the parents are -1,
// 0 and 1. The tests hand the result to a human or an avatar and don't release it themselves; the
// final check on live shows that destroying the avatar gives these blocks back.
Skeleton* SkeletonWithIDs(std::initializer_list<uint32_t> ids, RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = BuildSkeleton(static_cast<uint32_t>(ids.size()), 0, allocator);
    uint32_t i = 0;
    for (uint32_t id : ids)
    {
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        // The increment sits in the last use of i, so the parent has to be written first, while i
        // still names the current node.
        skeleton->m_ID[i++] = id;
    }
    return skeleton;
}

ValueArrayConstant* TwoFloats(RuntimeBaseAllocator& allocator)
{
    return CreateValueArrayConstant(2, ValueType::kFloat, allocator);
}

// Walks the creation functions twice, first for an avatar without a human and then for one with a
// human, and checks which optional records are null. Both halves share one heap, and its balance
// is checked after each, so a leak can be pinned to its half.
TEST(EvaluationRecords, AGenericAvatarHasNoHumanPosesAndAHumanSinglePoseResultHasOne)
{
    CountingHeap heap;
    {
        AvatarConstant* generic = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), heap);
        ValueArrayConstant* values = TwoFloats(heap);
        AvatarWorkspace* workspace = CreateAvatarWorkspace(generic, heap);
        AvatarOutput* output = CreateAvatarOutput(generic, true, heap);
        // The first flag asks for human data and the second for a single pose. With the first one
        // false, both human pose pointers stay null and just the value array is filled.
        AnimationPassResult* result = CreateAnimationPassResult(values, false, false, heap);
        EXPECT_EQ(workspace->m_HumanPoses[0], nullptr);
        EXPECT_EQ(output->m_HumanPoses[0], nullptr);
        EXPECT_EQ(output->m_SkeletonPose, nullptr);
        EXPECT_EQ(result->m_HumanPose, nullptr);
        EXPECT_EQ(result->m_SecondHumanPose, nullptr);
        EXPECT_EQ(result->m_Values->m_FloatCount, 2u);
        DestroyAnimationPassResult(result, heap);
        DestroyAvatarOutput(output, heap);
        DestroyAvatarWorkspace(workspace, heap);
        DestroyValueArrayConstant(values, heap);
        DestroyAvatarConstant(generic, heap);
    }
    EXPECT_EQ(heap.live, 0);

    Human* human = CreateHuman(heap);
    // The human's skeleton has two nodes and the avatar's has three. The different counts let the
    // workspace check further down tell which skeleton a pose was sized from.
    human->m_Skeleton.Set(SkeletonWithIDs({7, 8}, heap));
    AvatarConstant* avatar =
        CreateAvatarConstant(SkeletonWithIDs({5, 7, 8}, heap), nullptr, nullptr, human, nullptr, -1, xform(), heap);
    ValueArrayConstant* values = TwoFloats(heap);
    struct Case
    {
        bool singlePose;
        bool second;
    };
    // The single-pose flag drops the second human pose: true leaves m_SecondHumanPose null, false
    // creates it. The first human pose exists in both cases.
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        AnimationPassResult* result = CreateAnimationPassResult(values, true, c.singlePose, heap);
        EXPECT_NE(result->m_HumanPose, nullptr);
        EXPECT_EQ(result->m_SecondHumanPose != nullptr, c.second);
        DestroyAnimationPassResult(result, heap);
    }
    struct OutputCase
    {
        bool hierarchy;
    };
    for (bool hierarchy : {true, false})
    {
        SCOPED_TRACE(hierarchy ? "with hierarchy" : "without hierarchy");
        AvatarOutput* output = CreateAvatarOutput(avatar, hierarchy, heap);
        EXPECT_NE(output->m_HumanPoses[2], nullptr);
        ASSERT_NE(output->m_SkeletonPose, nullptr);
        // The matrix pose is the counterpart of the hierarchy flag: it exists when the output is
        // created without a hierarchy and is null when there is one. The skeleton pose exists
        // either way.
        EXPECT_EQ(output->m_MatrixPose != nullptr, !hierarchy);
        // Binding comes after creation and gives the output its motion and a value array shaped
        // like the one passed in, here two floats. DestroyAvatarOutput has to give back what
        // binding added, or the balance at the end is off.
        BindAvatarOutput(*output, *values, heap);
        EXPECT_NE(output->m_Motion, nullptr);
        EXPECT_EQ(output->m_Values->m_FloatCount, 2u);
        DestroyAvatarOutput(output, heap);
    }
    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, heap);
    // Two nodes, as in the human's skeleton {7, 8}, and not the three of the avatar's skeleton.
    EXPECT_EQ(workspace->m_HumanPoses[1]->m_Count, 2u);
    DestroyAvatarWorkspace(workspace, heap);
    DestroyValueArrayConstant(values, heap);
    DestroyAvatarConstant(avatar, heap);
    EXPECT_EQ(heap.live, 0);
}

// Follows the flag through three steps: 0 leaves it set, 0.02 clears it, and a later 0 doesn't set
// it again. A zero-length update therefore doesn't use up the pending state of fresh memory.
TEST(EvaluationRecords, ClearingThePendingFlagWithAZeroStepKeepsIt)
{
    CountingHeap heap;
    AvatarMemory* memory = CreateAvatarMemory(heap);
    EXPECT_TRUE(memory->m_Pending);
    EXPECT_FLOAT_EQ(memory->m_PivotWeight, 0.5f);
    ClearAvatarMemoryPending(*memory, 0.0f);
    EXPECT_TRUE(memory->m_Pending);
    ClearAvatarMemoryPending(*memory, 0.02f);
    EXPECT_FALSE(memory->m_Pending);
    ClearAvatarMemoryPending(*memory, 0.0f);
    EXPECT_FALSE(memory->m_Pending) << "cleared for good";
    DestroyAvatarMemory(memory, heap);
    AvatarInput* input = CreateAvatarInput(nullptr, heap);
    // A new input starts with no target match requested, while its match time and feet pivot
    // factor start at 1 and not at 0.
    EXPECT_EQ(input->m_TargetMatchKind, kNoTargetMatch);
    EXPECT_FLOAT_EQ(input->m_TargetMatchTime, 1.0f);
    EXPECT_FLOAT_EQ(input->m_FeetPivotFactor, 1.0f);
    DestroyAvatarInput(input, heap);
    EXPECT_EQ(heap.live, 0);
}

// Nodes are matched by identifier between two skeletons. The forward map goes from human node to
// avatar node, the reverse map from avatar node to human node, and -1 marks a node without a
// partner.
TEST(EvaluationRecords, DuplicateSkeletonIdentifiersMapToTheFirstNode)
{
    CountingHeap heap;
    Human* human = CreateHuman(heap);
    human->m_Skeleton.Set(SkeletonWithIDs({3, 9, 4}, heap));
    AvatarConstant* avatar =
        CreateAvatarConstant(SkeletonWithIDs({1, 3, 3, 4, 4}, heap), nullptr, nullptr, human, nullptr, -1, xform(), heap);
    // An assertion that ends the test on failure, because the lines below index the array and must
    // not run past a shorter one.
    ASSERT_EQ(avatar->m_HumanSkeletonIndexCount, 3u);
    // Human identifiers {3, 9, 4} are looked up in {1, 3, 3, 4, 4}: 3 is first found at node 1, 9
    // isn't found and gives -1, and 4 is first found at node 3.
    EXPECT_EQ(avatar->m_HumanSkeletonIndexArray[0], 1);
    EXPECT_EQ(avatar->m_HumanSkeletonIndexArray[1], -1);
    EXPECT_EQ(avatar->m_HumanSkeletonIndexArray[2], 3);
    // The reverse map names just the nodes the forward map chose. Nodes 1 and 3 point back to
    // human nodes 0 and 2, while the second 3 at node 2 and the second 4 at node 4 stay at -1.
    const int32_t reverse[] = {-1, 0, -1, 2, -1};
    ASSERT_EQ(avatar->m_HumanSkeletonReverseIndexCount, 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(avatar->m_HumanSkeletonReverseIndexArray[i], reverse[i]) << i;
    DestroyAvatarConstant(avatar, heap);

    // Without a human, a root-motion bone maps the root-motion skeleton the same way.
    AvatarConstant* generic = CreateAvatarConstant(SkeletonWithIDs({6, 6, 2}, heap), nullptr, nullptr, nullptr,
                                                   SkeletonWithIDs({2, 6}, heap), 1, xform(), heap);
    ASSERT_EQ(generic->m_RootMotionSkeletonIndexCount, 2u);
    // Root-motion identifiers {2, 6} are looked up in {6, 6, 2}: 2 is at node 2, and 6 takes node
    // 0, the first of its two matches.
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[0], 2);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[1], 0);
    DestroyAvatarConstant(generic, heap);
    EXPECT_EQ(heap.live, 0);
}

// Copies from one filled result to a fresh one under an empty mask, then under a mask of three
// bits, then as a generic copy. The target's state carries over from step to step, so the order of
// the copies matters.
TEST(EvaluationRecords, AHumanMotionCopyFollowsThePoseMask)
{
    CountingHeap heap;
    ValueArrayConstant* values = TwoFloats(heap);
    AnimationPassResult* source = CreateAnimationPassResult(values, true, true, heap);
    AnimationPassResult* target = CreateAnimationPassResult(values, true, true, heap);
    source->m_Motion->m_DeltaX.t = float4{1, 2, 3, 0};
    source->m_Motion->m_LeftFootX.t = float4{4, 0, 0, 0};
    // The pivot blend isn't governed by the mask, so it arrives even with the empty one.
    source->m_Motion->m_PivotBlend = 0.75f;
    source->m_HumanPose->m_DoFArray[0] = 0.5f;
    CopyAnimationPassMotion(*source, *target, true, HumanPoseMask());
    EXPECT_FLOAT_EQ(target->m_Motion->m_DeltaX.t.x, 0.0f) << "an empty mask copies no delta";
    EXPECT_FLOAT_EQ(target->m_Motion->m_LeftFootX.t.x, 0.0f);
    EXPECT_FLOAT_EQ(target->m_Motion->m_PivotBlend, 0.75f) << "only the pivot blend";
    HumanPoseMask rootAndLeft;
    // The root bit lets the delta through, the first goal bit the left foot, and the first muscle
    // bit entry 0 of the human pose's muscles.
    rootAndLeft.Set(kMaskRootBit, true);
    rootAndLeft.Set(kMaskFirstGoalBit, true);
    rootAndLeft.Set(kMaskFirstMuscleBit, true);
    // Unlike the motion copy above, this one also carries the human pose, which is why muscle 0 is
    // checked as well.
    CopyAnimationPassResult(*source, *target, true, rootAndLeft);
    EXPECT_FLOAT_EQ(target->m_Motion->m_DeltaX.t.y, 2.0f);
    EXPECT_FLOAT_EQ(target->m_Motion->m_LeftFootX.t.x, 4.0f);
    EXPECT_FLOAT_EQ(target->m_HumanPose->m_DoFArray[0], 0.5f);
    // A generic copy takes the delta whatever the mask says.
    ResetAnimationPassMotion(*target);
    // Confirms that the reset took effect. Without it, the next check could pass on the value left
    // by the masked copy.
    EXPECT_FLOAT_EQ(target->m_Motion->m_DeltaX.t.y, 0.0f);
    CopyAnimationPassMotion(*source, *target, false, HumanPoseMask());
    EXPECT_FLOAT_EQ(target->m_Motion->m_DeltaX.t.z, 3.0f);
    ResetAnimationPassHumanPoses(*target);
    EXPECT_FLOAT_EQ(target->m_HumanPose->m_DoFArray[0], 0.0f);
    DestroyAnimationPassResult(source, heap);
    DestroyAnimationPassResult(target, heap);
    DestroyValueArrayConstant(values, heap);
    // Destroying null has to be accepted and must not touch the heap, so the count below still has
    // to be 0.
    DestroyAnimationPassResult(nullptr, heap);
    DestroyAvatarOutput(nullptr, heap);
    EXPECT_EQ(heap.live, 0);
}
} // namespace EvaluationRecordsTests
