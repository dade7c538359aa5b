// Projectors without a device: the stored form and its older field names, the consistency clamps,
// the draw queue they register under, the matrices (rotation and position only), and the node a
// preparation gets: the hit list over the prepared nodes (plane contact, ignored layers), the current
// camera's checks (culling mask, replacement shader), and the node's record and release.
#include "Runtime/Camera/Projector.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>
#include <string>
#include <vector>

namespace ProjectorTests
{
// The list ends with a null. Both names are needed: MakeProjector dereferences the results of
// QueryTransform and QueryComponent<Projector> without a check.
const char* const kProjectorComponents[] = {"Transform", "Projector", nullptr};

// Keeps two groups of objects: game objects go into m_Made, while loose projectors and materials
// go into m_Objects, which this class destroys itself.
class ProjectorTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // Loose projectors and materials go first, before the base class's teardown, and the list
        // is emptied so that it holds no dangling pointers.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        CameraTest::TearDown();
    }
    // The object is created active, so the projector is already in the render manager's list on
    // return, under kProjectorDefaultQueue because it has no material yet.
    Projector& MakeProjector(const Vector3f& position = Vector3f(0, 0, 0),
                             const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Projector", kProjectorComponents);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        return *gameObject.QueryComponent<Projector>();
    }
    // A projector without a game object, for tests that touch only its fields. It has no
    // transform, so GetMatrices and the preparation tests use MakeProjector instead.
    Projector& MakeLooseProjector()
    {
        Projector* projector = Object::Produce<Projector>();
        projector->Reset();
        m_Objects.push_back(projector);
        return *projector;
    }
    Material& MakeMaterial(int32_t queue)
    {
        Material* material = Material::CreateMaterial("Thrown");
        material->SetCustomRenderQueue(queue);
        m_Objects.push_back(material);
        return *material;
    }
    // Re-registers under the current material's queue.
    static void Reenable(Projector& projector)
    {
        // Both steps are needed: disabling drops the old entry, and enabling adds one under the
        // queue of the material set by then.
        projector.SetEnabled(false);
        projector.SetEnabled(true);
    }
    // Owned by the fixture: whatever is pushed here is destroyed in TearDown, so a test must not
    // destroy it as well.
    std::vector<Object*> m_Objects;
};

// Gives "name:type" for the root's direct children in stored order. It doesn't descend, so a PPtr
// shows as one entry without its inner fields.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// The extent is half the box's size: 0.5 on each axis gives a box 1 wide, reaching 0.5 to either
// side of the centre.
RenderNode BoxNode(const Vector3f& centre, const Vector3f& extent, uint32_t layer = 0)
{
    // Value-initialised, so the members not set below hold no stray data when the queue later
    // clears the node.
    RenderNode node{};
    node.worldAABB = AABB(centre, extent);
    node.localToWorld = Matrix4x4f::Identity;
    node.layer = layer;
    return node;
}

// The hit list of a projector's node over the given prepared nodes; null when it appended nothing.
const ProjectorNodeData* Prepare(Projector& projector, RenderNodeQueue& queue, const std::vector<RenderNode>& nodes,
                                 bool replacement = false)
{
    // Drops the nodes of an earlier preparation, so a ProjectorNodeData pointer from a previous
    // call must not be used after this.
    queue.Clear();
    dynamic_array<RenderNode>& array = queue.GetNodeArray();
    for (const RenderNode& node : nodes)
        array.push_back(node);
    // Must come before the append: the count marks which nodes are candidates for the hit lists,
    // and the projectors' nodes follow them.
    queue.SetPreparedNodeCount(static_cast<uint32_t>(nodes.size()));
    AppendProjectorNodes(queue, replacement);
    if (queue.GetProjectorNodeCount() == 0)
        return nullptr;
    // Appended nodes start right after the prepared ones, so index nodes.size() is the first of
    // them. With several projectors that is the one with the lowest queue.
    return static_cast<const ProjectorNodeData*>(queue.GetNode(nodes.size()).customData);
}

// A null gives an empty list, so a missing node fails the comparison in the test instead of
// crashing it.
std::vector<uint32_t> Hits(const ProjectorNodeData* data)
{
    return data != nullptr ? std::vector<uint32_t>(data->hitNodes, data->hitNodes + data->hitCount)
                           : std::vector<uint32_t>();
}

TEST_F(ProjectorTest, StoredFormHoldsTheFieldsInOrderAndReadsTheOlderOrthographicNames)
{
    Projector& source = MakeLooseProjector();
    source.SetOrthographic(true);
    source.SetOrthographicSize(3.5f);
    source.SetNear(0.5f);
    source.SetFar(40.0f);
    // 0x24 has bits 2 and 5 set, so layers 2 and 5 are ignored.
    source.SetIgnoreLayers(0x24u);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 2);
    EXPECT_EQ(TopFields(tree), (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                                         "m_NearClipPlane:float", "m_FarClipPlane:float",
                                                         "m_FieldOfView:float", "m_AspectRatio:float",
                                                         "m_Orthographic:bool", "m_OrthographicSize:float",
                                                         "m_Material:PPtr<Material>", "m_IgnoreLayers:BitField"}));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    Projector& streamed = MakeLooseProjector();
    // The read returns the bytes it consumed; equality with the buffer's size shows that the
    // fields read and the fields written line up to the end.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_TRUE(streamed.GetOrthographic());
    EXPECT_EQ(streamed.GetIgnoreLayers(), 0x24u);

    // Only the tree's names change; the bytes stay as written. The safe read finds its values
    // through the tree, so this imitates data stored under the older names.
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_Orthographic", "m_IsOrthoGraphic"));
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_OrthographicSize", "m_OrthoGraphicSize"));
    Projector& older = MakeLooseProjector();
    EXPECT_EQ(SafeReadObject(older, tree, bytes), bytes.size());
    EXPECT_TRUE(older.GetOrthographic());
    // Reset left this at 10 and the orthographic flag at false, so 3.5 and true can only have come
    // through the renamed fields.
    EXPECT_FLOAT_EQ(older.GetOrthographicSize(), 3.5f);
    EXPECT_FLOAT_EQ(older.GetFar(), 40.0f);
    EXPECT_EQ(older.GetIgnoreLayers(), 0x24u);
}

TEST_F(ProjectorTest, ResetGivesTheDefaultsAndLeavesTheIgnoredLayers)
{
    Projector& projector = MakeLooseProjector();
    projector.SetIgnoreLayers(0x10u);
    projector.SetOrthographic(true);
    // MakeLooseProjector has already reset once; this second call must undo the orthographic flag
    // but keep the layer mask set since.
    projector.Reset();
    EXPECT_FLOAT_EQ(projector.GetNear(), 0.1f);
    EXPECT_FLOAT_EQ(projector.GetFar(), 100.0f);
    EXPECT_FLOAT_EQ(projector.GetFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(projector.GetAspectRatio(), 1.0f);
    EXPECT_FALSE(projector.GetOrthographic());
    EXPECT_FLOAT_EQ(projector.GetOrthographicSize(), 10.0f);
    EXPECT_EQ(projector.GetIgnoreLayers(), 0x10u);
}

TEST_F(ProjectorTest, ConsistencyKeepsTheVolumeOpen)
{
    struct Case
    {
        bool orthographic;
        float nearIn, farIn, fovIn;
        float nearOut, farOut, fovOut;
    };
    // Perspective near is raised to at least 0.01 and far to at least near + 0.01. Orthographic
    // near is left alone, and a gap under 0.01 is widened in its own direction: 1.995 - 2 = -0.005
    // becomes -0.01, so far ends at 1.99. A field of view closer to zero than 1e-8 is pushed out
    // to that size with its sign kept: -1e-9 gives -1e-8.
    const Case cases[] = {
        {false, 0.0f, 50.0f, 60.0f, 0.01f, 50.0f, 60.0f},     // near 0 becomes 0.01
        {false, 0.01f, 0.005f, 60.0f, 0.01f, 0.02f, 60.0f},   // far below near + 0.01
        {false, -3.0f, -1.0f, 0.0f, 0.01f, 0.02f, 1e-8f},     // field of view 0 keeps a sign
        {false, 1.0f, 2.0f, -1e-9f, 1.0f, 2.0f, -1e-8f},
        {true, 2.0f, 2.0f, 60.0f, 2.0f, 2.01f, 60.0f},        // orthographic near = far
        {true, 2.0f, 1.995f, 60.0f, 2.0f, 1.99f, 60.0f},      // a reversed gap keeps its direction
        {true, -5.0f, 5.0f, 60.0f, -5.0f, 5.0f, 60.0f},       // orthographic near may be negative
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.orthographic << " " << c.nearIn << " " << c.farIn << " " << c.fovIn);
        Projector& projector = MakeLooseProjector();
        projector.SetOrthographic(c.orthographic);
        projector.SetNear(c.nearIn);
        projector.SetFar(c.farIn);
        projector.SetFieldOfView(c.fovIn);
        projector.SetAspectRatio(0.0f);
        // Negative zero must count as positive: the expected result is +1e-8, unlike the field of
        // view of -1e-9, which stays negative.
        projector.SetOrthographicSize(-0.0f);
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(projector.GetNear(), c.nearOut);
        // Far may be the result of adding or subtracting the gap, so a small rounding error is
        // allowed.
        EXPECT_NEAR(projector.GetFar(), c.farOut, 1e-6f);
        // The comparison is relative, so it tells 1e-8 from 0 and from -1e-8; an absolute
        // tolerance such as the 1e-6 above would accept all three.
        EXPECT_FLOAT_EQ(projector.GetFieldOfView(), c.fovOut);
        EXPECT_FLOAT_EQ(projector.GetAspectRatio(), 1e-8f);
        EXPECT_FLOAT_EQ(projector.GetOrthographicSize(), 1e-8f);
    }
}

TEST_F(ProjectorTest, RegistersUnderItsMaterialsQueueWithTheOpaqueQueueMovedAfterTheOpaqueGeometry)
{
    RenderManager& manager = *GetRenderManagerPtr();
    Projector& projector = MakeProjector();
    // Collects the key of every entry that points to this projector, so a double registration
    // shows up as two elements, and other projectors in the shared manager don't matter.
    auto keys = [&] {
        std::vector<int32_t> out;
        for (const auto& [key, registered] : manager.GetProjectors())
            if (registered == &projector)
                out.push_back(key);
        return out;
    };
    EXPECT_EQ(keys(), std::vector<int32_t>{kProjectorDefaultQueue}); // no material
    struct Case
    {
        int32_t materialQueue, key;
    };
    // 2000 moves to 2501, while 1999, just below it, keeps its own value: the shift is for that
    // one queue, not for everything up to it.
    for (const Case& c : {Case{2000, 2501}, Case{3000, 3000}, Case{1999, 1999}})
    {
        projector.SetMaterial(&MakeMaterial(c.materialQueue));
        // The key changes only on the next enable.
        EXPECT_EQ(keys().size(), 1u);
        Reenable(projector);
        EXPECT_EQ(keys(), std::vector<int32_t>{c.key}) << c.materialQueue;
    }
    projector.SetEnabled(false);
    EXPECT_TRUE(keys().empty());
}

TEST_F(ProjectorTest, MatricesMapTheVolumeAndIgnoreTheTransformsScale)
{
    // Turned a quarter about y: the projector looks along +x from (1, 2, 3).
    const Quaternionf turn(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    Projector& projector = MakeProjector(Vector3f(1, 2, 3), turn);
    projector.SetNear(0.5f);
    projector.SetFar(10.5f);
    projector.SetFieldOfView(90.0f);
    const ProjectorMatrices plain = projector.GetMatrices();
    // On the axis at distance d: texture centre, distance d / far, depth range (d - near) / (far - near).
    for (float d : {0.5f, 4.0f, 10.5f})
    {
        SCOPED_TRACE(d);
        const Vector3f point(1.0f + d, 2.0f, 3.0f);
        const Vector4f p(point.x, point.y, point.z, 1.0f);
        // Multiplies matrix and column vector row by row, with the translation in column 3. It
        // doesn't divide by w; the caller does that where the mapping is a perspective one.
        auto apply = [&](const Matrix4x4f& m) {
            Vector4f r(0, 0, 0, 0);
            for (int row = 0; row < 4; ++row)
                r[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3) * p.w;
            return r;
        };
        const Vector4f texture = apply(plain.worldToTexture);
        EXPECT_NEAR(texture.x / texture.w, 0.5f, 1e-5f);
        EXPECT_NEAR(texture.y / texture.w, 0.5f, 1e-5f);
        // Distance and depth range are linear, so x is read without a divide. At d = 4 they are 4
        // / 10.5 = 0.381 and (4 - 0.5) / 10 = 0.35.
        EXPECT_NEAR(apply(plain.worldToDistance).x, d / 10.5f, 1e-5f);
        EXPECT_NEAR(apply(plain.worldToDepthRange).x, (d - 0.5f) / 10.0f, 1e-5f);
        const Vector4f clip = apply(plain.worldToClip);
        // Clip w is the distance along the view axis, the divisor that makes the projection shrink
        // with depth.
        EXPECT_NEAR(clip.w, d, 1e-4f);
    }
    // A point at the volume's top edge (90 degrees: as far up as along) maps to v = 1.
    const Vector4f top(5.0f, 6.0f, 3.0f, 1.0f);
    float t[4] = {};
    for (int row = 0; row < 4; ++row)
        t[row] = plain.worldToTexture.Get(row, 0) * top.x + plain.worldToTexture.Get(row, 1) * top.y +
                 plain.worldToTexture.Get(row, 2) * top.z + plain.worldToTexture.Get(row, 3);
    EXPECT_NEAR(t[1] / t[3], 1.0f, 1e-5f);

    // The scale differs on each axis, so a scale leaking into any one of the four matrices would
    // change some element.
    projector.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(3.0f, 0.5f, 7.0f));
    const ProjectorMatrices scaled = projector.GetMatrices();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(scaled.worldToTexture[i], plain.worldToTexture[i]) << i;
        EXPECT_FLOAT_EQ(scaled.worldToDistance[i], plain.worldToDistance[i]) << i;
        EXPECT_FLOAT_EQ(scaled.worldToDepthRange[i], plain.worldToDepthRange[i]) << i;
        EXPECT_FLOAT_EQ(scaled.worldToClip[i], plain.worldToClip[i]) << i;
    }
}

TEST_F(ProjectorTest, TheNodeListsThePreparedNodesTheVolumeMeetsOutsideTheIgnoredLayers)
{
    // Orthographic, size 1, aspect 1, along +z from the origin: x and y in -1 .. 1, z in 1 .. 9.
    Projector& projector = MakeProjector();
    projector.SetOrthographic(true);
    projector.SetOrthographicSize(1.0f);
    projector.SetNear(1.0f);
    projector.SetFar(9.0f);
    projector.SetMaterial(&MakeMaterial(2000));
    // Needed for the queue check below: without it the entry would keep the default key from
    // before the material was set.
    Reenable(projector);
    const Vector3f half(0.5f, 0.5f, 0.5f);
    // The edge cases in numbers: 1.5 - 0.5 = 1.0 lies on the right plane, and 1.51 - 0.5 = 1.01
    // misses it. 9.5 - 0.5 = 9 touches the far plane, and 0.2 + 0.5 = 0.7 stops short of the near
    // plane at 1.
    const std::vector<RenderNode> nodes = {
        BoxNode(Vector3f(0, 0, 5), half),          // 0 inside
        BoxNode(Vector3f(1.5f, 0, 5), half),       // 1 its face on the right plane: hit
        BoxNode(Vector3f(1.51f, 0, 5), half),      // 2 just beyond it
        BoxNode(Vector3f(0, 0, 9.5f), half),       // 3 its face on the far plane: hit
        BoxNode(Vector3f(0, 0, 0.2f), half),       // 4 before the near plane
        BoxNode(Vector3f(0, -0.5f, 3), half, 6),   // 5 inside, on layer 6
        BoxNode(Vector3f(0, 0, -5), half),         // 6 behind
    };
    RenderNodeQueue queue(kMemTempAlloc);
    // Hits are indices into the prepared nodes, in ascending order.
    EXPECT_EQ(Hits(Prepare(projector, queue, nodes)), (std::vector<uint32_t>{0, 1, 3, 5}));
    const RenderNode& node = queue.GetNode(nodes.size());
    EXPECT_EQ(node.rendererFlags & RendererFlags::kTypeMask, kForwardExtraNodeKind);
    EXPECT_EQ(GetForwardExtraNodeQueue(queue, static_cast<uint32_t>(nodes.size())), 2501);
    EXPECT_EQ(node.cleanupCallback, &Projector::ReleaseNode);
    const auto* data = static_cast<const ProjectorNodeData*>(node.customData);
    EXPECT_EQ(data->extra.render, &Projector::DrawNodes);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_EQ(data->material, projector.GetMaterial());

    projector.SetIgnoreLayers(1u << 6);
    EXPECT_EQ(Hits(Prepare(projector, queue, nodes)), (std::vector<uint32_t>{0, 1, 3}));
    // Every layer ignored (-1): no node at all.
    projector.SetIgnoreLayers(~0u);
    EXPECT_EQ(Prepare(projector, queue, nodes), nullptr);
    EXPECT_EQ(queue.GetNodeCount(), nodes.size());
    // Clears the mask so that the next null comes from the empty volume alone.
    projector.SetIgnoreLayers(0);
    // Nothing in the volume.
    EXPECT_EQ(Prepare(projector, queue, {nodes[2], nodes[4], nodes[6]}), nullptr);
    // A replacement-shader render counts only for a current camera.
    EXPECT_NE(Prepare(projector, queue, nodes, true), nullptr);
    queue.Clear();
}

TEST_F(ProjectorTest, TheCurrentCamerasMasksAndAMissingMaterialGiveNoNode)
{
    RenderManager& manager = *GetRenderManagerPtr();
    Projector& projector = MakeProjector();
    projector.SetOrthographic(true);
    projector.SetNear(1.0f);
    projector.SetFar(9.0f);
    // The box lies well inside the volume, so each missing node below is due to the material or
    // the camera, not to the hit test.
    const std::vector<RenderNode> nodes = {BoxNode(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f))};
    RenderNodeQueue queue(kMemTempAlloc);
    EXPECT_EQ(Prepare(projector, queue, nodes), nullptr); // no material
    projector.SetMaterial(&MakeMaterial(3000));
    Reenable(projector);
    EXPECT_NE(Prepare(projector, queue, nodes), nullptr);

    Camera& camera = MakeCamera("Viewer");
    manager.SetCurrentCamera(&camera);
    // The layer is set on the projector's own object; the box stays on layer 0.
    projector.GetGameObject().SetLayer(4);
    camera.SetCullingMask(~(1u << 4));
    EXPECT_EQ(Prepare(projector, queue, nodes), nullptr);
    // This mask leaves out the box's layer 0, yet a node is still expected: the camera's mask is
    // tested against the projector, not again against the prepared nodes.
    camera.SetCullingMask(1u << 4);
    EXPECT_NE(Prepare(projector, queue, nodes), nullptr);
    EXPECT_EQ(Prepare(projector, queue, nodes, true), nullptr); // a replacement-shader render
    // The current camera is state of the shared manager, so it is put back before the test ends.
    manager.SetCurrentCamera(nullptr);
    queue.Clear();
}

TEST_F(ProjectorTest, TwoProjectorsAppendInQueueOrderAndListOnlyThePreparedNodes)
{
    // The later queue is registered first, so the order checked below can't simply be the order of
    // creation.
    Projector& late = MakeProjector();
    late.SetOrthographic(true);
    late.SetMaterial(&MakeMaterial(3000));
    Reenable(late);
    Projector& early = MakeProjector();
    early.SetOrthographic(true);
    early.SetMaterial(&MakeMaterial(2600));
    Reenable(early);
    const std::vector<RenderNode> nodes = {BoxNode(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)),
                                           BoxNode(Vector3f(0.2f, 0, 6), Vector3f(0.5f, 0.5f, 0.5f))};
    RenderNodeQueue queue(kMemTempAlloc);
    Prepare(early, queue, nodes);
    ASSERT_EQ(queue.GetProjectorNodeCount(), 2u);
    ASSERT_EQ(queue.GetNodeCount(), 4u);
    EXPECT_EQ(GetForwardExtraNodeQueue(queue, 2), 2600);
    EXPECT_EQ(GetForwardExtraNodeQueue(queue, 3), 3000);
    const auto* second = static_cast<const ProjectorNodeData*>(queue.GetNode(3).customData);
    // Index 2, the first projector's node, must not appear: only the nodes within the prepared
    // count are tested.
    EXPECT_EQ(Hits(second), (std::vector<uint32_t>{0, 1}));
    // The clear releases both nodes' snapshot references.
    queue.Clear();
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}
} // namespace ProjectorTests
