// The skin-matrix job of animators without bone transforms: skin matrices from the skeleton pose, the
// root bone's inverse (rotation and translation only) and the bind poses, world matrices alone, the
// missing pose, and the release of owning records and of the shared mesh data they hold.
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"

#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace AnimatorSkinMatricesTests
{
using AnimatorTestFixtures::CountContaining;

// An absolute limit for each element. The values compared here stay below about 10, where
// neighbouring floats lie at most about 1e-6 apart, so the limit leaves room for the rounding of a
// few matrix products but not for a wrong term.
constexpr float kTolerance = 1e-5f;

// The 16 values are in column order, four to a column: elements 12 to 14 are the position, so
// kRoot ends in 1, 2, 3, 1. A literal typed row by row would come out transposed.
Matrix4x4f FromColumns(const float (&c)[16])
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = c[i];
    return m;
}

void ExpectNear(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], kTolerance) << what << ", element " << i;
}

// Copies the four columns but not the bottom row, which is set to 0, 0, 0, 1. Only affine matrices
// survive this, which all matrices passed to SetPose are.
kinetra::affineX ToAffine(const Matrix4x4f& m)
{
    kinetra::affineX x;
    x.m_Col0 = {m.m_Data[0], m.m_Data[1], m.m_Data[2], 0};
    x.m_Col1 = {m.m_Data[4], m.m_Data[5], m.m_Data[6], 0};
    x.m_Col2 = {m.m_Data[8], m.m_Data[9], m.m_Data[10], 0};
    x.m_Col3 = {m.m_Data[12], m.m_Data[13], m.m_Data[14], 1};
    return x;
}

// Tests that need a known pose go through the helpers in order: MakeSkeletalAnimator, then
// SetPose, then Record, then the job. SetPose writes into buffers that exist only once the
// animator is initialised with its avatar.
class SkinMatricesTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    // An animator bound without transforms to the skeleton "", "Hips", "Hips/Spine".
    ::Animator& MakeSkeletalAnimator()
    {
        Avatar* avatar = Object::Produce<Avatar>();
        avatar->SetName("Rig");
        Keep(avatar);
        AnimationDataWriter::AvatarDescription description;
        description.nodeNames = {"", "Hips", "Hips/Spine"};
        kinetra::AvatarConstant* constant = AnimationDataWriter::WriteAvatar(description, avatar->GetBlobAllocator());
        avatar->SetAvatarConstant(constant, kinetra::MeasureAvatarConstant(*constant));
        ::Animator& animator = MakeAnimator("Rigged");
        // Both the missing transform hierarchy and the avatar are set before EnsureInitialized, so
        // that the initialisation sees them.
        animator.SetHasTransformHierarchy(false);
        animator.SetAvatar(avatar);
        animator.EnsureInitialized();
        // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void
        // and this one returns a reference.
        EXPECT_NE(animator.GetAvatarData(), nullptr);
        return animator;
    }

    // The evaluated pose: node matrices as given, and the root bone's rotation (node 1, whose parent
    // node 0 stays the identity).
    static void SetPose(::Animator& animator, const Matrix4x4f (&nodes)[3], const Quaternionf& hips)
    {
        // The animator hands out its data as const; the cast lets the test put a pose in place
        // without evaluating an animation. A failing ASSERT below leaves only this helper, and the
        // calling test runs on.
        AnimatorAvatarData& data = const_cast<AnimatorAvatarData&>(*animator.GetAvatarData());
        ASSERT_NE(data.output->m_MatrixPose, nullptr);
        ASSERT_NE(data.output->m_SkeletonPose, nullptr);
        for (uint32_t i = 0; i < 3; ++i)
        {
            data.output->m_MatrixPose->m_X[i] = ToAffine(nodes[i]);
            data.output->m_SkeletonPose->m_X[i] = kinetra::xform{};
        }
        // The skeleton pose receives the root's rotation but not its position or scale. The
        // expected matrices still undo the position (1, 2, 3), so the job has to take that from
        // the node matrix. The quaternion must match the rotation inside nodes[1], or the root's
        // turn would not cancel.
        data.output->m_SkeletonPose->m_X[1].q = {hips.x, hips.y, hips.z, hips.w};
        // Marks the pose as evaluated. NoBonesWritesNothingAndReleasesTheTemporaryPoseAndTheRecord
        // leaves SetPose out and so works on a temporary default pose instead.
        data.memory->m_Written = true;
    }

    // Fills the fields that all the tests share; meshSkinData, worldMatricesOnly and ownsRecord
    // keep their defaults until a test sets them. The record only points at the bones and the
    // output, so both arrays must outlive the job.
    static SkinMatrixJobRecord Record(::Animator& animator, const uint16_t* bones, int32_t count, Matrix4x4f* output)
    {
        SkinMatrixJobRecord record;
        record.animator = &animator;
        record.boneIndices = bones;
        // An index into the skeleton's nodes, like the entries of boneIndices: node 1 is "Hips".
        record.rootBoneIndex = 1;
        record.boneCount = count;
        record.output = output;
        return record;
    }

    // Root "Hips": at (1, 2, 3), turned 90 degrees about z, scaled by 2. "Hips/Spine": at (1, 3, 3),
    // neither turned nor scaled.
    static constexpr float kRoot[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    static constexpr float kSpine[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 3, 3, 1};
    // The quaternion holds the sine and cosine of half the angle: for 90 degrees both are sin 45 =
    // cos 45 = sqrt(0.5).
    static Quaternionf QuarterTurnAboutZ() { return Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)); }
};

TEST_F(SkinMatricesTest, MatchTheMatricesWorkedOutByHand)
{
    ::Animator& animator = MakeSkeletalAnimator();
    const Matrix4x4f nodes[3] = {Matrix4x4f::Identity, FromColumns(kRoot), FromColumns(kSpine)};
    SetPose(animator, nodes, QuarterTurnAboutZ());
    // Create returns the data with one reference, which the Release at the end of the test gives
    // back.
    SharedMeshData* mesh = SharedMeshData::Create(kMemGeometry);
    Matrix4x4f bind;
    bind.SetTranslate(Vector3f(0, 0, -1));
    mesh->m_BindPoses.push_back(Matrix4x4f::Identity);
    // Bind poses run parallel to the bones array and not to the skeleton: slot 0 belongs to node
    // 1, slot 1 to node 2.
    mesh->m_BindPoses.push_back(bind);
    const uint16_t bones[] = {1, 2};

    // One run of the job: the two switches, then the expected output for slot 0 (root) and slot 1
    // (spine). The spine worked out: its offset from the root is (1, 3, 3) - (1, 2, 3) = (0, 1,
    // 0), which the inverse quarter turn takes to (1, 0, 0). The bind pose then moves it by -1
    // along z, giving (1, 0, -1).
    struct Case
    {
        const char* name;
        bool worldOnly;
        bool bindPoses;
        float root[16];
        float spine[16];
    };
    const Case cases[] = {
        // The root's inverse undoes its turn and place, not its scale: the root keeps its scale of 2.
        {"bind poses", false, true, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, -1, 1}},
        {"no mesh data", false, false, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
        // World matrices ignore the root and the bind poses even with mesh data.
        {"world matrices only", true, true, {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 3, 3, 1}},
    };
    for (const Case& row : cases)
    {
        // The job logs an error for output that is not 16-byte aligned, which would break the
        // check for an empty log below.
        alignas(16) Matrix4x4f output[2];
        SkinMatrixJobRecord record = Record(animator, bones, 2, output);
        record.worldMatricesOnly = row.worldOnly ? 1 : 0;
        record.meshSkinData = row.bindPoses ? mesh : nullptr;
        // Cleared for each row, so that the check for an empty log speaks of this row's run alone.
        m_Log.Clear();
        CalculateAnimatorSkinMatrices(&record);
        ExpectNear(FromColumns(row.root), output[0], row.name);
        ExpectNear(FromColumns(row.spine), output[1], row.name);
        EXPECT_TRUE(m_Log.GetEntries().empty()) << row.name;
    }
    EXPECT_EQ(mesh->GetRefCount(), 1) << "a record that does not own itself leaves the mesh data alone";
    mesh->Release();
}

// Checks the job against ordinary matrix products with uneven scales and arbitrary turns, where a
// wrong order of factors or a scale taken into the root's inverse would show.
TEST_F(SkinMatricesTest, EqualAPlainProductOfRootInverseBoneAndBindPose)
{
    ::Animator& animator = MakeSkeletalAnimator();
    // The components' squares add up to 0.93, so the quaternion has to be normalised to stand for
    // a pure rotation. The same value goes into the root matrix, the skeleton pose and the
    // expected inverse.
    const Quaternionf hips = Normalize(Quaternionf(0.2f, -0.4f, 0.3f, 0.8f));
    Matrix4x4f root;
    root.SetTRS(Vector3f(0.5f, -1.5f, 2.0f), hips, Vector3f(1.5f, 0.5f, 3.0f));
    Matrix4x4f spine;
    spine.SetTRS(Vector3f(-2.0f, 0.25f, 1.0f), Normalize(Quaternionf(-0.6f, 0.1f, 0.2f, 0.7f)),
                 Vector3f(0.8f, 1.2f, 1.0f));
    const Matrix4x4f nodes[3] = {Matrix4x4f::Identity, root, spine};
    SetPose(animator, nodes, hips);
    SharedMeshData* mesh = SharedMeshData::Create(kMemGeometry);
    Matrix4x4f bind0, bind1;
    bind0.SetTRS(Vector3f(0.1f, 0.2f, 0.3f), Normalize(Quaternionf(0.5f, 0.5f, -0.5f, 0.5f)), Vector3f(1, 2, 1));
    bind1.SetTRS(Vector3f(-3.0f, 0.0f, 0.5f), Normalize(Quaternionf(0.0f, 0.9f, 0.0f, 0.4f)), Vector3f(1, 1, 0.5f));
    mesh->m_BindPoses.push_back(bind0);
    mesh->m_BindPoses.push_back(bind1);
    // Deliberately not in skeleton order: slot 0 is the spine with bind0, slot 1 the root with
    // bind1. A job that looked up bind poses by node index would fail here.
    const uint16_t bones[] = {2, 1};

    alignas(16) Matrix4x4f output[2];
    SkinMatrixJobRecord record = Record(animator, bones, 2, output);
    record.meshSkinData = mesh;
    CalculateAnimatorSkinMatrices(&record);

    Matrix4x4f rootInverse;
    // Built from position and rotation only, so the root's scale (1.5, 0.5, 3) is not undone:
    // expected1 comes down to that scale times bind1.
    rootInverse.SetTRInverse(root.GetPosition(), hips);
    // Each *= multiplies on the right, so the product reads root inverse, bone, bind pose, and a
    // vertex meets the bind pose first.
    Matrix4x4f expected0 = rootInverse;
    expected0 *= spine;
    expected0 *= bind0;
    Matrix4x4f expected1 = rootInverse;
    expected1 *= root;
    expected1 *= bind1;
    ExpectNear(expected0, output[0], "bone 0 (spine)");
    ExpectNear(expected1, output[1], "bone 1 (root)");
    mesh->Release();
}

TEST_F(SkinMatricesTest, AMissingPoseGivesIdentitiesAndStillReleasesTheRecord)
{
    ::Animator& animator = MakeAnimator("NoAvatar");
    animator.SetHasTransformHierarchy(false);
    SharedMeshData* mesh = SharedMeshData::Create(kMemGeometry);
    // Brings the count to two: one reference for the record, which the job releases, and one for
    // the test, which keeps the data alive for the count check after the job.
    mesh->Acquire();
    const uint16_t bones[] = {0, 0};
    alignas(16) Matrix4x4f output[2];
    // Starts the output away from identity, so that the identities checked below must have been
    // written by the job.
    output[0].SetTranslate(Vector3f(5, 5, 5));
    output[1] = output[0];
    // A record with ownsRecord set is freed by the job, so it comes from the heap and not from the
    // stack, and must not be touched after the call.
    SkinMatrixJobRecord* record = QUARN_NEW(SkinMatrixJobRecord, kMemTempJobAlloc);
    *record = Record(animator, bones, 2, output);
    record->meshSkinData = mesh;
    record->ownsRecord = 1;
    CalculateAnimatorSkinMatrices(record);
    EXPECT_EQ(CountContaining(m_Log, "no animated pose. thread failure."), 1);
    ExpectNear(Matrix4x4f::Identity, output[0], "bone 0");
    ExpectNear(Matrix4x4f::Identity, output[1], "bone 1");
    EXPECT_EQ(mesh->GetRefCount(), 1) << "the record's reference went";
    mesh->Release();
}

TEST_F(SkinMatricesTest, NoBonesWritesNothingAndReleasesTheTemporaryPoseAndTheRecord)
{
    // Never evaluated: the pose query makes a temporary default pose, which the job frees (leak
    // detection watches it), as it frees the owning record and the last mesh data reference.
    ::Animator& animator = MakeSkeletalAnimator();
    // A recognisable value placed in the output, to show that a bone count of 0 writes no element.
    // The null bone list is allowed for the same reason.
    Matrix4x4f sentinel;
    sentinel.SetTranslate(Vector3f(7, 7, 7));
    alignas(16) Matrix4x4f output[1] = {sentinel};
    SkinMatrixJobRecord* record = QUARN_NEW(SkinMatrixJobRecord, kMemTempJobAlloc);
    *record = Record(animator, nullptr, 0, output);
    // The reference from Create passes to the record, so the test neither releases the data nor
    // looks at it after the job.
    record->meshSkinData = SharedMeshData::Create(kMemGeometry);
    record->ownsRecord = 1;
    CalculateAnimatorSkinMatrices(record);
    ExpectNear(sentinel, output[0], "untouched");
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(SkinMatricesTest, AMisalignedOutputIsReportedAndWrittenAnyway)
{
    ::Animator& animator = MakeSkeletalAnimator();
    const Matrix4x4f nodes[3] = {Matrix4x4f::Identity, FromColumns(kRoot), FromColumns(kSpine)};
    SetPose(animator, nodes, QuarterTurnAboutZ());
    alignas(16) float storage[20] = {};
    // One float past an aligned address is 4 bytes off the 16-byte boundary. The matrix fills
    // floats 1 to 16 of the 20.
    Matrix4x4f* output = reinterpret_cast<Matrix4x4f*>(storage + 1);
    const uint16_t bones[] = {2};
    SkinMatrixJobRecord record = Record(animator, bones, 1, output);
    // Without the root's inverse the expected result is simply the node matrix, kSpine.
    record.worldMatricesOnly = 1;
    CalculateAnimatorSkinMatrices(&record);
    EXPECT_EQ(CountContaining(m_Log, "Skin matrices must be 16-byte aligned"), 1);
    ExpectNear(FromColumns(kSpine), *output, "written");
}

TEST_F(SkinMatricesTest, ARendererWithoutBoneTransformsTakesItsMatricesFromTheAnimatorAboveIt)
{
    ::Animator& animator = MakeSkeletalAnimator();
    Mesh& mesh = Make<Mesh>("Body");
    // Bones are matched to skeleton nodes by the hash of the full node path, so these strings must
    // equal the names given to WriteAvatar.
    const uint32_t hashes[] = {kinetra::NameHash("Hips"), kinetra::NameHash("Hips/Spine")};
    mesh.SetBoneNameHashes(hashes, 2);
    mesh.SetRootBoneNameHash(kinetra::NameHash("Hips"));
    Matrix4x4f binds[2];
    // binds[0] stays as constructed; the expected root matrix, a plain scale of 2, holds because
    // that is the identity.
    binds[1].SetTranslate(Vector3f(0, 0, -1));
    mesh.SetBindPoses(binds, 2);
    // Parented under the animator's transform, because the renderer looks for its animator above
    // itself.
    GameObject& body = MakeGameObject("Body", animator.GetGameObject().QueryTransform());
    auto& renderer = *static_cast<SkinnedMeshRenderer*>(AddComponent(body, SkinnedMeshRenderer::GetTypeStatic()));
    renderer.SetMesh(&mesh);
    // Binding asks the animator for its skeleton, which initialises it: the pose is set afterwards.
    ASSERT_TRUE(renderer.BindToAnimator());
    const Matrix4x4f nodes[3] = {Matrix4x4f::Identity, FromColumns(kRoot), FromColumns(kSpine)};
    SetPose(animator, nodes, QuarterTurnAboutZ());

    alignas(16) Matrix4x4f output[2];
    ASSERT_TRUE(renderer.CalculateSkinMatrices(output, 2));
    EXPECT_TRUE(renderer.IsBoundToAnimator());
    // The same numbers as the "bind poses" row of the hand-worked test, now reached through the
    // renderer's own binding.
    const float root[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const float spine[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, -1, 1};
    ExpectNear(FromColumns(root), output[0], "root bone");
    ExpectNear(FromColumns(spine), output[1], "spine");
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), 1) << "the renderer's own call does not release the mesh data";

    // Bones the skeleton lacks bind nothing.
    const uint32_t strange[] = {kinetra::NameHash("Hips"), kinetra::NameHash("Tail")};
    // "Hips" still matches, but one unknown bone fails the whole binding, and the failed attempt
    // also ends the binding made earlier in this test.
    mesh.SetBoneNameHashes(strange, 2);
    m_Log.Clear();
    EXPECT_FALSE(renderer.BindToAnimator());
    EXPECT_FALSE(renderer.IsBoundToAnimator());
}

// Two renderers share one mesh data, each job owning its record and one reference: whichever job
// finishes last frees the data, the other leaves it alive.
TEST_F(SkinMatricesTest, SkinMatricesThreadsShareMeshDataUntilTheLastOwningJob)
{
    ::Animator& animator = MakeSkeletalAnimator();
    const Matrix4x4f nodes[3] = {Matrix4x4f::Identity, FromColumns(kRoot), FromColumns(kSpine)};
    SetPose(animator, nodes, QuarterTurnAboutZ());
    const uint16_t bones[] = {1, 2};
    // Repeated because the order in which the two threads finish varies from round to round.
    for (int round = 0; round < 50; ++round)
    {
        SharedMeshData* mesh = SharedMeshData::Create(kMemGeometry);
        mesh->m_BindPoses.push_back(Matrix4x4f::Identity);
        mesh->m_BindPoses.push_back(Matrix4x4f::Identity);
        // Two references for two records. The test keeps none, so after the join the mesh data is
        // gone and its count can't be checked.
        mesh->Acquire();
        alignas(16) Matrix4x4f outputs[2][2];
        SkinMatrixJobRecord* records[2];
        for (int i = 0; i < 2; ++i)
        {
            records[i] = QUARN_NEW(SkinMatrixJobRecord, kMemTempJobAlloc);
            *records[i] = Record(animator, bones, 2, outputs[i]);
            records[i]->meshSkinData = mesh;
            records[i]->ownsRecord = 1;
        }
        // Both records are complete before the thread starts. The lambda refers to the local
        // array, so the join has to come before the end of the round.
        std::thread other([&records] { CalculateAnimatorSkinMatrices(records[1]); });
        CalculateAnimatorSkinMatrices(records[0]);
        // The outputs may be compared only after the join, as the other thread writes outputs[1]
        // until then. They are compared with each other and not with fixed values.
        other.join();
        for (int i = 0; i < 2; ++i)
            ExpectNear(outputs[0][i], outputs[1][i], "both renderers");
    }
}
} // namespace AnimatorSkinMatricesTests
