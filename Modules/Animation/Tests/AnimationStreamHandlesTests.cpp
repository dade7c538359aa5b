// Stream handles resolved against an animator's binding context: the warnings of an invalid avatar
// and of a path outside the hierarchy, transform attributes to value groups, property handles by
// their bindings, and the rebind check.
#include "Modules/Animation/Director/AnimationStreamHandles.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace AnimationStreamHandlesTestsDetail
{
// Arbitrary distinct node ids. Handles are matched by these numbers and not by their text, so
// "Arm" need not hash to kArm; kMissing is deliberately left out of the skeleton.
constexpr uint32_t kArm = 0x1111;
constexpr uint32_t kLeg = 0x2222;
constexpr uint32_t kMissing = 0x3333;

// The text and property serve the warnings. The property name is the same for every kind, so a
// message can name m_LocalRotation even for a handle that was made for a position.
StreamHandleRecord TransformHandle(uint32_t path, TransformBindingKind kind, const char* text)
{
    StreamHandleRecord handle;
    handle.binding.path = path;
    handle.binding.attribute = static_cast<uint32_t>(kind);
    handle.binding.typeID = Transform::GetTypeStatic()->classID;
    handle.path = text;
    handle.property = "m_LocalRotation";
    return handle;
}

// A context over an avatar skeleton of root, arm and leg whose set animates the arm's position and
// the leg's and arm's rotations, and one float.
class StreamHandlesTest : public ::testing::Test
{
protected:
    StreamHandlesTest()
    {
        m_Skeleton = kinetra::BuildSkeleton(3, 0, m_Heap);
        const uint32_t ids[] = {0, kArm, kLeg};
        for (uint32_t i = 0; i < 3; ++i)
        {
            // The root has parent -1, and arm and leg both hang from node 0. The node indices are
            // therefore 0 for root, 1 for arm and 2 for leg, which are the skeletonIndex values
            // the tests expect.
            m_Skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : 0;
            m_Skeleton->m_ID[i] = ids[i];
        }
        m_Avatar.m_AvatarSkeleton.Set(m_Skeleton);
        // Value indices count within a group, not over the whole array. Arm position is position
        // 0, leg rotation is rotation 0 and arm rotation is rotation 1. The leg is put first among
        // the rotations so that node order and value order differ.
        m_Transforms[0] = {kArm, static_cast<uint32_t>(TransformBindingKind::kPosition)};
        m_Transforms[1] = {kLeg, static_cast<uint32_t>(TransformBindingKind::kRotation)};
        m_Transforms[2] = {kArm, static_cast<uint32_t>(TransformBindingKind::kRotation)};
        // The set points straight into the fixture's own arrays and the context points at the set,
        // so these members have to live as long as the context is in use.
        m_Set.m_TransformBindings = m_Transforms;
        m_Set.m_TransformBindingCount = 3;
        m_Floats[0].path = kArm;
        m_Floats[0].attribute = 77;
        m_Set.m_FloatBindings = m_Floats;
        m_Set.m_FloatBindingCount = 1;
        m_Context.setBindings = &m_Set;
        m_Context.avatar = &m_Avatar;
    }
    // The skeleton was built from m_Heap and goes back to it here, while the heap member is still
    // alive.
    ~StreamHandlesTest() override { kinetra::ReleaseSkeleton(m_Skeleton, m_Heap); }

    kinetra::memory::HeapAllocator m_Heap{kMemTest};
    kinetra::Skeleton* m_Skeleton = nullptr;
    kinetra::AvatarConstant m_Avatar;
    TransformBindingKey m_Transforms[3];
    GenericBinding m_Floats[1];
    AnimationSetBindings m_Set;
    AnimationBindingContext m_Context;
    AnimationStreamHandles m_Handles;
};

// Resolving fills in two independent indices: the node in the skeleton and the value within its
// group. A handle may have the first without the second.
TEST_F(StreamHandlesTest, TransformHandles_ResolveToTheirNodesValueInItsGroup)
{
    m_Handles.AddStreamHandle(TransformHandle(kArm, TransformBindingKind::kPosition, "Arm"));
    m_Handles.AddStreamHandle(TransformHandle(kArm, TransformBindingKind::kEulerRotation, "Arm"));
    m_Handles.AddStreamHandle(TransformHandle(kLeg, TransformBindingKind::kRotation, "Leg"));
    m_Handles.AddStreamHandle(TransformHandle(kLeg, TransformBindingKind::kScale, "Leg"));
    LogCapture log;
    m_Handles.Resolve(m_Context);
    const dynamic_array<StreamHandleRecord>& handles = m_Handles.GetStreamHandles();
    struct Expected
    {
        int32_t skeleton;
        int32_t value;
    };
    // The Euler handle on the arm shares the arm's rotation value, 1. The leg's scale finds node 2
    // but no value, since the set animates no scale, and this gives -1 without a warning.
    const Expected expected[] = {{1, 0}, {1, 1}, {2, 0}, {2, -1}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(handles[i].skeletonIndex, expected[i].skeleton);
        EXPECT_EQ(handles[i].valueIndex, expected[i].value);
    }
    EXPECT_TRUE(log.GetEntries().empty());
    // The unanimated scale does not call for a rebind: what counts is that each transform handle
    // finds its node.
    EXPECT_FALSE(m_Handles.NeedsRebind(m_Skeleton));
}

// Each failure ends with valueIndex -1, but only three of the four causes log a message. A
// property that the clips simply do not animate is an ordinary situation and stays silent.
TEST_F(StreamHandlesTest, UnresolvableHandles_WarnOrStaySilentAsTheirCauseSays)
{
    struct Case
    {
        const char* name;
        StreamHandleRecord handle;
        bool skeleton;
        const char* warning; // null: no message
    };
    StreamHandleRecord absentProperty;
    absentProperty.binding.path = kArm;
    // The path matches the set's only float binding and the attribute, 78 against 77, does not, so
    // the lookup fails on the property alone.
    absentProperty.binding.attribute = 78;
    absentProperty.path = "Arm";
    StreamHandleRecord badAttribute = TransformHandle(kArm, TransformBindingKind::kPosition, "Arm");
    badAttribute.binding.attribute = 9;
    const Case cases[] = {
        {"no skeleton", TransformHandle(kArm, TransformBindingKind::kRotation, "Arm"), false,
         "Could not resolve 'Arm' because the avatar is invalid. Please assign a valid Avatar or create one with "
         "AvatarBuilder."},
        {"not in the hierarchy", TransformHandle(kMissing, TransformBindingKind::kRotation, "Hand"), true,
         "Could not resolve 'Hand' because it is not a child Transform in the Animator hierarchy."},
        {"unknown attribute", badAttribute, true, "Could not resolve 'Arm' for property m_LocalRotation"},
        {"property absent from the bindings", absentProperty, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new collection for each case, so that index 0 is the case's own handle and no earlier
        // handle adds a message of its own.
        AnimationStreamHandles handles;
        handles.AddStreamHandle(c.handle);
        // Set in every pass, because the context is shared and the first case leaves it without an
        // avatar.
        m_Context.avatar = c.skeleton ? &m_Avatar : nullptr;
        LogCapture log;
        handles.Resolve(m_Context);
        EXPECT_EQ(handles.GetStreamHandles()[0].valueIndex, -1);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        if (c.warning == nullptr)
        {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), c.warning);
    }
}

// A property handle is found by comparing bindings, so a copy of the set's float binding resolves
// to value 0. Its path is looked up in the skeleton as well, giving the arm's node, 1.
TEST_F(StreamHandlesTest, PropertyHandle_FindsItsFloatBinding)
{
    StreamHandleRecord handle;
    handle.binding = m_Floats[0];
    handle.path = "Arm";
    m_Handles.AddStreamHandle(handle);
    m_Handles.Resolve(m_Context);
    EXPECT_EQ(m_Handles.GetStreamHandles()[0].valueIndex, 0);
    EXPECT_EQ(m_Handles.GetStreamHandles()[0].skeletonIndex, 1);
}

TEST_F(StreamHandlesTest, NeedsRebind_WhenATransformHandleFindsNoNode)
{
    StreamHandleRecord unlooked = TransformHandle(kMissing, TransformBindingKind::kPosition, "Hand");
    // This custom type exempts the handle from the node search, so its missing path never asks for
    // a rebind, not even when there is no skeleton.
    unlooked.binding.customType = kStreamHandleWithoutLookup;
    m_Handles.AddStreamHandle(unlooked);
    EXPECT_FALSE(m_Handles.NeedsRebind(nullptr));
    // The set animates no leg position, yet no rebind is needed while the skeleton has the node.
    // Without a skeleton the same handle cannot find it, and the answer turns to true.
    m_Handles.AddStreamHandle(TransformHandle(kLeg, TransformBindingKind::kPosition, "Leg"));
    EXPECT_FALSE(m_Handles.NeedsRebind(m_Skeleton));
    EXPECT_TRUE(m_Handles.NeedsRebind(nullptr));
    // One ordinary handle whose node is missing is enough, even though the leg still resolves.
    m_Handles.AddStreamHandle(TransformHandle(kMissing, TransformBindingKind::kPosition, "Hand"));
    EXPECT_TRUE(m_Handles.NeedsRebind(m_Skeleton));
}

// The clip is built from the handles, so there is none until a handle exists. Its curves are
// sorted by kind: of the three handles one lands in the position list and one in the rotation
// list, and the Euler handle adds to neither.
TEST_F(StreamHandlesTest, HandleClip_OnlyWithHandlesAndOneCurvePerHandle)
{
    EXPECT_EQ(m_Handles.GetHandleClip(), nullptr);
    m_Handles.AddStreamHandle(TransformHandle(kArm, TransformBindingKind::kPosition, "Arm"));
    m_Handles.AddStreamHandle(TransformHandle(kLeg, TransformBindingKind::kRotation, "Leg"));
    m_Handles.AddStreamHandle(TransformHandle(kLeg, TransformBindingKind::kEulerRotation, "Leg"));
    AnimationClip* clip = m_Handles.GetHandleClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip->GetHideFlags(), 61u);
    // Asking again without adding handles returns the same clip, so callers can compare pointers
    // and no second clip is created.
    EXPECT_EQ(m_Handles.GetHandleClip(), clip);
}
} // namespace AnimationStreamHandlesTestsDetail
