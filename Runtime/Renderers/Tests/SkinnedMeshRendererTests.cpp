// SkinnedMeshRenderer: bones per vertex under its quality and the quality level's, blend-shape weights
// set and read, the root bone falling back to the own transform, bounds fixed after their first
// computation, the bind-pose and bone-index mismatch errors, a record deforming the strip as the
// reference does, and the stored form (with "m_LodMesh" read into the mesh).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace SkinnedMeshRendererTestsCpp
{
using namespace SkinnedMeshTestSupport;

// The first field of the name at the object's top level takes the other name.
bool RenameTypeTreeField(TypeTree& tree, const char* from, const char* to)
{
    // Changes only the name in the tree. Types, order and sizes stay, so bytes written with the
    // original tree still match the renamed one. Fields at deeper levels are passed over even when
    // their name is the same, and false means that nothing was changed.
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), from) == 0)
        {
            TypeTree_SetNodeName(data, node, to);
            return true;
        }
    return false;
}

// A unit quaternion uses half the angle: 0.7 radians give about z 0.343 and w 0.939.
Quaternionf AroundZ(float radians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
}

// Exercises one renderer directly, without the manager's frame loop: a test makes a strip mesh and
// a renderer with two bones, changes a bone, weight or setting, and calls the renderer's own
// methods. Objects are owned through m_Objects by their top-level parent. A test that calls
// SetSkinWeights also replaces the global quality settings until TearDown.
class SkinnedMeshRendererTest : public GraphicsObjectTest
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        if (m_Quality != nullptr)
        {
            // The previous settings go back into the context before the test's own are destroyed,
            // so the slot never points at a dead object.
            SetManagerInContext(kQualitySettingsSlot, m_PreviousQuality);
            DestroySingleObject(m_Quality);
        }
        GraphicsObjectTest::TearDown();
    }

    GameObject& MakeObject(const char* name, const char* component = nullptr)
    {
        // A null component simply ends the list early, which gives an object with a Transform
        // alone.
        const char* const components[] = {"Transform", component, nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, components);
        m_Objects.push_back(&gameObject);
        return gameObject;
    }

    // A renderer at the position with the strip's two bones as children of its object (bone 1 a child
    // of bone 0), bone 0 the root bone.
    SkinnedMeshRenderer& MakeStripRenderer(Mesh& mesh, const Vector3f& position)
    {
        GameObject& owner = MakeObject("Strip", "SkinnedMeshRenderer");
        owner.QueryTransform()->SetPosition(position);
        // The owner is made first and the two bones directly after it, because the resize below
        // drops the last two entries and must hit exactly these.
        Transform& bone0 = *MakeObject("Bone0").QueryTransform();
        Transform& bone1 = *MakeObject("Bone1").QueryTransform();
        bone0.SetParent(owner.QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        bone1.SetParent(&bone0, Transform::SetParentMode::LocalValuesStay);
        bone1.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        m_Objects.resize(m_Objects.size() - 2); // the bones go with their parent
        // Kept so that tests can move the bones; a second call replaces them with the bones of the
        // newer strip.
        m_Bone0 = &bone0;
        m_Bone1 = &bone1;
        SkinnedMeshRenderer& renderer = *owner.QueryComponent<SkinnedMeshRenderer>();
        const PPtr<Transform> bones[2] = {&bone0, &bone1};
        renderer.SetBones(bones, 2);
        renderer.SetRootBone(&bone0);
        renderer.SetMesh(&mesh);
        return renderer;
    }

    Mesh& MakeStripMesh(bool withBones = true)
    {
        Mesh& mesh = MakeLoose<Mesh>();
        FillStrip(mesh, ColorRGBA32(255, 255, 255, 255), withBones);
        return mesh;
    }

    // Installs settings with a single quality level whose skinWeights is the given value. The
    // first call saves the settings in use; later calls only swap the level, as saving again would
    // record the test's own object as the previous one.
    void SetSkinWeights(int32_t skinWeights)
    {
        if (m_Quality == nullptr)
        {
            m_Quality = Object::Produce<QualitySettings>();
            m_Quality->Reset();
            m_PreviousQuality = GetQualitySettingsPtr();
            SetManagerInContext(kQualitySettingsSlot, m_Quality);
        }
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        levels.push_back(MakeBuiltinQualityLevel(0));
        // Only this value differs from the built-in level, so the cases depend on nothing else in
        // it.
        levels[0].skinWeights = skinWeights;
        m_Quality->SetLevels(levels);
    }

    std::vector<GameObject*> m_Objects;
    QualitySettings* m_Quality = nullptr;
    QualitySettings* m_PreviousQuality = nullptr;
    Transform* m_Bone0 = nullptr;
    Transform* m_Bone1 = nullptr;
};

TEST_F(SkinnedMeshRendererTest, BonesPerVertexFollowQualityTheQualityLevelAndTheMesh)
{
    Mesh& fourBones = MakeStripMesh();
    Mesh& variable = MakeStripMesh();
    {
        // Variable-count influences: one entry per vertex, bone 0 at full weight.
        SharedMeshData* data = variable.AcquireSharedMeshData();
        const uint32_t n = static_cast<uint32_t>(variable.GetVertexCount());
        // The array starts with n + 1 offsets, each the position of a vertex's first entry,
        // followed by the entries. For n = 3 the offsets are 4, 5, 6, 7 and the entries lie at 4,
        // 5 and 6. The extra offset closes the last vertex's list, hence the loop up to and
        // including n.
        data->m_VariableBoneCountWeights.clear();
        for (uint32_t v = 0; v <= n; ++v)
            data->m_VariableBoneCountWeights.push_back(n + 1 + v);
        // An entry packs the weight into the upper 16 bits and the bone index into the lower 16;
        // here the index is 0.
        for (uint32_t v = 0; v < n; ++v)
            data->m_VariableBoneCountWeights.push_back(65535u << 16);
        // Gives back the reference taken by AcquireSharedMeshData once the edit is done.
        data->Release();
    }
    struct Case
    {
        Mesh* mesh;
        int32_t quality;
        int32_t skinWeights;
        int32_t expected;
    };
    // Quality 0 defers to the quality level, while 2 limits the mesh by itself although the level
    // allows 4. The four-bone mesh never goes above 4, even at 255; the variable one does reach
    // 255, but drops to 4 under a level of 4.
    const Case cases[] = {
        {&fourBones, 2, 4, 2},
        {&fourBones, 0, 1, 1},
        {&fourBones, 0, 0, 0},
        {&fourBones, 3, 255, 4},
        {&variable, 0, 255, 255},
        {&variable, 0, 4, 4},
    };
    SkinnedMeshRenderer& renderer = MakeStripRenderer(fourBones, Vector3f(0, 0, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", skinWeights " << c.skinWeights);
        // The level is replaced before the query, and the same renderer serves all cases, so a
        // value cached from an earlier mesh or quality would show as a failure.
        SetSkinWeights(c.skinWeights);
        renderer.SetMesh(c.mesh);
        renderer.SetQuality(c.quality);
        EXPECT_EQ(renderer.GetBonesPerVertex(true), c.expected);
    }
    renderer.SetMesh(nullptr);
    EXPECT_EQ(renderer.GetBonesPerVertex(true), 0) << "no mesh, no bones";
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseOtherIndices)
{
    Mesh& mesh = MakeStripMesh();
    BlendShapeData shapes;
    // Five channels of one frame each. Channel i points through frameIndex at entry i of
    // fullWeights and shapes, so the three arrays have to grow together.
    for (int32_t i = 0; i < 5; ++i)
    {
        MeshBlendShapeChannel channel;
        channel.name = "shape";
        channel.frameIndex = i;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
        shapes.shapes.push_back(MeshBlendShape{});
    }
    mesh.SetBlendShapes(shapes);
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(0, 0, 0));
    // Reading before any weight was set gives 0 and must not need storage for the index.
    EXPECT_EQ(renderer.GetBlendShapeWeight(3), 0.0f) << "beyond the stored weights";
    // The first write grows the stored weights to all five channels, not just to index 3, and
    // fills the others with 0.
    renderer.SetBlendShapeWeight(3, 50.0f);
    const std::vector<float> weights(renderer.GetBlendShapeWeights().begin(), renderer.GetBlendShapeWeights().end());
    EXPECT_EQ(weights, (std::vector<float>{0, 0, 0, 50, 0}));
    EXPECT_EQ(renderer.GetBlendShapeWeight(3), 50.0f);
    LogCapture log;
    // Index 5 is the first one past the channels. The write is logged and dropped, and the array
    // keeps its size.
    renderer.SetBlendShapeWeight(5, 10.0f);
    EXPECT_TRUE(log.HasEntryContaining("Array index (5) is out of bounds (size=5)"));
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 5u);
}

TEST_F(SkinnedMeshRendererTest, ADestroyedRootBoneLeavesTheRendererItsOwnTransform)
{
    Mesh& mesh = MakeStripMesh();
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(0, 0, 0));
    EXPECT_EQ(renderer.GetActualRootBone(), m_Bone0);
    // This destroys bone 1 as well, being its child; m_Bone0 and m_Bone1 must not be used after
    // it.
    DestroyObjectHighLevel(&m_Bone0->GetGameObject());
    EXPECT_EQ(renderer.GetActualRootBone(), renderer.GetGameObject().QueryTransform());
}

TEST_F(SkinnedMeshRendererTest, BoundsAreFixedAfterTheFirstComputationUnlessUpdatedOffscreen)
{
    Mesh& mesh = MakeStripMesh();
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(0, 0, 10));
    EXPECT_TRUE(renderer.IsAABBDirty());
    // The first update measures the bones' boxes, stores the result as the local setting and
    // clears the dirty state.
    renderer.UpdateTransformInfoAndBounds(1);
    EXPECT_FALSE(renderer.IsAABBDirty());
    const AABB first = renderer.GetLocalAABBSetting();
    // The strip reaches from x 0 to 2, which gives centre 1 and extent 1; extents are half sizes.
    EXPECT_NEAR(first.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(first.m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(first.m_Extent.y, 0.25f, 1e-5f);
    EXPECT_NEAR(renderer.GetWorldBounds().m_Center.z, 10.0f, 1e-5f);

    m_Bone1->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f)); // the strip's end moves 2 further along x
    renderer.UpdateTransformInfoAndBounds(2);
    // The update ran with the bone moved, yet the stored box keeps the extent of the first
    // computation.
    EXPECT_EQ(renderer.GetLocalAABBSetting().m_Extent.x, first.m_Extent.x) << "fixed bounds";

    // From here on the boxes are measured at each update: the strip now spans x 0 to 4, so both
    // centre and extent become 2.
    renderer.SetUpdateWhenOffscreen(true);
    renderer.UpdateTransformInfoAndBounds(3);
    EXPECT_NEAR(renderer.GetWorldBounds().m_Extent.x, 2.0f, 1e-5f) << "bones' boxes followed";
    EXPECT_NEAR(renderer.GetWorldBounds().m_Center.x, 2.0f, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, MismatchedBindPosesAndBoneIndicesAreLoggedWithTheirObjects)
{
    Mesh& mesh = MakeStripMesh();
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(0, 0, 0));
    {
        LogCapture log;
        EXPECT_FALSE(renderer.BindToAnimator()); // no bone-name hashes for two bind poses
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        // Exactly one entry, so the failure is neither silent nor reported twice. The inner scope
        // ends this capture before the next one starts.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].message.find("Bones do not match bindpose."), core::string::npos);
        // This error names the mesh, whereas the bone-weight error below names the renderer.
        EXPECT_EQ(entries[0].instanceID, mesh.GetInstanceID());
    }
    Matrix4x4f one;
    one.SetIdentity();
    mesh.SetBindPoses(&one, 1); // bone index 1 is now past the bind poses
    LogCapture log;
    // The mismatch is found while preparing, so no record exists and there is nothing to release.
    EXPECT_EQ(renderer.PrepareSkinJob(false), nullptr);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("Bone weights do not match bones."), core::string::npos);
    EXPECT_EQ(entries[0].instanceID, renderer.GetInstanceID());
}

TEST_F(SkinnedMeshRendererTest, PreparedRecordDeformsTheStripAsTheReferenceDoes)
{
    Mesh& mesh = MakeStripMesh();
    // The owner stands away from the origin, so a record that left the world position in its
    // vertices would not match the reference.
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(2, 0, 5));
    m_Bone1->SetLocalRotation(AroundZ(0.7f));
    SkinJobData* job = renderer.PrepareSkinJob(true);
    ASSERT_NE(job, nullptr);
    // 24 bytes are a position and a normal of 12 each; the strip has no tangents to skin, so
    // nothing is added for them.
    EXPECT_EQ(job->stride, 24);
    EXPECT_EQ(job->bonesPerVertex, 4);
    EXPECT_TRUE(job->skinNormals);
    EXPECT_FALSE(job->skinTangents);
    // Runs on the calling thread, with no job queue. The output belongs to the renderer, so it can
    // still be read after the record is released.
    job->Deform();
    job->Release();
    const Matrix4x4f bones[2] = {m_Bone0->GetLocalToWorldMatrix(), m_Bone1->GetLocalToWorldMatrix()};
    // The reference is given in bone 0's space, the frame in which the record writes its vertices.
    const std::vector<Vector3f> expected = DeformStrip(m_Bone0->GetWorldToLocalMatrix(), bones);
    const dynamic_array<uint8_t>& skinned = renderer.GetSkinnedVertices();
    ASSERT_EQ(skinned.size(), expected.size() * 24);
    for (size_t v = 0; v < expected.size(); ++v)
    {
        float p[3];
        // The position is the first 12 bytes of each 24-byte vertex; it is copied out because the
        // buffer is made of plain bytes.
        std::memcpy(p, skinned.data() + v * 24, 12);
        EXPECT_NEAR(p[0], expected[v].x, 1e-5f) << v;
        EXPECT_NEAR(p[1], expected[v].y, 1e-5f) << v;
        EXPECT_NEAR(p[2], expected[v].z, 1e-5f) << v;
    }
}

TEST_F(SkinnedMeshRendererTest, WithoutBoneTransformsOrAnAnimatorNothingIsSkinned)
{
    Mesh& mesh = MakeStripMesh();
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(0, 0, 0));
    // The mesh keeps its weights and bind poses; only the transforms are taken away, and no
    // animator is there to supply matrices instead.
    renderer.SetBones(nullptr, 0);
    LogCapture log;
    EXPECT_EQ(renderer.PrepareSkinJob(false), nullptr);
    EXPECT_FALSE(renderer.IsBoundToAnimator());
}

TEST_F(SkinnedMeshRendererTest, StoredFieldsRoundTripAndTheOldMeshNameIsRead)
{
    Mesh& mesh = MakeStripMesh();
    // Loose objects: a read does not join the source's game object.
    SkinnedMeshRenderer& source = MakeLoose<SkinnedMeshRenderer>();
    // Loose transforms are enough, since the test compares references and never evaluates a pose.
    m_Bone0 = &MakeLoose<Transform>();
    m_Bone1 = &MakeLoose<Transform>();
    const PPtr<Transform> bones[2] = {m_Bone0, m_Bone1};
    source.SetBones(bones, 2);
    source.SetRootBone(m_Bone0);
    source.SetMesh(&mesh);
    source.SetQuality(2);
    source.SetUpdateWhenOffscreen(true);
    source.SetSkinnedMotionVectors(false);
    // Giving the box also clears the dirty state, which the read objects are expected to show
    // below.
    source.SetLocalAABBSetting(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    SkinnedMeshRenderer& streamed = MakeLoose<SkinnedMeshRenderer>();
    // The direct read takes the fields in the order written and must use up every byte.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    // This reader finds the fields by the names in the tree, so it is the one that can handle data
    // of another layout.
    SkinnedMeshRenderer& converted = MakeLoose<SkinnedMeshRenderer>();
    // The converting reader ends after "m_DirtyAABB", before the padding that follows it.
    EXPECT_EQ(SafeReadObject(converted, tree, bytes) + 3, bytes.size());
    for (SkinnedMeshRenderer* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->GetQuality(), 2);
        EXPECT_TRUE(read->GetUpdateWhenOffscreen());
        EXPECT_FALSE(read->GetSkinnedMotionVectors());
        EXPECT_EQ(read->GetMesh(), &mesh);
        ASSERT_EQ(read->GetBones().size(), 2u);
        // References are stored as IDs, so the check compares instance IDs and does not need the
        // transforms to be resolved.
        EXPECT_EQ(read->GetBones()[1].GetInstanceID(), m_Bone1->GetInstanceID());
        EXPECT_EQ(read->GetRootBone().GetInstanceID(), m_Bone0->GetInstanceID());
        EXPECT_EQ(read->GetLocalAABBSetting().m_Extent, Vector3f(4, 5, 6));
        EXPECT_FALSE(read->IsAABBDirty());
    }
    // Data written under the older name of the mesh field.
    TypeTree renamed(kMemTempAlloc);
    GenerateObjectTree(source, renamed);
    // Stops the test if the field was not found; otherwise the unchanged tree would pass without
    // trying the older name.
    ASSERT_TRUE(RenameTypeTreeField(renamed, "m_Mesh", "m_LodMesh"));
    SkinnedMeshRenderer& old = MakeLoose<SkinnedMeshRenderer>();
    // The same bytes as before are read; only the tree's name for the mesh field differs, so a
    // mesh found here came through the older name.
    EXPECT_EQ(SafeReadObject(old, renamed, bytes) + 3, bytes.size());
    EXPECT_EQ(old.GetMesh(), &mesh);
}
} // namespace SkinnedMeshRendererTestsCpp

namespace SkinnedMeshRendererTestsCpp
{
TEST_F(SkinnedMeshRendererTest, ImmediateRecordHoldsSkinMatricesForTheGivenFrameAndTheWeights)
{
    Mesh& mesh = MakeStripMesh();
    BlendShapeData shapes;
    MeshBlendShapeChannel channel;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    MeshBlendShape shape;
    shape.vertexCount = 1;
    shapes.shapes.push_back(shape);
    // A sparse shape: just one vertex is stored, and its index says that it moves vertex 3 of the
    // mesh, by 2 along y.
    BlendShapeVertex delta;
    delta.vertex = Vector3f(0.0f, 2.0f, 0.0f);
    delta.index = 3;
    shapes.vertices.push_back(delta);
    mesh.SetBlendShapes(shapes);
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, Vector3f(4, 0, 0));
    // Half of the frame's full weight of 100, so vertex 3 moves by 2 * 0.5 = 1.
    renderer.SetBlendShapeWeight(0, 50.0f);
    // The inverse of the owner's placement at x 4. It takes bone 1 from x 5 to 1, and the bind
    // pose takes off the remaining 1.
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(-4, 0, 0));
    SkinJobData* job = renderer.PrepareSkinJobImmediate(worldToLocal);
    ASSERT_NE(job, nullptr);
    // The immediate record carries matrices and weights for sampling single vertices, so it needs
    // no source buffer for the whole mesh.
    EXPECT_EQ(job->sourceVertices, nullptr) << "no vertex streams";
    EXPECT_EQ(job->boneCount, 2);
    EXPECT_EQ(job->vertexCount, kStripVertices);
    // Bone 1 sits at x 5 in the world; with its bind pose and the frame given, its skin matrix is the identity.
    EXPECT_NEAR(job->skinMatrices[1].GetPosition().x, 0.0f, 1e-5f);
    // Vertex 3 appears twice to check that a repeated sample gets the delta in both places; vertex
    // 0 has no delta.
    const int32_t samples[4] = {3, 0, 3, 5};
    // Four samples are stored by component: x in 0 to 3, y in 4 to 7, z in 8 to 11. Starting from
    // zero, the arrays hold only what the shapes add.
    float positions[12] = {};
    float normals[12] = {};
    ApplyBlendShapesToSamples(*job, samples, positions, normals);
    // Index 4 + s is the y of sample s: samples 0 and 2 are both vertex 3 and read 1, sample 1
    // stays at 0.
    EXPECT_FLOAT_EQ(positions[4 + 0], 1.0f) << "half the delta's y at vertex 3";
    EXPECT_FLOAT_EQ(positions[4 + 1], 0.0f);
    EXPECT_FLOAT_EQ(positions[4 + 2], 1.0f);
    job->Release();
}
} // namespace SkinnedMeshRendererTestsCpp
