// Local and global skeleton poses, and root motion baked into a generic avatar's root-motion bone.
#include "Modules/Animation/kinetra/Clips/ClipValues.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace kinetra;

namespace SkeletonPoseTestsDetail
{
// Turns degrees into radians, halves the angle and puts its sine on the chosen axis: 90 about axis
// 2 gives about (0, 0, 0.7071, 0.7071). An axis other than 0 or 1 means z. The result is unit
// length by construction.
float4 TurnAbout(float degrees, int axis)
{
    const float half = degrees * 0.017453292f * 0.5f;
    float4 q{0, 0, 0, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

// Leaves w out, because the translations and scales here do not use it; for a rotation the caller
// has to check w itself.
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
    // A quaternion and its negative are the same rotation, so the actual one is flipped to the
    // expected one's side before the parts are compared.
    const float sign = Dot(actual.q, expected.q) < 0 ? -1.0f : 1.0f;
    ExpectNear(sign * actual.q, expected.q, "rotation");
    EXPECT_NEAR(sign * actual.q.w, expected.q.w, 1e-5f);
    ExpectNear(actual.s, expected.s, "scale");
}

xform MakeXform(float4 t, float4 q, float4 s = {1, 1, 1, 1})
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
    // Stays the first member, because the initialisers below run in declaration order and allocate
    // from it.
    memory::ChainedAllocator arena{kMemTest};
    Skeleton* skeleton = BuildSkeleton(4, 0, arena);
    SkeletonPose* local = BuildSkeletonPose(4, arena);
    SkeletonPose* global = BuildSkeletonPose(4, arena);
    Chain()
    {
        // Node 0 gets -1, the mark of a root, and node 3 gets 2.
        for (uint32_t i = 0; i < 4; ++i)
            skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        // Non-uniform scale sits on the last node alone and node 1 scales its x, y and z equally,
        // so multiplying scales down the chain causes no shear, which an xform could not hold.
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
        // The flag decides whether the avatar gets the human node list {1, 2} or an empty one, and
        // this selects between the two behaviours in the baking test.
        avatar = AnimationDataWriter::WriteAvatar({{"Root", "Hips", "Bone"}, 2, humanoid ? std::vector<int32_t>{1, 2}
                                                                                        : std::vector<int32_t>{}},
                                                  arena);
        ConvertAvatarConstantFromOldVersion(*avatar, 1, arena);
        SkeletonPose* defaults = BuildSkeletonPose(3, arena);
        // The default hips rest at height 1 while the values below put them at 1.5 with a 20
        // degree turn, so a test can tell which of the two transforms was used.
        defaults->m_X[1].t = {0, 1, 0, 0};
        avatar->m_DefaultPose.Set(defaults);
        // Three nodes with a position, a quaternion and a scale each make nine values.
        constant = CreateValueArrayConstant(9, ValueType::kUnset, arena);
        for (uint32_t node = 0; node < 3; ++node)
        {
            const ValueType kinds[] = {ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale};
            for (uint32_t k = 0; k < 3; ++k)
            {
                // m_Index counts within a type's own array, not over the nine values: node 2's
                // scale is entry 8 but has index 2.
                constant->m_ValueArray[node * 3 + k].m_Type = static_cast<uint32_t>(kinds[k]);
                constant->m_ValueArray[node * 3 + k].m_Index = node;
            }
            indices[node] = {static_cast<int32_t>(node), static_cast<int32_t>(node), static_cast<int32_t>(node)};
        }
        // Built after the types and indices are filled in, since the constant describes the arrays
        // to make.
        values = CreateValueArray(constant, arena);
        // Node 0 and the scales are left as created; the baking test expects the root to be an
        // identity transform.
        values->m_PositionValues[1] = {0, 1.5f, 0, 0};
        values->m_QuaternionValues[1] = TurnAbout(20, 0);
        values->m_PositionValues[2] = {1, 0, 0, 0};
        values->m_QuaternionValues[2] = TurnAbout(90, 1);
        local = BuildSkeletonPose(3, arena);
        global = BuildSkeletonPose(3, arena);
    }

    // Reads the current values, so calling it before and after a bake shows what the bake wrote.
    // Indexing by node works because the value indices were set equal to the node.
    xform ValueOf(uint32_t node) const
    {
        return MakeXform(values->m_PositionValues[node], values->m_QuaternionValues[node], values->m_ScaleValues[node]);
    }
};
} // namespace SkeletonPoseTestsDetail

using namespace SkeletonPoseTestsDetail;

// Checks the whole-pose conversion against a composition written out by hand, then the way back,
// then the partial walks. The scales multiply to (2, 1, 2): 2 from node 1 times (1, 0.5, 1) from
// node 3.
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
    SkeletonPose* back = BuildSkeletonPose(4, arena);
    PoseGlobalToLocal(*chain.skeleton, *chain.global, *back);
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameTransform(back->m_X[i], chain.local->m_X[i]);
    }

    // One node from its parent's current global transform leaves the ancestors alone; a chain
    // back to local stops at its stop node.
    SkeletonPose* partial = BuildSkeletonPose(4, arena);
    // Node 2 of this fresh pose is still the identity, so node 3's global comes out equal to its
    // local.
    NodeLocalToGlobal(*chain.skeleton, *chain.local, *partial, 3, 3);
    ExpectSameTransform(partial->m_X[2], xform{});
    ExpectSameTransform(partial->m_X[3], chain.local->m_X[3]);
    // Stopping at node 0 recomputes the chain from the root, which replaces the identity parent
    // used above and gives the full result.
    NodeLocalToGlobal(*chain.skeleton, *chain.local, *partial, 3, 0);
    ExpectSameTransform(partial->m_X[3], chain.global->m_X[3]);
    SkeletonPose* chainLocal = BuildSkeletonPose(4, arena);
    // The stop node itself is converted: nodes 3 and 2 are written, and node 1 keeps its default.
    ChainGlobalToLocal(*chain.skeleton, *chain.global, *chainLocal, 3, 2);
    ExpectSameTransform(chainLocal->m_X[3], chain.local->m_X[3]);
    ExpectSameTransform(chainLocal->m_X[2], chain.local->m_X[2]);
    ExpectSameTransform(chainLocal->m_X[1], xform{});
}

// Making a transform local divides by the parent's scale. On x that would be (3 - 1) / 0, and the
// expected result is 0, not an infinity; the other axes go through normally, with (2 - 0) / 1 = 2
// for the y translation and 6 / 1 = 6 for the z scale.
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

// Baking rewrites local values so that the bone does not move along with the root. Three avatars
// cover the cases: a generic one, one with a human description and one without a root-motion
// skeleton.
TEST(RootMotionBone, KeepsTheBonesGlobalTransformWhenRootMotionIsBakedIntoIt)
{
    RootMotionAvatar generic(false);
    // Taken before the bake, which overwrites these values. The root is the identity here, so hips
    // times bone is already global, with translation (1, 1.5, 0): the hips' turn about x leaves
    // the offset (1, 0, 0) as it is.
    const xform boneGlobal = XformCompose(generic.ValueOf(1), generic.ValueOf(2));
    const xform root = MakeXform({2, 0, 3, 0}, TurnAbout(40, 1));
    BakeRootMotionBone(*generic.avatar, generic.indices, root, *generic.values, *generic.local, *generic.global);
    // The nodes between take the default pose, and under the moved root the bone lands where the
    // values put it before.
    ExpectSameTransform(generic.ValueOf(1), generic.avatar->m_DefaultPose->m_X[1]);
    // The moved root now stands above the default hips, so the bone's own value has to absorb both
    // the root motion and the difference between default and animated hips.
    ExpectSameTransform(XformCompose(XformCompose(root, generic.ValueOf(1)), generic.ValueOf(2)), boneGlobal);
    ExpectSameTransform(generic.ValueOf(0), xform{}); // the root's own values are not written
    ExpectSameTransform(generic.local->m_X[0], xform{});

    // With a human description the bone's parent keeps its animated global transform: the bone's
    // local transform is unchanged.
    RootMotionAvatar humanoid(true);
    // Captured before the bake, like boneGlobal. With the parent's global transform kept, the bone
    // itself has nothing to make up for.
    const xform boneLocal = humanoid.ValueOf(2);
    BakeRootMotionBone(*humanoid.avatar, humanoid.indices, root, *humanoid.values, *humanoid.local, *humanoid.global);
    ExpectSameTransform(humanoid.ValueOf(2), boneLocal);

    // No root-motion skeleton: nothing changes.
    RootMotionAvatar none(false);
    // A null root-motion skeleton has to be accepted; the values expected below are the ones the
    // constructor set.
    none.avatar->m_RootMotionSkeleton.Set(nullptr);
    BakeRootMotionBone(*none.avatar, none.indices, root, *none.values, *none.local, *none.global);
    ExpectSameTransform(none.ValueOf(1), MakeXform({0, 1.5f, 0, 0}, TurnAbout(20, 0)));
    ExpectSameTransform(none.ValueOf(2), MakeXform({1, 0, 0, 0}, TurnAbout(90, 1)));
}

namespace SkeletonPoseTestsDetail
{
// A skeleton whose node i has parents[i] and ID ids[i] (0 when not given), with poses of its size.
struct SmallSkeleton
{
    // Declared ahead of the pointers, whose initialisers use it; the skeleton in turn comes before
    // the poses, which are built from it.
    memory::ChainedAllocator arena{kMemTest};
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    SmallSkeleton(std::vector<int32_t> parents, std::vector<uint32_t> ids = {})
        : skeleton(BuildSkeleton(static_cast<uint32_t>(parents.size()), 0, arena)),
          local(BuildSkeletonPose(*skeleton, arena)), global(BuildSkeletonPose(*skeleton, arena))
    {
        for (uint32_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = i < ids.size() ? ids[i] : 0;
        }
    }
};

// Lambdas without captures convert to this plain function pointer, so a row is a name plus a check
// that builds its own data.
struct PoseCase
{
    const char* name;
    void (*check)();
};

// Adding a row is enough to add a case, since the table test walks the whole array in order.
const PoseCase kPoseCases[] = {
    {"a one-node skeleton converts its root only",
     []
     {
         SmallSkeleton one({-1});
         SkeletonPose* wide = BuildSkeletonPose(2, one.arena); // room past the skeleton stays untouched
         SkeletonPose* out = BuildSkeletonPose(2, one.arena);
         // Node 0 is a root, so its local and global transforms are equal in both directions. The
         // distinct value in slot 1 would show in the output if the loop followed the pose's size,
         // 2, instead of the skeleton's, 1.
         wide->m_X[0] = MakeXform({1, 2, 3, 0}, TurnAbout(30, 1));
         wide->m_X[1] = MakeXform({9, 9, 9, 0}, TurnAbout(10, 0));
         PoseLocalToGlobal(*one.skeleton, *wide, *out);
         ExpectSameTransform(out->m_X[0], wide->m_X[0]);
         ExpectSameTransform(out->m_X[1], xform{});
         SkeletonPose* back = BuildSkeletonPose(2, one.arena);
         PoseGlobalToLocal(*one.skeleton, *wide, *back);
         ExpectSameTransform(back->m_X[0], wide->m_X[0]);
         ExpectSameTransform(back->m_X[1], xform{});
     }},
    {"a parent scale (0, 1, 1) gives 0 on x when made local, not an infinity",
     []
     {
         SmallSkeleton pair({-1, 0});
         pair.global->m_X[0] = MakeXform({1, 0, 0, 0}, QuaternionIdentity(), {0, 1, 1, 1});
         pair.global->m_X[1] = MakeXform({3, 2, 1, 0}, QuaternionIdentity(), {4, 5, 6, 1});
         // The whole-pose route must give the same zero as a single XformInverseCompose call with
         // these transforms.
         PoseGlobalToLocal(*pair.skeleton, *pair.global, *pair.local);
         EXPECT_EQ(pair.local->m_X[1].t.x, 0.0f);
         EXPECT_EQ(pair.local->m_X[1].s.x, 0.0f);
         EXPECT_FLOAT_EQ(pair.local->m_X[1].t.y, 2.0f);
         EXPECT_FLOAT_EQ(pair.local->m_X[1].s.z, 6.0f);
     }},
    {"a stop equal to the node touches no ancestor",
     []
     {
         SmallSkeleton chain({-1, 0, 1});
         for (uint32_t i = 0; i < 3; ++i)
             chain.local->m_X[i] = MakeXform({1, 0, 0, 0}, TurnAbout(20, 2));
         // Differs from what the locals would give for nodes 0 and 1, so recomputing an ancestor
         // would be noticed. Node 2 must still take it as its parent transform.
         const xform marker = MakeXform({7, 7, 7, 0}, TurnAbout(45, 0));
         chain.global->m_X[0] = marker;
         chain.global->m_X[1] = marker;
         NodeLocalToGlobal(*chain.skeleton, *chain.local, *chain.global, 2, 2);
         ExpectSameTransform(chain.global->m_X[0], marker);
         ExpectSameTransform(chain.global->m_X[1], marker);
         ExpectSameTransform(chain.global->m_X[2], XformCompose(marker, chain.local->m_X[2]));
         // The rotation walk likewise.
         chain.global->m_X[2] = xform{};
         NodeRotationLocalToGlobal(*chain.skeleton, *chain.local, *chain.global, 2, 2);
         ExpectSameTransform(chain.global->m_X[1], marker);
         // The marker's scale is 1 on each axis, so nothing is mirrored and the expected rotation
         // is the plain product, parent on the left.
         const float4 expected = Normalize(QuaternionMultiply(marker.q, chain.local->m_X[2].q));
         ExpectNear(chain.global->m_X[2].q, expected, "rotation from the parent's current global");
     }},
    {"duplicate destination IDs take the first match",
     []
     {
         SmallSkeleton source({-1, 0}, {5, 6});
         SmallSkeleton destination({-1, 0, 0, 0}, {6, 5, 6, 5});
         source.local->m_X[0].t = {1, 0, 0, 0};
         source.local->m_X[1].t = {2, 0, 0, 0};
         // Source node 1 has ID 6 and goes to destination node 0; source node 0 has ID 5 and goes
         // to node 1. Destination nodes 2 and 3 repeat those IDs and keep their zero translation.
         CopySkeletonPoseById(*source.skeleton, *source.local, *destination.skeleton, *destination.local);
         EXPECT_EQ(destination.local->m_X[0].t.x, 2.0f);
         EXPECT_EQ(destination.local->m_X[1].t.x, 1.0f);
         EXPECT_EQ(destination.local->m_X[2].t.x, 0.0f);
         EXPECT_EQ(destination.local->m_X[3].t.x, 0.0f);
         // Holds one destination index per source node, so the duplicates never appear and the map
         // is {1, 0}.
         int32_t map[2];
         MapSkeletonNodes(map, *source.skeleton, *destination.skeleton);
         EXPECT_EQ(map[0], 1);
         EXPECT_EQ(map[1], 0);
         // No node has ID 7, and a failed search gives -1 rather than a valid index.
         EXPECT_EQ(FindSkeletonNode(*destination.skeleton, 7), -1);
     }},
    {"an inverted map keeps -1 for unmapped nodes",
     []
     {
         SmallSkeleton source({-1, 0, 1}, {10, 11, 12});
         SmallSkeleton destination({-1, 0, 1, 2, 3}, {12, 99, 10, 98, 97});
         // ID 10 is found at destination node 2, 11 nowhere and 12 at node 0, which gives {2, -1,
         // 0}. Inverting it pairs destination node 0 with source 2 and node 2 with source 0; the
         // other three have no source.
         int32_t map[3];
         MapSkeletonNodes(map, *source.skeleton, *destination.skeleton);
         EXPECT_EQ(map[0], 2);
         EXPECT_EQ(map[1], -1);
         EXPECT_EQ(map[2], 0);
         // Sized by the destination and left uninitialised, so InvertNodeMap has to write the -1
         // itself where nothing maps.
         int32_t inverse[5];
         InvertNodeMap(inverse, map, *source.skeleton, *destination.skeleton);
         const int32_t expected[5] = {2, -1, 0, -1, -1};
         for (uint32_t i = 0; i < 5; ++i)
             EXPECT_EQ(inverse[i], expected[i]) << "destination node " << i;
         // The map copies poses across: source node i lands on destination node map[i].
         source.local->m_X[2].t = {3, 0, 0, 0};
         // The count is the map's length, 3 source nodes. The -1 of source node 1 must be skipped,
         // not used as an index.
         CopySkeletonPoseByMap(*source.local, *destination.local, 3, map);
         EXPECT_EQ(destination.local->m_X[0].t.x, 3.0f);
         EXPECT_EQ(destination.local->m_X[1].t.x, 0.0f);
     }},
    {"a (-1, 1, 1) parent flips the child rotation's y and z",
     []
     {
         SmallSkeleton pair({-1, 0});
         // Mirroring one axis keeps turns about that axis and reverses turns about the other two,
         // so (x, y, z, w) becomes (x, -y, -z, w).
         pair.local->m_X[0] = MakeXform({}, QuaternionIdentity(), {-1, 1, 1, 1});
         // Unit length within rounding, as 0.01 + 0.04 + 0.09 + 0.86 = 1, so a normalisation along
         // the way does not disturb the comparison.
         const float4 child{0.1f, 0.2f, 0.3f, 0.927362f};
         pair.local->m_X[1].q = child;
         const float4 global = NodeGlobalRotation(*pair.skeleton, *pair.local, 1);
         EXPECT_FLOAT_EQ(global.x, child.x);
         EXPECT_FLOAT_EQ(global.y, -child.y);
         EXPECT_FLOAT_EQ(global.z, -child.z);
         EXPECT_FLOAT_EQ(global.w, child.w);
         // Two mirrored axes flip x and y, and the parent's own turn is composed after.
         pair.local->m_X[0] = MakeXform({}, TurnAbout(90, 2), {-1, -1, 1, 1});
         // The two mirrors combine: x is flipped by the y mirror, y by the x mirror, and z by
         // both, which cancels out.
         const float4 twice = NodeGlobalRotation(*pair.skeleton, *pair.local, 1);
         const float4 expected = QuaternionMultiply(TurnAbout(90, 2), float4{-child.x, -child.y, child.z, child.w});
         ExpectNear(twice, expected, "(-1, -1, 1) parent");
         EXPECT_FLOAT_EQ(twice.w, expected.w);
     }},
};
} // namespace SkeletonPoseTestsDetail

TEST(SkeletonPose, MeetsEachEdgeCaseOfTheTable)
{
    for (const PoseCase& row : kPoseCases)
    {
        // Puts the row's name into failure messages, as a line inside a shared helper would not
        // tell which case failed.
        SCOPED_TRACE(row.name);
        row.check();
    }
}

// Sends a random tree of 64 nodes to global and back, then checks the matrix conversion against
// the same tree. The fixed seed makes a failure repeatable.
TEST(SkeletonPose, GivesBackRandomLocalsAfterGoingGlobalAndBack)
{
    memory::HeapAllocator heap(kMemTest);
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    constexpr uint32_t kNodes = 64;
    Skeleton* skeleton = BuildSkeleton(kNodes, 0, heap);
    SkeletonPose* local = BuildSkeletonPose(*skeleton, heap);
    SkeletonPose* global = BuildSkeletonPose(*skeleton, heap);
    SkeletonPose* back = BuildSkeletonPose(*skeleton, heap);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        // The remainder is below i, so a parent comes before its children, as a single pass from
        // node 0 upwards needs. Node 1 always hangs from node 0.
        skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : static_cast<int32_t>(random() % i);
        // One factor for the three axes, so that rotated children bring in no shear, and between
        // 0.5 and 2, because the way back divides by it.
        const float uniform = scale(random);
        local->m_X[i] = MakeXform({unit(random), unit(random), unit(random), 0},
                                  kinetra::Normalize(float4{unit(random), unit(random), unit(random), unit(random)}),
                                  {uniform, uniform, uniform, 1});
    }
    PoseLocalToGlobal(*skeleton, *local, *global);
    PoseGlobalToLocal(*skeleton, *global, *back);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        SCOPED_TRACE(i);
        // Here w is compared too, and rotations without sign alignment: undoing the parent's
        // rotation must give back the same quaternion, not its negative.
        for (const auto& [a, b] : {std::pair{back->m_X[i].t, local->m_X[i].t}, std::pair{back->m_X[i].q, local->m_X[i].q},
                                   std::pair{back->m_X[i].s, local->m_X[i].s}})
        {
            // Looser than the 1e-5 used in the helpers above, as rounding adds up with depth in
            // the tree.
            EXPECT_NEAR(a.x, b.x, 1e-4f);
            EXPECT_NEAR(a.y, b.y, 1e-4f);
            EXPECT_NEAR(a.z, b.z, 1e-4f);
            EXPECT_NEAR(a.w, b.w, 1e-4f);
        }
    }

    // Matrices of the locals composed down the skeleton equal the matrices of the globals (uniform
    // scales, where both compositions agree).
    SkeletonMatrixPose* localMatrices = BuildMatrixPose(*skeleton, heap);
    SkeletonMatrixPose* globalMatrices = BuildMatrixPose(*skeleton, heap);
    SkeletonMatrixPose* expected = BuildMatrixPose(*skeleton, heap);
    PoseToMatrices(*local, *localMatrices);
    // Two routes lead to the same matrices: convert the locals and then compose, or compose the
    // transforms first and then convert, as the next call does.
    MatrixPoseLocalToGlobal(*skeleton, *localMatrices, *globalMatrices);
    PoseToMatrices(*global, *expected);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        SCOPED_TRACE(i);
        const affineX& a = globalMatrices->m_X[i];
        const affineX& b = expected->m_X[i];
        for (const auto& [x, y] : {std::pair{a.m_Col0, b.m_Col0}, std::pair{a.m_Col1, b.m_Col1},
                                   std::pair{a.m_Col2, b.m_Col2}, std::pair{a.m_Col3, b.m_Col3}})
        {
            EXPECT_NEAR(x.x, y.x, 1e-3f);
            EXPECT_NEAR(x.y, y.y, 1e-3f);
            EXPECT_NEAR(x.z, y.z, 1e-3f);
        }
    }
    // These come from a heap allocator, so each one is given back by hand, unlike in the fixtures
    // that build in an arena.
    ReleaseMatrixPose(expected, heap);
    ReleaseMatrixPose(globalMatrices, heap);
    ReleaseMatrixPose(localMatrices, heap);
    ReleaseSkeletonPose(back, heap);
    ReleaseSkeletonPose(global, heap);
    ReleaseSkeletonPose(local, heap);
    ReleaseSkeleton(skeleton, heap);
}

// Pins the values a freshly built record holds, which the other tests rely on when they treat an
// identity slot as untouched.
TEST(SkeletonPose, BuildsDefaultRecordsAndLeavesEmptyArraysNull)
{
    memory::HeapAllocator heap(kMemTest);
    Skeleton* skeleton = BuildSkeleton(2, 1, heap);
    // Nodes start as roots without axes, so code that builds a skeleton has to fill in the parents
    // itself.
    EXPECT_EQ(skeleton->m_Node[1].m_ParentId, -1);
    EXPECT_EQ(skeleton->m_Node[1].m_AxesId, -1);
    EXPECT_EQ(skeleton->m_ID[1], 0u);
    const Axes& axes = skeleton->m_AxesArray[0];
    EXPECT_EQ(axes.m_Sgn, (float4{1, 1, 1, 1}));
    // The default limit has its minimum above its maximum, 1 against -1.
    EXPECT_EQ(axes.m_Limit.m_Min, (float4{1, 1, 1, 1}));
    EXPECT_EQ(axes.m_Limit.m_Max, (float4{-1, -1, -1, -1}));
    EXPECT_EQ(axes.m_Type, 3u);
    SkeletonMatrixPose* matrices = BuildMatrixPose(*skeleton, heap);
    // A new matrix starts as the identity: column 1 is the y axis and column 3, the translation,
    // is zero.
    EXPECT_EQ(matrices->m_X[1].m_Col1, (float4{0, 1, 0, 0}));
    EXPECT_EQ(matrices->m_X[1].m_Col3, (float4{0, 0, 0, 0}));
    SkeletonPose* pose = BuildSkeletonPose(*skeleton, heap);
    EXPECT_EQ(pose->m_X[1].s, (float4{1, 1, 1, 1}));

    Skeleton* empty = BuildSkeleton(0, 0, heap);
    // A count of zero gives null arrays, and a pose built from such a skeleton has a null array as
    // well.
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.IsNull());
    SkeletonPose* none = BuildSkeletonPose(*empty, heap);
    EXPECT_TRUE(none->m_X.IsNull());
    PoseLocalToGlobal(*empty, *none, *none); // nothing to do, nothing touched

    // Each element pairs a path hash with a weight, and the mask keeps them in the order given.
    const SkeletonMaskElement elements[2] = {{7, 0.5f}, {9, 1.0f}};
    SkeletonMask* mask = BuildSkeletonMask(2, elements, heap);
    EXPECT_EQ(mask->m_Data[1].m_PathHash, 9u);
    EXPECT_EQ(mask->m_Data[0].m_Weight, 0.5f);
    ReleaseSkeletonMask(mask, heap);
    // Releasing a null mask has to do nothing.
    ReleaseSkeletonMask(nullptr, heap);
    ReleaseSkeletonPose(none, heap);
    ReleaseSkeleton(empty, heap);
    ReleaseSkeletonPose(pose, heap);
    ReleaseMatrixPose(matrices, heap);
    ReleaseSkeleton(skeleton, heap);
}
