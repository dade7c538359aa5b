// The renderer base in the renderer scene and MeshRenderer's mesh rules: material count, sorting
// keys, lightmap indices, registration (one at a time and many at once) with its hierarchy interest
// and visibility, static-batch ranges, local bounds from sub-meshes, the first transform update and
// mesh render nodes.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The message callback is registered as a plain function with a null user argument, so its count
// lives at namespace scope. It carries over between tests, and a test sets it to 0 just before the
// switch it measures.
int s_BecameInvisible = 0;
void CountBecameInvisible(Object*, int32_t, MessageData*)
{
    ++s_BecameInvisible;
}

// Counts the captured entries whose message contains the text. An entry holding the text twice
// still counts once, and the match is case-sensitive. The capture has to exist before the call
// under test, or the entry is not in its list.
size_t CountEntries(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}

// Gives each test a null graphics device of its own, current from SetUp to TearDown, so that
// meshes, scene entries and render nodes run through the renderer code with no real device behind
// them.
class RendererSceneTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // The current device is read before it is replaced, since TearDown has to put the same
        // pointer back. The fixture only borrows it and does not own it.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The base tears down first, while m_Device is still the current device. The previous
        // device must be back before the fixture is destroyed, because m_Device is a member and
        // the global pointer would otherwise name a dead object.
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    // The component names form an array that ends with a null pointer, which is how its length is
    // known. A list without that last entry would be read past its end.
    GameObject& MakeObject(const char* name, const char* const* components)
    {
        GameObject& go = CreateGameObjectWithComponents(name, true, 0, components);
        Keep(&go);
        return go;
    }
    // The renderer comes back active and already in the scene, but its mesh filter is empty. A
    // test that needs bounds or nodes has to call Show first, since a renderer without a mesh
    // makes no node.
    MeshRenderer& MakeRenderer(const char* name)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        return *MakeObject(name, kComponents).QueryComponent<MeshRenderer>();
    }
    // Sub-mesh i is one triangle at x = 10 * i.
    Mesh& MakeMesh(int32_t subMeshes)
    {
        // Each sub-mesh has three vertices of its own, shared with no other. Sub-mesh 2, for
        // example, uses vertices 6, 7 and 8 and spans x from 20 to 21, so the x range of some
        // bounds tells which sub-meshes they cover.
        Mesh& mesh = MakeLoose<Mesh>();
        std::vector<Vector3f> positions;
        for (int32_t i = 0; i < subMeshes; ++i)
            for (const Vector3f& corner : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)})
                positions.push_back(corner + Vector3f(10.0f * i, 0, 0));
        mesh.SetVertices(positions.data(), positions.size());
        // The sub-mesh count is set before the loop because each SetIndices call below addresses
        // sub-mesh i by number.
        mesh.SetSubMeshCount(subMeshes);
        for (int32_t i = 0; i < subMeshes; ++i)
        {
            const uint32_t indices[3] = {uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)};
            mesh.SetIndices(indices, 3, i, MeshTopology::Triangles);
        }
        return mesh;
    }
    // The mesh is given to the object's mesh filter and reaches the renderer from there, so the
    // renderer must have been made with a MeshFilter beside it, as MakeRenderer does.
    static void Show(MeshRenderer& renderer, Mesh& mesh)
    {
        renderer.GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
};
} // namespace

TEST_F(RendererSceneTest, MaterialCountIsZeroUntilReset)
{
    // Made with Produce and not yet Reset, so the count can be read in the state before any
    // defaults: no material slot at all. Reset then gives the renderer its one slot.
    MeshRenderer* renderer = Object::Produce<MeshRenderer>();
    Keep(renderer);
    EXPECT_EQ(renderer->GetMaterialCount(), 0);
    renderer->Reset();
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
}

TEST_F(RendererSceneTest, SortingKeyPacksLayerAndOrderAsOffsetHalves)
{
    struct Case
    {
        int16_t layer;
        int16_t order;
        uint32_t key;
    };
    // Each half is the signed value plus 32768, the layer in the upper 16 bits and the order in
    // the lower. Layer -1 gives 0x7FFF and order 0 gives 0x8000, hence 0x7FFF8000. With the offset
    // an unsigned compare of two keys sorts by layer first and then by order, negative values
    // before positive ones.
    const Case cases[] = {
        {0, 0, 0x80008000u},  {0, -32768, 0x80000000u}, {0, 32767, 0x8000FFFFu},
        {-1, 0, 0x7FFF8000u}, {32767, -1, 0xFFFF7FFFu},
    };
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    for (const Case& c : cases)
    {
        renderer.SetSortingLayerValue(c.layer);
        renderer.SetSortingOrder(c.order);
        EXPECT_EQ(renderer.GetSortingKey(), c.key) << c.layer << ", " << c.order;
        // The sorting data is 64 bits wide. Its upper half must come out the same for each row,
        // which shows that setting the layer and the order writes nothing outside the lower half.
        EXPECT_EQ(renderer.GetSortingData() >> 32, 0xFFFFF000u) << "the sorting-group half stays none";
    }

    LogCapture log;
    // This step relies on the last row of the table, which left the layer value at 32767. No layer
    // has the ID 7 here, so the call logs one error and that value must still be there afterwards.
    renderer.SetSortingLayerID(7);
    EXPECT_EQ(CountEntries(log, "Invalid layer id."), 1u);
    EXPECT_EQ(renderer.GetSortingLayerValue(), 32767) << "an unknown layer changes nothing";
}

TEST_F(RendererSceneTest, LightmapIndexOutOfRangeIsStoredAsNone)
{
    struct Case
    {
        int32_t index;
        int32_t readBack;
        size_t errors;
    };
    // 65534 is the largest index that reads back as itself. 65535 and -1 both mean no lightmap and
    // are accepted silently, while 65536 and -5 are stored as none too but log an error.
    const Case cases[] = {{3, 3, 0}, {65534, 65534, 0}, {65535, -1, 0}, {-1, -1, 0}, {65536, -1, 1}, {-5, -1, 1}};
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    for (const Case& c : cases)
    {
        // The capture is made anew for each row, so an error logged for one index is not counted
        // for the next.
        LogCapture log;
        renderer.SetLightmapIndex(c.index, LightmapType::Static);
        EXPECT_EQ(renderer.GetLightmapIndex(LightmapType::Static), c.readBack) << c.index;
        EXPECT_EQ(CountEntries(log, "Lightmap index must be less than 65535"), c.errors) << c.index;
    }
    EXPECT_EQ(renderer.GetLightmapIndex(LightmapType::Dynamic), -1) << "the realtime index is apart";
}

TEST_F(RendererSceneTest, EnabledActiveRenderersAreInTheSceneAndDisablingLeaves)
{
    MeshRenderer& renderer = MakeRenderer("Deck");
    EXPECT_TRUE(renderer.IsInScene());
    // The scene handle is the index of the renderer's node, so it may be used for a lookup only
    // while IsInScene is true. The node must point back at the renderer that holds the handle.
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).renderer, &renderer);
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsInScene());
    renderer.GetGameObject().Deactivate(DeactivateOperation::Normal);
    EXPECT_FALSE(renderer.IsInScene()) << "an inactive game object's renderer leaves the scene";
}

TEST_F(RendererSceneTest, ALayerChangeOfTheGameObjectReachesTheSceneEntry)
{
    MeshRenderer& renderer = MakeRenderer("Deck");
    ASSERT_TRUE(renderer.IsInScene());
    // Each change is made while the renderer stays registered, so the scene entry has to be
    // updated in place. The row goes up to 31 and back to 0, which also shows that a lower layer
    // replaces a higher one.
    for (const uint32_t layer : {5u, 31u, 0u})
    {
        SCOPED_TRACE(layer);
        renderer.GetGameObject().SetLayer(layer);
        EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).layer, layer);
    }
    renderer.SetEnabled(false);
    // The renderer has no scene entry at this point, so there is nothing the layer change could
    // write to. The value can only arrive by being read from the game object when the renderer
    // enters again.
    renderer.GetGameObject().SetLayer(7);
    renderer.SetEnabled(true);
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).layer, 7u) << "taken again when it enters";
}

TEST_F(RendererSceneTest, DisablingAVisibleRendererSendsBecameInvisibleOnce)
{
    GetMessageHandler().RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kOnBecameInvisible,
                                                &CountBecameInvisible, nullptr);
    // Registration alone is not enough: the callbacks are resolved after it and before the
    // renderer is switched, so that the message finds the counting function.
    GetMessageHandler().ResolveCallbacks();
    MeshRenderer& renderer = MakeRenderer("Pylon");
    // No culling runs in this test, so the renderer is told by hand that it became visible.
    // Without this call, switching it off would send no message.
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisible());
    s_BecameInvisible = 0;
    renderer.SetEnabled(false);
    EXPECT_EQ(s_BecameInvisible, 1);
    EXPECT_FALSE(renderer.IsVisible());
    // Entering the scene again does not make the renderer visible, so the second switch-off has
    // nothing to report and the count stays at 1.
    renderer.SetEnabled(true);
    renderer.SetEnabled(false);
    EXPECT_EQ(s_BecameInvisible, 1) << "an invisible renderer leaves without the message";
}

TEST_F(RendererSceneTest, HierarchyInterestStaysUntilTheLastRendererLeaves)
{
    static const char* const kComponents[] = {"Transform", "MeshRenderer", nullptr};
    GameObject& go = MakeObject("Twin", kComponents);
    // A second renderer of the same game object (the component rules allow one of a kind).
    MeshRenderer* second = Object::Produce<MeshRenderer>();
    // Reset gives the produced renderer its defaults before it joins the object.
    // AddComponentInternal then puts it on an active object, which is enough to register it with
    // the scene, as the assertion below checks.
    second->Reset();
    go.AddComponentInternal(second);
    std::vector<MeshRenderer*> renderers = {go.QueryComponent<MeshRenderer>(), second};
    ASSERT_TRUE(second->IsInScene());
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    ASSERT_NE(dispatch, nullptr);
    // The transform's hierarchy and index are fetched anew on each call, so the answer belongs to
    // the place the transform has at that moment and not to one remembered from before a switch.
    auto interested = [&] {
        const TransformAccess access = go.QueryTransform()->GetTransformAccess();
        return dispatch->IsSystemInterested(*access.hierarchy, access.index, Renderer::GetParentHierarchySystem());
    };
    // The count is kept per game object and holds only the renderers that are switched on, so it
    // goes 2, 1, 0 here. The interest is a separate matter: it outlasts the count's fall to 0 and
    // ends when the object is deactivated.
    EXPECT_EQ(Renderer::GetRegisteredRendererCount(go.GetInstanceID()), 2);
    EXPECT_TRUE(interested());
    renderers[0]->SetEnabled(false);
    EXPECT_EQ(Renderer::GetRegisteredRendererCount(go.GetInstanceID()), 1);
    EXPECT_TRUE(interested()) << "the second renderer keeps the interest";
    renderers[1]->SetEnabled(false);
    EXPECT_EQ(Renderer::GetRegisteredRendererCount(go.GetInstanceID()), 0);
    EXPECT_TRUE(interested()) << "switched off, a renderer keeps following its transform";
    go.Deactivate(DeactivateOperation::Normal);
    EXPECT_FALSE(interested()) << "an inactive object's renderers follow nothing";
}

// A switch reads the game object's transform and other renderers from what the renderer kept of the
// component list; a change to the list since the last switch must reach the next one.
TEST_F(RendererSceneTest, SwitchesFollowTheComponentListAsChangedSinceTheLastSwitch)
{
    enum class ListChange
    {
        ReplaceTransform,
        AddRenderer,
        DestroyOtherRenderer,
    };
    struct Case
    {
        ListChange change;
        bool interestWhileOff;
        const char* what;
    };
    const Case cases[] = {
        {ListChange::ReplaceTransform, false, "the replacing transform loses the interest"},
        {ListChange::AddRenderer, true, "a renderer added since holds the interest"},
        {ListChange::DestroyOtherRenderer, false, "a renderer destroyed since no longer holds it"},
    };
    TransformHierarchyChangeDispatch* hierarchyDispatch = GetTransformHierarchyChangeDispatch();
    TransformChangeDispatch* changeDispatch = GetTransformChangeDispatch();
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    ASSERT_TRUE(hierarchyDispatch != nullptr && changeDispatch != nullptr && manager != nullptr);
    // The transform change dispatch knows each listener by a system index, and the update manager
    // has one for each renderer type. The index has to be that of mesh renderers for the check
    // further down to mean anything.
    const int32_t updateSystem = manager->GetSystemIndex(RendererType::MeshRenderer);
    for (const Case& c : cases)
    {
        static const char* const kComponents[] = {"Transform", "MeshRenderer", nullptr};
        GameObject& go = MakeObject("Kept", kComponents);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        auto addSecond = [&go] {
            MeshRenderer* second = Object::Produce<MeshRenderer>();
            second->Reset();
            go.AddComponentInternal(second);
            return second;
        };
        // For the destroy case the second renderer must be there before the switch below, so that
        // what the first renderer reads from the component list includes it. In the add case it
        // must come after that switch.
        MeshRenderer* second = c.change == ListChange::DestroyOtherRenderer ? addSecond() : nullptr;
        // Switched off and on, the renderer reads the list as it is now.
        renderer.SetEnabled(false);
        renderer.SetEnabled(true);
        if (c.change == ListChange::ReplaceTransform)
            go.ReplaceTransform(Object::Produce<RectTransform>());
        else if (c.change == ListChange::AddRenderer)
            addSecond();
        else
            DestroySingleObject(second);
        // Taken after the list was changed, so it names the transform the object has now. In the
        // replace case an access fetched earlier would belong to the transform that is gone.
        const TransformAccess access = go.QueryTransform()->GetTransformAccess();
        const int32_t parentSystem = Renderer::GetParentHierarchySystem();
        renderer.SetEnabled(false);
        EXPECT_EQ(hierarchyDispatch->IsSystemInterested(*access.hierarchy, access.index, parentSystem),
                  c.interestWhileOff)
            << c.what;
        renderer.SetEnabled(true);
        EXPECT_TRUE(hierarchyDispatch->IsSystemInterested(*access.hierarchy, access.index, parentSystem)) << c.what;
        EXPECT_TRUE(changeDispatch->IsSystemInterested(*access.hierarchy, access.index, updateSystem))
            << c.what << ": the update follows the object's transform";
        // No UpdateAll runs after the last switch, so a renderer that counted as up to date here
        // would have kept the state of its earlier registration.
        EXPECT_FALSE(manager->IsUpToDate(renderer)) << c.what << ": the new registration waits for its update";
    }
}

TEST_F(RendererSceneTest, LoweringTheMaterialCountLowersTheStaticBatchRange)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    renderer.SetMaterialCount(4);
    // The range starts at sub-mesh 1 and has 4 sub-meshes. Lowering the material count to 2 cuts
    // the length to min(4, 2) = 2 and leaves the start alone. The cut is permanent, so a later
    // count of 3 finds a length of 2.
    renderer.SetStaticBatchInfo(1, 4);
    renderer.SetMaterialCount(2);
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 2);
    EXPECT_EQ(renderer.GetStaticBatchFirstSubMesh(), 1);
    renderer.SetMaterialCount(3);
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 2) << "raising the count does not raise the range";
}

TEST_F(RendererSceneTest, ChangingTheMeshClearsTheStaticBatchRange)
{
    MeshRenderer& renderer = MakeRenderer("Batched");
    Show(renderer, MakeMesh(1));
    renderer.SetStaticBatchInfo(0, 1);
    EXPECT_TRUE(renderer.IsPartOfStaticBatch());
    // The second mesh has the same shape as the first but is another object, so the range is
    // dropped because the mesh changed and not because its sub-mesh count did. Both the membership
    // and the first index are cleared.
    Show(renderer, MakeMesh(1));
    EXPECT_FALSE(renderer.IsPartOfStaticBatch());
    EXPECT_EQ(renderer.GetStaticBatchIndex(), 0);
}

TEST_F(RendererSceneTest, LocalBoundsFollowTheSubMeshRange)
{
    struct Case
    {
        uint16_t first;
        uint16_t count;
        float minX;
        float maxX;
    };
    // Sub-mesh i spans x in [10i, 10i + 1].
    const Case cases[] = {{0, 0, 0, 51}, {3, 1, 30, 31}, {2, 3, 20, 41}};
    // The mesh has six sub-meshes, so the row with count 0, which means no static batch, covers
    // all of them: 0 to 51. First 2 with count 3 covers sub-meshes 2, 3 and 4, from x = 20 to 41,
    // a center of 30.5 and an extent of 10.5.
    MeshRenderer& renderer = MakeRenderer("Spans");
    Mesh& mesh = MakeMesh(6);
    Show(renderer, mesh);
    for (const Case& c : cases)
    {
        renderer.SetStaticBatchInfo(c.first, c.count);
        // The local bounds are worked out again after each new range, since the rows share one
        // renderer and its bounds would otherwise be those of the row before.
        renderer.UpdateLocalBounds();
        const AABB bounds = renderer.GetLocalAABB();
        EXPECT_FLOAT_EQ(bounds.m_Center.x - bounds.m_Extent.x, c.minX) << c.first << "+" << c.count;
        EXPECT_FLOAT_EQ(bounds.m_Center.x + bounds.m_Extent.x, c.maxX) << c.first << "+" << c.count;
        EXPECT_FLOAT_EQ(bounds.m_Center.y + bounds.m_Extent.y, 1.0f);
    }
}

TEST_F(RendererSceneTest, AStaticBatchWithoutRootUsesTheIdentityTransform)
{
    MeshRenderer& renderer = MakeRenderer("Root");
    // The offset makes the two outcomes easy to tell apart. The triangle's local center is x =
    // 0.5, and the object's own matrix would move it to 100.5, while the identity leaves the world
    // bounds equal to the local ones.
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(100, 0, 0));
    Show(renderer, MakeMesh(1));
    renderer.SetStaticBatchInfo(0, 1);
    renderer.UpdateLocalBounds();
    const AABB world = renderer.GetWorldAABB();
    const AABB local = renderer.GetLocalAABB();
    EXPECT_EQ(world.m_Center, local.m_Center);
    EXPECT_EQ(world.m_Extent, local.m_Extent);
}

TEST_F(RendererSceneTest, FirstTransformUpdateGivesAnEqualPreviousMatrix)
{
    MeshRenderer& renderer = MakeRenderer("Mover");
    Show(renderer, MakeMesh(1));
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(5, 2, 0));
    // Reading the transform info brings it up to date with the move just made, with no call to the
    // update manager. The triangle's local center (0.5, 0.5) moves by (5, 2) to (5.5, 2.5), which
    // the checks below read.
    const RendererDataBlock& info = renderer.GetTransformInfo();
    EXPECT_EQ(info.localToWorld.GetPosition(), Vector3f(5, 2, 0));
    // The second matrix is the previous one. On a first update there is no earlier position, so it
    // has to equal the current matrix byte for byte, or the renderer would appear to have moved
    // from somewhere else.
    EXPECT_EQ(std::memcmp(&info.localToWorld, &info.secondMatrix, sizeof(Matrix4x4f)), 0);
    EXPECT_FLOAT_EQ(info.worldAABB.m_Center.x, 5.5f);

    // The bounds seam answers from the real renderer.
    AABB seam;
    ASSERT_TRUE(GetRendererLocalBounds(renderer.GetGameObject(), seam));
    EXPECT_EQ(seam.m_Center, info.localAABB.m_Center);
    EXPECT_FLOAT_EQ(GetRendererWorldBoundsOrZero(&renderer).m_Center.y, 2.5f);
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(-3, 0, 0));
    EXPECT_FLOAT_EQ(renderer.GetWorldAABB().m_Center.x, -2.5f) << "a move is seen by the next read";
}

TEST_F(RendererSceneTest, MeshNodesBindTheAdditionalStreamsUntilTheirMeshIsDeleted)
{
    MeshRenderer& renderer = MakeRenderer("Streams");
    Show(renderer, MakeMesh(2));
    // This mesh is not handed to the fixture, because the test destroys it itself halfway through.
    Mesh* streams = Mesh::CreateMesh("Extra");
    const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const ColorRGBAf colors[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    streams->SetVertices(corners, 3);
    streams->SetColors(colors, 3);
    renderer.SetAdditionalVertexStreams(streams);

    auto nodeData = [&](RenderNodeQueue& queue) -> const MeshRenderNodeData* {
        RenderNodeRequest request;
        request.outputIndex = 0;
        // On success AddAsRenderNode returns the output index it was given, which is 0 here. Any
        // other result means that no node was written, so the node's data must not be read.
        if (renderer.AddAsRenderNode(queue, request) != 0)
            return nullptr;
        return static_cast<const MeshRenderNodeData*>(queue.GetNode(0).customData);
    };
    {
        RenderNodeQueue queue(kMemTempAlloc);
        // The node is written in place at the requested index, so the array has to have that
        // element before the call. AddAsRenderNode does not append.
        queue.GetNodeArray().resize(1);
        const MeshRenderNodeData* data = nodeData(queue);
        ASSERT_NE(data, nullptr);
        EXPECT_NE(data->mesh, nullptr);
        EXPECT_NE(data->additionalStreams, nullptr);
        EXPECT_EQ(queue.GetNode(0).renderer, &renderer);
    }
    // The first queue has already gone out of scope here, so no node still refers to the streams.
    // The renderer keeps its setting, and its cached pointer must become null when the mesh dies,
    // or the next node would be built from a deleted object.
    DestroySingleObject(streams);
    EXPECT_EQ(renderer.GetCachedAdditionalVertexStreams(), nullptr);
    {
        RenderNodeQueue queue(kMemTempAlloc);
        queue.GetNodeArray().resize(1);
        const MeshRenderNodeData* data = nodeData(queue);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->additionalStreams, nullptr) << "a deleted streams mesh is no longer bound";
    }
    renderer.GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>());
    RenderNodeQueue queue(kMemTempAlloc);
    queue.GetNodeArray().resize(1);
    RenderNodeRequest request;
    EXPECT_EQ(renderer.AddAsRenderNode(queue, request), -1) << "no mesh, no node";
}

TEST_F(RendererSceneTest, MeshNodesShareRenderingDataUntilTheMeshChanges)
{
    MeshRenderer& renderer = MakeRenderer("Edited");
    Mesh& mesh = MakeMesh(1);
    Show(renderer, mesh);
    RenderNodeQueue queue(kMemTempAlloc);
    // One element for each call of dataOf below. The calls write to different indices, so the
    // earlier nodes stay in the queue beside the later one.
    queue.GetNodeArray().resize(3);
    auto dataOf = [&](uint32_t index) {
        RenderNodeRequest request;
        request.outputIndex = index;
        EXPECT_EQ(renderer.AddAsRenderNode(queue, request), static_cast<int32_t>(index));
        return static_cast<const MeshRenderNodeData*>(queue.GetNode(index).customData)->mesh;
    };
    const MeshRenderingData* first = dataOf(0);
    EXPECT_EQ(dataOf(1), first) << "an unchanged mesh's data is made once";
    const Vector3f moved[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    mesh.SetVertices(moved, 3);
    // Comparing addresses is enough because nodes 0 and 1 still hold references to the first
    // record. It cannot have been freed, so a new record cannot turn up at the same address.
    EXPECT_NE(dataOf(2), first) << "an edited mesh gets new data";
}

// Renderers of one mesh draw from one record: the first renderer's, which those after it find near
// them in the mesh's user list (a renderer of another mesh bound as its additional streams too); an
// edit of the mesh gives them a new record, again one for all, and leaves another mesh's record alone.
TEST_F(RendererSceneTest, RenderersOfOneMeshShareOneRenderingDataAndAnEditGivesThemANewOne)
{
    Mesh& shared = MakeMesh(1);
    Mesh& other = MakeMesh(2);
    MeshRenderer* renderers[4] = {&MakeRenderer("A"), &MakeRenderer("B"), &MakeRenderer("Other"),
                                  &MakeRenderer("OtherWithStreams")};
    Show(*renderers[0], shared);
    Show(*renderers[1], shared);
    Show(*renderers[2], other);
    Show(*renderers[3], other);
    renderers[3]->SetAdditionalVertexStreams(&shared);
    RenderNodeQueue queue(kMemTempAlloc);
    // Two rounds of four renderers. The running index goes on from 4 in the second round, so the
    // first round's nodes are not overwritten and keep their records alive for the comparisons
    // after the edit.
    queue.GetNodeArray().resize(8);
    uint32_t next = 0;
    // The results go out through an array parameter because ASSERT_EQ needs a function that
    // returns void.
    auto prepareAll = [&](const MeshRenderNodeData* (&out)[4]) {
        for (int32_t i = 0; i < 4; ++i)
        {
            RenderNodeRequest request;
            request.outputIndex = next;
            ASSERT_EQ(renderers[i]->AddAsRenderNode(queue, request), static_cast<int32_t>(next));
            out[i] = static_cast<const MeshRenderNodeData*>(queue.GetNode(next++).customData);
        }
    };
    const MeshRenderNodeData* before[4] = {};
    prepareAll(before);
    ASSERT_NE(before[0]->mesh, nullptr);
    EXPECT_EQ(before[1]->mesh, before[0]->mesh) << "two renderers of one mesh";
    EXPECT_NE(before[2]->mesh, before[0]->mesh) << "another mesh";
    EXPECT_EQ(before[3]->mesh, before[2]->mesh);
    EXPECT_EQ(before[3]->additionalStreams, before[0]->mesh) << "the mesh as another renderer's streams";
    // Renderers A and B and the streams of the fourth, and the node of each.
    EXPECT_EQ(before[0]->mesh->GetRefCount(), 6);
    const MeshRenderingData* otherRecord = before[2]->mesh;

    const Vector3f moved[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    // Before the edit the shared mesh's record has six references: three from renderers A, B and
    // the fourth with its streams, and three from their nodes. Preparing again moves the renderers
    // to the new record, so three remain on the old one.
    shared.SetVertices(moved, 3);
    const MeshRenderNodeData* after[4] = {};
    prepareAll(after);
    ASSERT_NE(after[0]->mesh, nullptr);
    EXPECT_NE(after[0]->mesh, before[0]->mesh) << "an edited mesh gets a new record";
    EXPECT_EQ(after[1]->mesh, after[0]->mesh);
    EXPECT_EQ(after[3]->additionalStreams, after[0]->mesh);
    EXPECT_EQ(after[2]->mesh, otherRecord) << "the other mesh keeps its record";
    EXPECT_EQ(after[3]->mesh, otherRecord);
    // The old record lives on in the first nodes only.
    EXPECT_EQ(before[0]->mesh->GetRefCount(), 3);
}

// A mesh's released device buffers leave no user drawing from a record that names them: the one
// that reads the mesh first uploads it again and clears its dirty flags, the others must not keep
// their old record for want of them.
TEST_F(RendererSceneTest, EveryRendererOfAMeshWhoseBuffersWereReleasedTakesANewRecord)
{
    Mesh& mesh = MakeMesh(1);
    MeshRenderer* renderers[2] = {&MakeRenderer("First"), &MakeRenderer("Second")};
    for (MeshRenderer* renderer : renderers)
        Show(*renderer, mesh);
    RenderNodeQueue queue(kMemTempAlloc);
    queue.GetNodeArray().resize(4);
    uint32_t next = 0;
    // Gives the record the renderer draws from, in a new node each time, or null when no node was
    // made. The four elements of the queue serve two renderers read twice.
    auto recordOf = [&](MeshRenderer& renderer) -> const MeshRenderingData* {
        RenderNodeRequest request;
        request.outputIndex = next;
        if (renderer.AddAsRenderNode(queue, request) != static_cast<int32_t>(next))
            return nullptr;
        return static_cast<const MeshRenderNodeData*>(queue.GetNode(next++).customData)->mesh;
    };
    // The entries of a braced list are evaluated from left to right, so the first renderer is the
    // one that makes the record and the second finds it.
    const MeshRenderingData* before[2] = {recordOf(*renderers[0]), recordOf(*renderers[1])};
    ASSERT_NE(before[0], nullptr);
    ASSERT_NE(before[1], nullptr);

    mesh.ReleaseDeviceBuffers();
    const MeshRenderingData* first = recordOf(*renderers[0]);
    // The order of these two reads is the point of the test. By the time the second renderer asks,
    // the first has uploaded the mesh and its dirty flags are clear, so the second has to learn by
    // other means that its old record is out of date, and must end up sharing the new one.
    const MeshRenderingData* second = recordOf(*renderers[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, before[0]) << "the first reader uploads again";
    EXPECT_NE(second, before[1]) << "a later reader does not keep the record of the freed buffers";
    EXPECT_EQ(second, first);
}

TEST_F(RendererSceneTest, TheClassCounterFollowsRegistrationAndRootedStaticBatchesFollowTheirRoot)
{
    // The counter belongs to the class and not to this test, so the checks are made relative to
    // the value it had before the renderer was created.
    const int32_t before = MeshRenderer::GetRegisteredCount();
    MeshRenderer& renderer = MakeRenderer("Batched");
    Show(renderer, MakeMesh(1));
    EXPECT_EQ(MeshRenderer::GetRegisteredCount(), before + 1);
    renderer.SetEnabled(false);
    EXPECT_EQ(MeshRenderer::GetRegisteredCount(), before);
    renderer.SetEnabled(true);
    EXPECT_EQ(MeshRenderer::GetRegisteredCount(), before + 1);

    static const char* const kRootComponents[] = {"Transform", nullptr};
    Transform& root = *MakeObject("Root", kRootComponents).QueryTransform();
    root.SetPosition(Vector3f(0, 50, 0));
    // The batch range and the root are both set before the bounds are worked out. The triangle's
    // center (0.5, 0.5) under the root at (0, 50, 0) must end at (0.5, 50.5), while the renderer's
    // own position (7, 0, 0) would give (7.5, 0.5).
    renderer.SetStaticBatchInfo(0, 1);
    renderer.SetStaticBatchRoot(PPtr<Transform>(&root));
    renderer.UpdateLocalBounds();
    // Its own move reaches the update job, which leaves the renderer to the main-thread finish.
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(7, 0, 0));
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    ASSERT_NE(manager, nullptr);
    manager->UpdateAll(GetRendererScene());
    const AABB world = renderer.GetDataBlock().worldAABB;
    EXPECT_FLOAT_EQ(world.m_Center.x, 0.5f) << "the root's matrix, not the renderer's own";
    EXPECT_FLOAT_EQ(world.m_Center.y, 50.5f);
}

// Enough renderers that the switch's look-ahead reaches past the blocks, switched off in a scattered
// order with a null entry and a renderer already off.
TEST_F(RendererSceneTest, SwitchingManyAtOnceLeavesTheSceneAsSwitchingEachInTurn)
{
    RendererScene& scene = GetRendererScene();
    // The scene may already hold nodes, so every position below is counted from this number.
    const size_t before = scene.GetNodeCount();
    Mesh& mesh = MakeMesh(1);
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 41; ++i)
    {
        MeshRenderer& renderer = MakeRenderer("Span");
        Show(renderer, mesh);
        renderers.push_back(&renderer);
    }
    // The renderers entered the scene when they were made, so they are all taken out first.
    // Switching them on together then shows the order in which one call adds them, behind the
    // nodes that were there before.
    Renderer::SetEnabledOfAll(Renderer::EnabledChange{renderers.data(), renderers.size(), false});
    ASSERT_EQ(scene.GetNodeCount(), before);
    Renderer::SetEnabledOfAll(Renderer::EnabledChange{renderers.data(), renderers.size(), true});
    ASSERT_EQ(scene.GetNodeCount(), before + renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(scene.GetNode(static_cast<int32_t>(before + i)).renderer, renderers[i]) << "entered in the list's order";

    // Each moved renderer's bounds follow its transform through the update jobs.
    for (size_t i = 0; i < renderers.size(); ++i)
        renderers[i]->GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f * i, 0, 0));
    GetRendererUpdateManagerPtr()->UpdateAll(scene);
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_FLOAT_EQ(renderers[i]->GetDataBlock().worldAABB.m_Center.x, 3.0f * i + 0.5f) << i;

    renderers[7]->SetEnabled(false);
    // The list has 24 entries: these two, the 14 multiples of 3 and the 8 indices 2, 7, 12 and so
    // on. Indices 12 and 27 are in both runs and 7 is here twice, so repeats are covered too. They
    // name 20 different renderers, which leaves 21 of the 41 in the scene.
    std::vector<Renderer*> off = {renderers[7], nullptr};
    for (size_t i = 0; i < renderers.size(); i += 3)
        off.push_back(renderers[i]);
    for (size_t i = 2; i < renderers.size(); i += 5)
        off.push_back(renderers[i]);
    // The nodes each switch in turn leaves: the last node takes the freed place.
    std::vector<BaseRenderer*> expected;
    // Read from the scene after renderer 7 has left, so the list starts with the change of places
    // that this switch caused.
    for (size_t i = before; i < scene.GetNodeCount(); ++i)
        expected.push_back(scene.GetNode(static_cast<int32_t>(i)).renderer);
    for (Renderer* renderer : off)
    {
        const auto found = std::find(expected.begin(), expected.end(), renderer);
        // Skips the null entry and any renderer that is already out, whether it was off beforehand
        // or appeared earlier in the list. Such an entry must change nothing in the scene either.
        if (renderer == nullptr || found == expected.end())
            continue;
        *found = expected.back();
        // Dropping the end finishes the removal. From A, B, C, D, removing B leaves A, D, C. When
        // the removed node is the last one, it is copied onto itself and then dropped.
        expected.pop_back();
    }
    Renderer::SetEnabledOfAll(Renderer::EnabledChange{off.data(), off.size(), false});
    ASSERT_EQ(scene.GetNodeCount(), before + expected.size());
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    ASSERT_NE(dispatch, nullptr);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        BaseRenderer* node = scene.GetNode(static_cast<int32_t>(before + i)).renderer;
        EXPECT_EQ(node, expected[i]) << i;
        // A node that was moved into a freed place must also have given its renderer the new
        // index, or that renderer's next lookup or removal would hit another node.
        EXPECT_EQ(node->GetSceneHandle(), static_cast<int32_t>(before + i));
    }
    for (Renderer* renderer : renderers)
    {
        const bool on = std::find(expected.begin(), expected.end(), renderer) != expected.end();
        EXPECT_EQ(renderer->IsInScene(), on);
        EXPECT_EQ(renderer->GetEnabled(), on);
        EXPECT_EQ(Renderer::GetRegisteredRendererCount(renderer->GetGameObject().GetInstanceID()), on ? 1 : 0);
        const TransformAccess access = renderer->GetGameObject().QueryTransform()->GetTransformAccess();
        EXPECT_TRUE(dispatch->IsSystemInterested(*access.hierarchy, access.index, Renderer::GetParentHierarchySystem()))
            << "on, or switched off and still following its transform";
    }
}

// Switched off, a renderer keeps following its transform: what reached it while off is in its scene
// entry once it is switched on, and it follows nothing once it goes.
TEST_F(RendererSceneTest, ASwitchedOffRendererFollowsItsTransformUntilItGoes)
{
    enum class WhileOff
    {
        Moved,
        MovedAndUpdated,
        MeshChanged,
        Deactivated,
        Destroyed,
    };
    struct Case
    {
        WhileOff change;
        bool following;
        bool currentOnEntry; // the entry has the new bounds before the next update
        float centerX;
        const char* what;
    };
    // The expected centers follow from the mesh. One triangle has its center at x = 0.5, so a move
    // to 4 gives 4.5. The mesh given while off has two triangles and spans 0 to 11, which gives
    // 5.5 with no move.
    const Case cases[] = {
        {WhileOff::Moved, true, false, 4.5f, "a move while off reaches the entry through the next update"},
        {WhileOff::MovedAndUpdated, true, true, 4.5f, "an update while off moved its bounds"},
        {WhileOff::MeshChanged, true, false, 5.5f, "a mesh given while off has its bounds in the entry"},
        {WhileOff::Deactivated, false, false, 0.0f, "an inactive object's renderer follows nothing"},
        {WhileOff::Destroyed, false, false, 0.0f, "a destroyed renderer follows nothing"},
    };
    RendererScene& scene = GetRendererScene();
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    TransformHierarchyChangeDispatch* hierarchyDispatch = GetTransformHierarchyChangeDispatch();
    TransformChangeDispatch* changeDispatch = GetTransformChangeDispatch();
    ASSERT_TRUE(manager != nullptr && hierarchyDispatch != nullptr && changeDispatch != nullptr);
    const int32_t updateSystem = manager->GetSystemIndex(RendererType::MeshRenderer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshRenderer& renderer = MakeRenderer("Kept");
        GameObject& go = renderer.GetGameObject();
        Transform& transform = *go.QueryTransform();
        Show(renderer, MakeMesh(1));
        // The update before the switch leaves nothing pending, so whatever is found later comes
        // from the change made while the renderer was off.
        manager->UpdateAll(scene);
        // Counted anew for each case, after the renderer entered, because renderers from earlier
        // cases are still in the scene.
        const size_t nodes = scene.GetNodeCount();
        renderer.SetEnabled(false);
        EXPECT_EQ(scene.GetNodeCount(), nodes - 1) << "off, it has no node";
        if (c.change == WhileOff::Moved || c.change == WhileOff::MovedAndUpdated)
            transform.SetPosition(Vector3f(4, 0, 0));
        if (c.change == WhileOff::MovedAndUpdated)
            manager->UpdateAll(scene);
        if (c.change == WhileOff::MeshChanged)
            Show(renderer, MakeMesh(2));
        if (c.change == WhileOff::Deactivated)
            go.Deactivate(DeactivateOperation::Normal);
        if (c.change == WhileOff::Destroyed)
            DestroySingleObject(&renderer);
        // The access comes from the transform and not from the renderer, which no longer exists in
        // the destroyed case. From there until the loop moves on, only the object and its
        // transform may be used.
        const TransformAccess access = transform.GetTransformAccess();
        EXPECT_EQ(changeDispatch->IsSystemInterested(*access.hierarchy, access.index, updateSystem), c.following);
        EXPECT_EQ(hierarchyDispatch->IsSystemInterested(*access.hierarchy, access.index,
                                                        Renderer::GetParentHierarchySystem()),
                  c.following);
        EXPECT_EQ(Renderer::GetRegisteredRendererCount(go.GetInstanceID()), 0);
        // The remaining steps switch the renderer on and read it, which needs one that is alive on
        // an active object.
        if (!c.following)
            continue;
        renderer.SetEnabled(true);
        ASSERT_TRUE(renderer.IsInScene());
        EXPECT_EQ(scene.GetNodeCount(), nodes);
        // Only the case that was updated while off promises correct bounds at once. For the other
        // cases nothing is claimed until the update below has run.
        if (c.currentOnEntry)
        {
            EXPECT_FLOAT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Center.x, c.centerX);
        }
        EXPECT_FALSE(manager->IsUpToDate(renderer)) << "switched on, it waits for its update";
        manager->UpdateAll(scene);
        EXPECT_FLOAT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Center.x, c.centerX);
        const RendererDataBlock& block = renderer.GetDataBlock();
        EXPECT_EQ(std::memcmp(&block.localToWorld, &block.secondMatrix, sizeof(Matrix4x4f)), 0)
            << "its first update after entering gives no motion";
        EXPECT_EQ(Renderer::GetRegisteredRendererCount(go.GetInstanceID()), 1);
    }
}

// The update job finds the renderer of each changed transform from the transform alone while the
// renderer is alone on its object, and through the object's component list otherwise.
TEST_F(RendererSceneTest, TheUpdateReachesTheRendererOfEachChangedTransform)
{
    enum class Shape
    {
        Alone,
        WithASecondRenderer,
        TransformReplaced,
    };
    struct Case
    {
        Shape shape;
        const char* what;
    };
    const Case cases[] = {
        {Shape::Alone, "a renderer alone on its object"},
        {Shape::WithASecondRenderer, "the object's first renderer, a second one listed after it"},
        {Shape::TransformReplaced, "a renderer following the transform that replaced its first one"},
    };
    RendererScene& scene = GetRendererScene();
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    ASSERT_NE(manager, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshRenderer& renderer = MakeRenderer("Found");
        GameObject& go = renderer.GetGameObject();
        Show(renderer, MakeMesh(1));
        if (c.shape == Shape::WithASecondRenderer)
        {
            // The second renderer is added after the first, so the object's component list has two
            // candidates and the update must pick the one this case looks at.
            MeshRenderer* second = Object::Produce<MeshRenderer>();
            second->Reset();
            go.AddComponentInternal(second);
        }
        if (c.shape == Shape::TransformReplaced)
        {
            go.ReplaceTransform(Object::Produce<Transform>());
            // Switching off and on registers the renderer with the transform that has just
            // replaced the first one, so the move below is reported for a transform it follows.
            renderer.SetEnabled(false);
            renderer.SetEnabled(true);
        }
        // This first update uses up the pending work of the new registration. Without it the
        // second update would refresh the renderer anyway, and the test would pass even if the
        // moved transform did not lead to its renderer.
        manager->UpdateAll(scene);
        go.QueryTransform()->SetPosition(Vector3f(-6, 0, 0));
        manager->UpdateAll(scene);
        ASSERT_TRUE(manager->IsUpToDate(renderer));
        EXPECT_FLOAT_EQ(renderer.GetDataBlock().worldAABB.m_Center.x, -5.5f);
        // The update writes the bounds in two places, the renderer's own data block and its scene
        // entry. Both must show the triangle's center moved from 0.5 to -5.5.
        EXPECT_FLOAT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Center.x, -5.5f);
    }
}
