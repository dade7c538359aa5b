// Local and global skeleton poses, and root motion baked into a generic avatar's root-motion bone.
#include "Modules/Animation/kinetra/ClipValues.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinetra;

namespace SkeletonPoseTestsDetail
{
float4 TurnAbout(float degrees, int axis)
{
    const float half = degrees * 0.017453292f * 0.5f;
    float4 q{0, 0, 0, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

void ExpectNear(const float4& actual, const float4& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Rotations compare up to sign.
void ExpectSameTransform(const xform& actual, const xform& expected)
{
    ExpectNear(actual.t, expected.t, "translation");
    const float sign = Dot(actual.q, expected.q) < 0 ? -1.0f : 1.0f;
    ExpectNear(sign * actual.q, expected.q, "rotation");
    EXPECT_NEAR(sign * actual.q.w, expected.q.w, 1e-5f);
    ExpectNear(actual.s, expected.s, "scale");
}

xform MakeXform(float4 t, float4 q, float4 s = {1, 1, 1, 0})
{
    xform x;
    x.t = t;
    x.q = q;
    x.s = s;
    return x;
}

// A chain Root, Hips, Spine, Bone with its poses.
struct Chain
{
    memory::ChainedAllocator arena{kMemTest};
    Skeleton* skeleton = CreateSkeleton(4, 0, arena);
    SkeletonPose* local = CreateSkeletonPose(4, arena);
    SkeletonPose* global = CreateSkeletonPose(4, arena);
    Chain()
    {
        for (uint32_t i = 0; i < 4; ++i)
            skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        local->m_X[0] = MakeXform({0, 0, 1, 0}, TurnAbout(90, 2));
        local->m_X[1] = MakeXform({1, 0, 0, 0}, TurnAbout(30, 0), {2, 2, 2, 0});
        local->m_X[2] = MakeXform({0, 1, 0, 0}, TurnAbout(-45, 1));
        local->m_X[3] = MakeXform({0.5f, 0, 0.25f, 0}, TurnAbout(60, 2), {1, 0.5f, 1, 0});
    }
};

// A generic avatar of a Root, Hips, Bone chain whose root-motion skeleton is the whole chain; the
// values hold every node's transform at indices equal to the node.
struct RootMotionAvatar
{
    memory::ChainedAllocator arena{kMemTest};
    AvatarConstant* avatar = nullptr;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    ValueTransformIndices indices[3];
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    explicit RootMotionAvatar(bool humanoid)
    {
        avatar = AnimationDataWriter::WriteAvatar({{"Root", "Hips", "Bone"}, 2, humanoid ? std::vector<int32_t>{1, 2}
                                                                                        : std::vector<int32_t>{}},
                                                  arena);
        ConvertAvatarConstantFromOldVersion(*avatar, 1, arena);
        SkeletonPose* defaults = CreateSkeletonPose(3, arena);
        defaults->m_X[1].t = {0, 1, 0, 0};
        avatar->m_DefaultPose.Set(defaults);
        constant = CreateValueArrayConstant(9, ValueType::kUnset, arena);
        for (uint32_t node = 0; node < 3; ++node)
        {
            const ValueType kinds[] = {ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale};
            for (uint32_t k = 0; k < 3; ++k)
            {
                constant->m_ValueArray[node * 3 + k].m_Type = static_cast<uint32_t>(kinds[k]);
                constant->m_ValueArray[node * 3 + k].m_Index = node;
            }
            indices[node] = {static_cast<int32_t>(node), static_cast<int32_t>(node), static_cast<int32_t>(node)};
        }
        values = CreateValueArray(constant, arena);
        values->m_PositionValues[1] = {0, 1.5f, 0, 0};
        values->m_QuaternionValues[1] = TurnAbout(20, 0);
        values->m_PositionValues[2] = {1, 0, 0, 0};
        values->m_QuaternionValues[2] = TurnAbout(90, 1);
        local = CreateSkeletonPose(3, arena);
        global = CreateSkeletonPose(3, arena);
    }

    xform ValueOf(uint32_t node) const
    {
        return MakeXform(values->m_PositionValues[node], values->m_QuaternionValues[node], values->m_ScaleValues[node]);
    }
};
} // namespace SkeletonPoseTestsDetail

using namespace SkeletonPoseTestsDetail;

TEST(SkeletonPose, ComposesDownTheSkeletonAndBackWhenConverted)
{
    Chain chain;
    PoseLocalToGlobal(*chain.skeleton, *chain.local, *chain.global);
    // Node 1's global: the root's translation plus the root's turn of (1, 0, 0), which is (0, 1, 0).
    ExpectNear(chain.global->m_X[1].t, {0, 1, 1, 0}, "node 1");
    ExpectNear(chain.global->m_X[3].s, {2, 1, 2, 0}, "scales multiply");
    ExpectSameTransform(chain.global->m_X[3],
                        XformCompose(XformCompose(XformCompose(chain.local->m_X[0], chain.local->m_X[1]),
                                                  chain.local->m_X[2]),
                                     chain.local->m_X[3]));

    memory::ChainedAllocator arena(kMemTest);
    SkeletonPose* back = CreateSkeletonPose(4, arena);
    PoseGlobalToLocal(*chain.skeleton, *chain.global, *back);
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameTransform(back->m_X[i], chain.local->m_X[i]);
    }

    // One node from its parent's current global transform leaves the ancestors alone; a chain
    // back to local stops at its stop node.
    SkeletonPose* partial = CreateSkeletonPose(4, arena);
    NodeLocalToGlobal(*chain.skeleton, *chain.local, *partial, 3, 3);
    ExpectSameTransform(partial->m_X[2], xform{});
    ExpectSameTransform(partial->m_X[3], chain.local->m_X[3]);
    NodeLocalToGlobal(*chain.skeleton, *chain.local, *partial, 3, 0);
    ExpectSameTransform(partial->m_X[3], chain.global->m_X[3]);
    SkeletonPose* chainLocal = CreateSkeletonPose(4, arena);
    ChainGlobalToLocal(*chain.skeleton, *chain.global, *chainLocal, 3, 2);
    ExpectSameTransform(chainLocal->m_X[3], chain.local->m_X[3]);
    ExpectSameTransform(chainLocal->m_X[2], chain.local->m_X[2]);
    ExpectSameTransform(chainLocal->m_X[1], xform{});
}

TEST(SkeletonPose, GivesZeroForACollapsedParentAxisWhenMadeLocal)
{
    const xform parent = MakeXform({1, 0, 0, 0}, QuaternionIdentity(), {0, 1, 1, 0});
    const xform global = MakeXform({3, 2, 1, 0}, QuaternionIdentity(), {4, 5, 6, 0});
    const xform local = XformInverseCompose(parent, global);
    EXPECT_EQ(local.t.x, 0.0f);
    EXPECT_EQ(local.s.x, 0.0f);
    EXPECT_FLOAT_EQ(local.t.y, 2.0f);
    EXPECT_FLOAT_EQ(local.s.z, 6.0f);
    EXPECT_TRUE(std::isfinite(local.t.x) && std::isfinite(local.s.x));
}

TEST(RootMotionBone, KeepsTheBonesGlobalTransformWhenRootMotionIsBakedIntoIt)
{
    RootMotionAvatar generic(false);
    const xform boneGlobal = XformCompose(generic.ValueOf(1), generic.ValueOf(2));
    const xform root = MakeXform({2, 0, 3, 0}, TurnAbout(40, 1));
    BakeRootMotionBone(*generic.avatar, generic.indices, root, *generic.values, *generic.local, *generic.global);
    // The nodes between take the default pose, and under the moved root the bone lands where the
    // values put it before.
    ExpectSameTransform(generic.ValueOf(1), generic.avatar->m_DefaultPose->m_X[1]);
    ExpectSameTransform(XformCompose(XformCompose(root, generic.ValueOf(1)), generic.ValueOf(2)), boneGlobal);
    ExpectSameTransform(generic.ValueOf(0), xform{}); // the root's own values are not written
    ExpectSameTransform(generic.local->m_X[0], xform{});

    // With a human description the bone's parent keeps its animated global transform: the bone's
    // local transform is unchanged.
    RootMotionAvatar humanoid(true);
    const xform boneLocal = humanoid.ValueOf(2);
    BakeRootMotionBone(*humanoid.avatar, humanoid.indices, root, *humanoid.values, *humanoid.local, *humanoid.global);
    ExpectSameTransform(humanoid.ValueOf(2), boneLocal);

    // No root-motion skeleton: nothing changes.
    RootMotionAvatar none(false);
    none.avatar->m_RootMotionSkeleton.Set(nullptr);
    BakeRootMotionBone(*none.avatar, none.indices, root, *none.values, *none.local, *none.global);
    ExpectSameTransform(none.ValueOf(1), MakeXform({0, 1.5f, 0, 0}, TurnAbout(20, 0)));
    ExpectSameTransform(none.ValueOf(2), MakeXform({1, 0, 0, 0}, TurnAbout(90, 1)));
}
