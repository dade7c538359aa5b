// The skinned-mesh renderer manager: renderers whose bones span two hierarchies stay unprepared and
// are updated every frame the slow way; a shared root stays watched until its last renderer drops;
// a missing bone takes the frame matrix; more matrices than described bones are refused; renderers
// of three hierarchies update in at most three jobs; skinned vertices do not depend on the workers.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRendererManager.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace SkinnedMeshRendererManagerTestsCpp
{
using namespace SkinnedMeshTestSupport;

// Drives the process-wide manager by hand: tests build hierarchies with MakeTransform and
// MakeRenderer, advance frames through UpdateRenderers, then ask the manager which renderers are
// prepared and what their matrices are. All renderers share one strip mesh. Renderers are
// registered with the manager while in the scene, so the objects are destroyed before the base
// class tears down.
class SkinnedMeshRendererManagerTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_Manager = GetSkinnedMeshRendererManagerPtr();
        ASSERT_NE(m_Manager, nullptr) << "made by the renderer's class initialisation";
        m_Mesh = &MakeLoose<Mesh>();
        FillStrip(*m_Mesh, ColorRGBA32(255, 255, 255, 255), true);
    }
    void TearDown() override
    {
        // Destroying a top-level object takes its children along, so the renderers are gone before
        // the base TearDown runs and the mesh they share is still there while they leave.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        GraphicsObjectTest::TearDown();
    }

    // Only an object without a parent enters m_Objects; a child goes with its parent and must not
    // be destroyed twice.
    Transform& MakeTransform(const char* name, Transform* parent, const Vector3f& local)
    {
        static const char* const kComponents[] = {"Transform", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kComponents);
        Transform& transform = *gameObject.QueryTransform();
        if (parent != nullptr)
            transform.SetParent(parent, Transform::SetParentMode::LocalValuesStay);
        else
            m_Objects.push_back(&gameObject);
        // Set after the parenting, so the value is relative to the parent, or to the world when
        // there is none.
        transform.SetLocalPosition(local);
        return transform;
    }
    // A renderer under the parent (a new top-level object without one) with the given bones.
    SkinnedMeshRenderer& MakeRenderer(Transform* parent, Transform* bone0, Transform* bone1)
    {
        static const char* const kComponents[] = {"Transform", "SkinnedMeshRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Skinned", kComponents);
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
        else
            m_Objects.push_back(&gameObject);
        SkinnedMeshRenderer& renderer = *gameObject.QueryComponent<SkinnedMeshRenderer>();
        const PPtr<Transform> bones[2] = {bone0, bone1};
        renderer.SetBones(bones, 2);
        // Either bone may be null; the root bone is then the other one.
        renderer.SetRootBone(bone0 != nullptr ? bone0 : bone1);
        renderer.SetMesh(m_Mesh);
        return renderer;
    }
    // Two frames: the first computes the renderers' bounds the slow way, the second prepares them.
    int32_t TwoFrames()
    {
        // The job count of this first frame is dropped; callers get that of the second, when the
        // renderers can go through jobs.
        m_Manager->UpdateRenderers(++m_Frame);
        return m_Manager->UpdateRenderers(++m_Frame);
    }

    SkinnedMeshRendererManager* m_Manager = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
    // Grows by one before every update, so no two updates of a test carry the same frame number.
    int32_t m_Frame = 0;
};

TEST_F(SkinnedMeshRendererManagerTest, BonesInTwoHierarchiesAreNeverPreparedAndUpdatedEveryFrame)
{
    Transform& a = MakeTransform("A", nullptr, Vector3f(0, 0, 0));
    Transform& b = MakeTransform("B", nullptr, Vector3f(1, 0, 0));
    // The renderer and bone 0 belong to A while bone 1 belongs to B, so no single root covers all
    // the bones.
    SkinnedMeshRenderer& renderer = MakeRenderer(&a, &a, &b);
    ASSERT_GE(renderer.GetManagerIndex(), 0) << "registered while in the scene";
    // Without this the bounds would stay fixed after their first computation, and the move of bone
    // 1 below could not show in them.
    renderer.SetUpdateWhenOffscreen(true);
    TwoFrames();
    EXPECT_TRUE(m_Manager->IsDirty(renderer));
    EXPECT_EQ(m_Manager->GetPreparedData(renderer), nullptr);
    const float before = renderer.GetWorldBounds().m_Center.x;
    // The strip spans x 0 to 2 at first, centre 1. Moving bone 1 by 4 takes the far end to 6 and
    // the centre to 3, well past the margin of 1.
    b.SetLocalPosition(Vector3f(5, 0, 0)); // bone 1 moves, the renderer's own transform does not
    m_Manager->UpdateRenderers(++m_Frame);
    EXPECT_GT(renderer.GetWorldBounds().m_Center.x, before + 1.0f) << "updated through the slow path";
    EXPECT_TRUE(m_Manager->IsDirty(renderer));
}

TEST_F(SkinnedMeshRendererManagerTest, ASharedRootStaysWatchedUntilItsLastRendererDrops)
{
    Transform& root = MakeTransform("Root", nullptr, Vector3f(0, 0, 0));
    Transform& bone1 = MakeTransform("Bone1", &root, Vector3f(1, 0, 0));
    // Both renderers use the same bones, so their prepared data carry the same root key, the
    // instance ID of the root's game object.
    SkinnedMeshRenderer& first = MakeRenderer(&root, &root, &bone1);
    SkinnedMeshRenderer& second = MakeRenderer(&root, &root, &bone1);
    TwoFrames();
    ASSERT_NE(m_Manager->GetPreparedData(first), nullptr);
    ASSERT_NE(m_Manager->GetPreparedData(second), nullptr);
    const int32_t key = m_Manager->GetPreparedData(first)->rootKey;
    EXPECT_EQ(key, root.GetGameObject().GetInstanceID());
    EXPECT_EQ(m_Manager->GetPreparedData(second)->rootKey, key);
    EXPECT_TRUE(m_Manager->IsRootWatched(key));
    // Dropping one renderer's prepared data must not end the watch for the other, or changes under
    // the root would go unnoticed for it.
    m_Manager->MarkDirty(first);
    EXPECT_TRUE(m_Manager->IsRootWatched(key)) << "the second renderer still needs it";
    m_Manager->MarkDirty(second);
    EXPECT_FALSE(m_Manager->IsRootWatched(key));
}

TEST_F(SkinnedMeshRendererManagerTest, MissingBonesTakeTheFrameMatrixAndTooManyMatricesAreRefused)
{
    Transform& root = MakeTransform("Root", nullptr, Vector3f(2, 0, 0));
    Transform& gone = MakeTransform("Gone", &root, Vector3f(1, 0, 0));
    SkinnedMeshRenderer& renderer = MakeRenderer(&root, &root, &gone);
    // Destroyed after SetBones, so the renderer still describes two bones and the second refers to
    // an object that no longer exists.
    DestroyObjectHighLevel(&gone.GetGameObject());
    // Bone boxes cannot be measured without every bone: the bounds are given.
    renderer.SetLocalAABBSetting(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
    TwoFrames();
    ASSERT_NE(m_Manager->GetPreparedData(renderer), nullptr);
    Matrix4x4f bones[2];
    // The call succeeds with one of the two bones found; the missing one does not shift or shorten
    // the output.
    EXPECT_TRUE(m_Manager->CalculateBoneMatrices(renderer, bones, 2)) << "the root bone was found";
    EXPECT_EQ(bones[0].GetPosition(), Vector3f(2, 0, 0));
    // Compared byte by byte, so the slot must hold exactly the identity and not merely something
    // close to it.
    EXPECT_EQ(std::memcmp(&bones[1], &Matrix4x4f::Identity, sizeof(Matrix4x4f)), 0) << "the frame matrix for the missing bone";
    Matrix4x4f base;
    // With identity bind poses nothing but the base matrix and the bone contributes, so the
    // missing bone's entry shows the base translation of 7 along y unchanged.
    base.SetTranslate(Vector3f(0, 7, 0));
    Matrix4x4f poses[2] = {Matrix4x4f::Identity, Matrix4x4f::Identity};
    Matrix4x4f skin[2];
    EXPECT_TRUE(m_Manager->CalculateSkinMatrices(renderer, base, poses, skin, 2));
    EXPECT_EQ(skin[1].GetPosition(), Vector3f(0, 7, 0)) << "the base matrix for the missing bone";
    // The buffer really holds 40 matrices, so the refusal comes from the count of described bones
    // and not from the size of the output.
    std::vector<Matrix4x4f> many(40);
    EXPECT_FALSE(m_Manager->CalculateBoneMatrices(renderer, many.data(), 40)) << "two bones described";

    // Thirty described bones asked for forty.
    std::vector<PPtr<Transform>> thirty(30, PPtr<Transform>(&root));
    renderer.SetBones(thirty.data(), thirty.size());
    // New bones need an update before the prepared data describe them. One frame is enough here,
    // because the bounds were given above and need no first computation.
    m_Manager->UpdateRenderers(++m_Frame);
    ASSERT_NE(m_Manager->GetPreparedData(renderer), nullptr);
    EXPECT_EQ(m_Manager->GetPreparedData(renderer)->boneNodes.size(), 30u);
    EXPECT_FALSE(m_Manager->CalculateBoneMatrices(renderer, many.data(), 40));
    EXPECT_TRUE(m_Manager->CalculateBoneMatrices(renderer, many.data(), 30));
}

TEST_F(SkinnedMeshRendererManagerTest, TwentyRenderersOfThreeHierarchiesUpdateInAtMostThreeJobs)
{
    Transform* roots[3] = {};
    // The roots stand at x 0, 10 and 20, so a box computed from the wrong hierarchy would be off
    // by at least 10.
    for (int32_t h = 0; h < 3; ++h)
        roots[h] = &MakeTransform("Root", nullptr, Vector3f(static_cast<float>(h * 10), 0, 0));
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int32_t i = 0; i < 20; ++i)
    {
        // Renderers are dealt out in turn, so neighbours in the list belong to different roots: 7,
        // 7 and 6 per hierarchy. Renderer 5 goes to root 2, and its box centre is expected at 20 +
        // 1 = 21.
        Transform& root = *roots[i % 3];
        Transform& bone1 = MakeTransform("Bone1", &root, Vector3f(1, 0, 0));
        renderers.push_back(&MakeRenderer(&root, &root, &bone1));
    }
    const int32_t jobs = TwoFrames();
    for (SkinnedMeshRenderer* renderer : renderers)
        EXPECT_NE(m_Manager->GetPreparedData(*renderer), nullptr);
    EXPECT_GE(jobs, 1);
    // The limit is one job per hierarchy, not per renderer; twenty renderers prepared singly would
    // exceed it.
    EXPECT_LE(jobs, 3);
    // The jobs' bounds follow the roots: each renderer's box centre lies at its root plus the strip's.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_NEAR(renderers[i]->GetWorldBounds().m_Center.x, (i % 3) * 10.0f + 1.0f, 1e-4f) << i;
}

TEST_F(SkinnedMeshRendererManagerTest, SkinnedVerticesAreEqualWithOneAndSevenJobWorkers)
{
    // The test creates and destroys the global job queue itself, which it must not do to one that
    // others are using.
    if (GetJobQueue() != nullptr)
        GTEST_SKIP() << "the test binary's own job queue is running";
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int32_t i = 0; i < 6; ++i)
    {
        Transform& root = MakeTransform("Root", nullptr, Vector3f(static_cast<float>(i), 0, 0));
        Transform& bone1 = MakeTransform("Bone1", &root, Vector3f(1, 0, 0));
        // The values are the sine and cosine of a half angle, so renderer i is bent by 0.2 * i
        // radians: the first is straight, the last bent by 1. Different poses make mixed-up
        // results visible.
        bone1.SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(0.1f * i), std::cos(0.1f * i)));
        renderers.push_back(&MakeRenderer(&root, &root, &bone1));
    }
    TwoFrames();
    std::vector<std::vector<uint8_t>> results[2];
    const int32_t workers[2] = {1, 7};
    for (int32_t run = 0; run < 2; ++run)
    {
        CreateJobQueue("Job", "Worker", workers[run]);
        // One fence per job; all of them are waited for before any output is read.
        std::vector<JobFence> fences(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            SkinJobData* job = renderers[i]->PrepareSkinJob(true);
            ASSERT_NE(job, nullptr);
            ScheduleJob(fences[i], static_cast<JobFunc*>(&SkinJobCallback), job);
        }
        SyncFences(fences.data(), static_cast<uint32_t>(fences.size()));
        // The vertices are copied out because the second run prepares the same renderers again.
        for (SkinnedMeshRenderer* renderer : renderers)
            results[run].emplace_back(renderer->GetSkinnedVertices().begin(), renderer->GetSkinnedVertices().end());
        DestroyJobQueue();
    }
    // Equality of bytes without a tolerance: neither the number of workers nor the order of jobs
    // may change a single bit.
    EXPECT_EQ(results[0], results[1]);
}
} // namespace SkinnedMeshRendererManagerTestsCpp

namespace SkinnedMeshRendererManagerTestsCpp
{
TEST_F(SkinnedMeshRendererManagerTest, TheWeightRangeFollowsTheLegacyClampSetting)
{
    Transform& root = MakeTransform("Root", nullptr, Vector3f(0, 0, 0));
    // Both bones are the root itself; the pose plays no part here, but PrepareSkinJob needs bones
    // to return a record.
    SkinnedMeshRenderer& renderer = MakeRenderer(&root, &root, &root);
    for (bool legacy : {true, false})
    {
        SCOPED_TRACE(legacy ? "legacy clamp" : "no clamp");
        SetLegacyBlendShapeWeightClamp(legacy);
        // The manager's range is read only after this call, once the new setting has been taken
        // over; the renderers collected are not used.
        m_Manager->CollectRenderersToSkin(true, nullptr);
        EXPECT_EQ(m_Manager->GetBlendShapeWeightMin(), legacy ? 0.0f : -std::numeric_limits<float>::infinity());
        EXPECT_EQ(m_Manager->GetBlendShapeWeightMax(), legacy ? 1.0f : std::numeric_limits<float>::infinity());
        // Prepared after the collection, since the record takes the range current at that moment.
        SkinJobData* job = renderer.PrepareSkinJob(false);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->weightClampMax, m_Manager->GetBlendShapeWeightMax()) << "records take the same range";
        // The record is never deformed or scheduled, so the test gives it back itself.
        job->Release();
    }
}
} // namespace SkinnedMeshRendererManagerTestsCpp
