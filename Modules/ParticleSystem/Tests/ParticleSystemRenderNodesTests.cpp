// Particle render nodes on a recording device: the preparation (a material not ready defers the
// renderer from the job to the main thread), the draws of a batch (ranges, trails, render mode None,
// the sprite sheet's texture, instanced meshes), the mask interactions' stencil states, and the mesh
// index-size error.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleInstancingTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ParticleSystemRenderNodesTestsDetail
{
// The recording device with the stencil states, the stencil references and the textures of the
// property sheets applied.
class DrawRecordingDevice : public RecordingGfxDevice
{
public:
    // Each override notes its arguments and then forwards to the base device, whose own recording,
    // such as bufferDraws, the tests read as well.
    DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override
    {
        stencilDescs.push_back(desc);
        return RecordingGfxDevice::CreateStencilState(desc);
    }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        stencilRefs.push_back(stencilRef);
        RecordingGfxDevice::SetStencilState(state, stencilRef);
    }
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override
    {
        static const int32_t mainTex = FastPropertyName::ToID("_MainTex");
        static const int32_t baseInstance = FastPropertyName::ToID("quarn_BaseInstanceID");
        static const int32_t instanceData = FastPropertyName::ToID("quarn_ParticleInstanceData");
        static const int32_t useMeshColors = FastPropertyName::ToID("quarn_ParticleUseMeshColors");
        // Only a sheet that has the texture adds an entry, so an empty list means that no sprite
        // sheet texture was bound.
        if (const ShaderTextureProperty* texture = sheet.GetTextureProperty(mainTex))
            mainTextures.push_back(texture->textureID);
        const int32_t base = sheet.FindPropertyIndex(baseInstance, ShaderPropertyKind::Float);
        // A negative index means that the property is absent. Sheets without a base instance are
        // passed over, so entry n of instancedSheets belongs to the n-th instanced draw.
        if (base >= 0)
        {
            InstancedSheet applied;
            applied.baseInstanceID = sheet.GetFloat(base);
            ShaderPropertyFound found;
            sheet.FindRandomWrite(instanceData, applied.instanceBuffer, found);
            const int32_t colors = sheet.FindPropertyIndex(useMeshColors, ShaderPropertyKind::Float);
            // A missing property is recorded as -1, which keeps it apart from a real 0 meaning
            // that the mesh has no colours.
            applied.useMeshColors = colors >= 0 ? sheet.GetFloat(colors) : -1.0f;
            instancedSheets.push_back(applied);
        }
        RecordingGfxDevice::ApplyPropertySheet(sheet);
    }

    // A sheet of the instanced mesh path, as it was applied before a draw.
    struct InstancedSheet
    {
        float baseInstanceID = 0.0f;
        int32_t instanceBuffer = 0;
        float useMeshColors = 0.0f;
    };
    std::vector<StencilStateDesc> stencilDescs;
    std::vector<int32_t> stencilRefs;
    std::vector<uint32_t> mainTextures;
    std::vector<InstancedSheet> instancedSheets;
};

// One visible list holding the renderers in the order given.
struct OneListCull
{
    // The cull results keep raw pointers into the vectors of this struct, so it has to outlive
    // their use and must not be copied or moved in between.
    explicit OneListCull(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        for (ParticleSystemRenderer* renderer : renderers)
        {
            SceneNode node;
            node.renderer = renderer;
            // The size is read before the push, so the first renderer gets index 0, the second 1,
            // and the visible order is the order of the argument.
            visible.push_back(static_cast<int32_t>(nodes.size()));
            nodes.push_back(node);
            bounds.push_back(AABB());
        }
        results.AllocateLists(1);
        // Taken after the loop, because a push_back may move the elements and leave these pointers
        // dangling.
        results.cullLists[0] = RendererCullList{bounds.data(), nodes.data(), nodes.size()};
        results.AllocateVisibleList(0, visible.size());
        std::memcpy(results.output.visible[0].indices, visible.data(), sizeof(int32_t) * visible.size());
        // The indices are copied into the allocated list by hand, so its size has to be set by
        // hand too.
        results.output.visible[0].size = static_cast<int32_t>(visible.size());
        lodRecord = LODDataRecord{lodMasks.data(), lodFades.data(), 0};
        results.lodData.push_back(lodRecord);
        // Points into the vector filled one line above. Another push_back after this could move
        // the record away from the pointer.
        results.parameters.lodData = results.lodData.data();
        results.parameters.lodDataCount = results.lodData.size();
    }

    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> visible;
    std::vector<uint8_t> lodMasks;
    std::vector<float> lodFades;
    LODDataRecord lodRecord{};
    CullResults results;
};
} // namespace ParticleSystemRenderNodesTestsDetail

using namespace ParticleSystemRenderNodesTestsDetail;

// Runs the path of a view in steps. A test emits particles, Schedule makes the geometry, Prepare
// turns the renderers into queue nodes and Draw calls a node's callback. The recording device then
// shows what reached the graphics layer. A change to the emitted particles or to the vertex layout
// needs Schedule again, while a change to the render data alone needs only Prepare.
class ParticleRenderNodesTest : public ParticleSystemObjectTest
{
protected:
    void SetUp() override
    {
        ParticleSystemObjectTest::SetUp();
        // The global device is remembered before it is replaced, so that TearDown can put it back
        // for other tests.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_Renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(m_Renderer, nullptr);
        // Empty material slots draw with the default snapshot, which the main thread makes once.
        GetDefaultSharedMaterialData();
    }
    void TearDown() override
    {
        // The order matters: game objects go first, then the materials, meshes and shaders their
        // renderers use, and the device last, so that it is still the current one while they are
        // destroyed.
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        ParticleSystemObjectTest::TearDown();
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        SetGfxDevice(m_Previous);
    }

    // Another game object with a particle system and its renderer.
    ParticleSystem& AddSystem()
    {
        // The list ends with a null pointer. The renderer is not named in it, yet RendererOf finds
        // one, since it comes with the particle system.
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        m_Objects.push_back(&CreateActiveGameObjectWithComponents("Other effect", components));
        ParticleSystem* system = m_Objects.back()->QueryComponent<ParticleSystem>();
        // The shape is switched off and the system stopped and cleared, so the particle count is
        // exactly what a test emits.
        system->GetModules().shapeModule.SetEnabled(false);
        system->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        return *system;
    }
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    }
    Material& MakeMaterial()
    {
        Material* material = Material::CreateMaterial("Particles");
        m_Assets.push_back(material);
        // Makes the shared snapshot at once and gives the acquired reference back. The material
        // then counts as ready for a job until its state changes.
        material->AcquireSharedMaterialData()->Release();
        return *material;
    }
    // A state change leaves the snapshot stale until the main thread makes it again.
    static void Touch(Material& material) { material.SetEnableInstancingVariants(!material.GetEnableInstancingVariants()); }

    // The view's geometry for the renderers, each of whose systems emits its count first.
    void Schedule(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        // An array of derived pointers cannot be passed as an array of base pointers, so the
        // pointers are converted one by one into a new vector.
        std::vector<BaseRenderer*> visible(renderers.begin(), renderers.end());
        ParticleSystemGeometryJob::ScheduleGeometryJobs(visible.data(), visible.size(), ParticleTestView());
    }
    // The queue the render-node preparation makes of the renderers, in visible order.
    void Prepare(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        // The cull data lives only for this call; the drawing afterwards works from the queue.
        // Preparing again replaces the nodes of the call before, so the node counts in the tests
        // refer to the last call.
        OneListCull cull(renderers);
        PrepareRenderNodeQueue(cull.results, kPrepareComputeProbes, m_Queue);
    }
    // Draws a single node for one material slot. Slot 0 is for the particles, and the trails use a
    // slot of their own.
    void Draw(uint32_t nodeIndex, int32_t slot)
    {
        const RenderNode& node = m_Queue.GetNode(nodeIndex);
        node.drawCallback(m_Queue, nodeIndex, 0, slot);
    }

    DrawRecordingDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    RenderNodeQueue m_Queue{kMemRenderer};
};

TEST_F(ParticleRenderNodesTest, AJobDefersARendererWhoseMaterialIsNotReadyAndTheMainThreadPreparesIt)
{
    const RendererTypeCallbacks& callbacks = GetRendererTypeCallbacks(RendererType::ParticleSystemRenderer);
    // Confirms which functions the queue preparation reaches, so the order of nodes checked below
    // can be put down to these two.
    ASSERT_EQ(callbacks.jobPrepare, &ParticleSystemRenderer::PrepareRenderNodesWithMaterialTest);
    ASSERT_EQ(callbacks.mainThreadPrepare, &ParticleSystemRenderer::PrepareRenderNodes);

    ParticleSystem& other = AddSystem();
    ParticleSystemRenderer& stale = RendererOf(other);
    Material& ready = MakeMaterial();
    Material& notReady = MakeMaterial();
    m_Renderer->SetMaterial(PPtr<Material>(&ready), 0);
    stale.SetMaterial(PPtr<Material>(&notReady), 0);
    m_System->EmitParticlesExternal(3);
    other.EmitParticlesExternal(4);
    // The geometry is scheduled while both snapshots are current. Only then does one go stale, so
    // the deferral below is caused by the material and not by missing geometry.
    Schedule({&stale, m_Renderer});
    Touch(notReady);
    ASSERT_EQ(notReady.GetSharedMaterialDataIfCurrent(), nullptr);

    // Visible order: the stale one first. The job writes the ready one; the deferred one follows,
    // prepared on the main thread, which makes its material's snapshot.
    Prepare({&stale, m_Renderer});
    ASSERT_EQ(m_Queue.GetNodeCount(), 2u);
    // The stale renderer was first in visible order but ends up second, which shows that the job
    // skipped it and the main thread appended it.
    EXPECT_EQ(m_Queue.GetNode(0).renderer, m_Renderer);
    EXPECT_EQ(m_Queue.GetNode(1).renderer, &stale);
    EXPECT_NE(notReady.GetSharedMaterialDataIfCurrent(), nullptr);
    ASSERT_GE(m_Queue.GetNode(1).materialCount, 1);
    // The node must hold the new snapshot, not the one that was current before the material was
    // touched.
    EXPECT_EQ(m_Queue.GetNode(1).materials[0].sharedMaterialData, notReady.GetSharedMaterialDataIfCurrent());

    // Asked directly: on a job the stale material defers, on the main thread the node is written.
    Touch(notReady);
    // Prepare has renewed the snapshot, so the material needs a second change to be stale again.
    RenderNode node{};
    RenderNodeDataCursor& cursor = m_Queue.GetDataCursor();
    // The last argument tells a job (true) from the main thread (false). A job may not make the
    // snapshot, so it can only hand the renderer back.
    EXPECT_EQ(stale.PrepareRenderNode(node, cursor, 0, false, true), RenderNodePrepareResult::Deferred);
    EXPECT_EQ(node.materials, nullptr) << "a deferred entry holds no snapshot";

    // Without particles there is no node on either path.
    m_System->Clear();
    Schedule({m_Renderer});
    // The renderer's material is ready here, and the job still answers None and not Deferred: an
    // empty system is not passed on to the main thread.
    EXPECT_EQ(m_Renderer->PrepareRenderNode(node, cursor, 0, false, true), RenderNodePrepareResult::None);
    EXPECT_EQ(m_Renderer->PrepareRenderNode(node, cursor, 0, false, false), RenderNodePrepareResult::None);
}

TEST_F(ParticleRenderNodesTest, ABatchOfEqualNodesDrawsOnceAndTheSpriteSheetTextureIsBound)
{
    ParticleSystem& other = AddSystem();
    m_System->EmitParticlesExternal(5);
    other.EmitParticlesExternal(9);
    Schedule({m_Renderer, &RendererOf(other)});
    Prepare({m_Renderer, &RendererOf(other)});
    ASSERT_EQ(m_Queue.GetNodeCount(), 2u);
    const RenderNode& first = m_Queue.GetNode(0);
    // The callback and the mesh word are compared because two nodes can share a batch only if both
    // agree.
    ASSERT_EQ(first.batchedDrawCallback, m_Queue.GetNode(1).batchedDrawCallback);
    EXPECT_EQ(first.meshWord, m_Queue.GetNode(1).meshWord) << "equal layouts, no texture: one batching key";
    EXPECT_NE(first.drawFlags & RenderNodeBatchFlags::kBatchable, 0u);

    // The first value of an entry is the node's index in the queue, so this run covers nodes 0 and
    // 1.
    const RenderNodeRunEntry entries[2] = {{0, 0, {}}, {1, 0, {}}};
    first.batchedDrawCallback(m_Queue, entries, 2, 0, RenderNodeRunContext());
    ASSERT_EQ(m_Device.bufferDraws.size(), 1u);
    const RecordingGfxDevice::BufferDraw& draw = m_Device.bufferDraws[0];
    ASSERT_EQ(draw.ranges.size(), 2u);
    const uint32_t stride = m_Renderer->GetVertexStride();
    EXPECT_EQ(draw.strides[0], stride);
    // A billboard is a quad of 4 vertices and 6 indices: 5 particles give 20 and 30, and 9
    // particles give 54 indices.
    EXPECT_EQ(draw.ranges[0].indexCount, 6u * 5u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 4u * 5u);
    EXPECT_EQ(draw.ranges[1].indexCount, 6u * 9u);
    // The first system fills 20 vertices of a slice with room for 32, so the second one starts 32
    // vertices further on, not 20.
    EXPECT_EQ(draw.ranges[1].baseVertex, draw.ranges[0].baseVertex + 8u * 4u) << "the first slice holds 8 quads";
    EXPECT_TRUE(m_Device.mainTextures.empty()) << "no sprite sheet, no texture sheet";

    // Another layout (another stride) in the same batch: its own call from the same buffers.
    m_Device.bufferDraws.clear();
    ParticleSystemRenderer& narrow = RendererOf(other);
    // The end marker is one of the array's four values, and the count passed below includes it.
    const uint8_t streams[] = {0, 3, 4, kParticleStreamEnd}; // no normals
    narrow.SetUseCustomVertexStreams(true);
    narrow.SetVertexStreams(streams, 4);
    // The stride has changed, so the vertices have to be written again before a node can describe
    // them.
    Schedule({m_Renderer, &narrow});
    Prepare({m_Renderer, &narrow});
    ASSERT_EQ(m_Queue.GetNodeCount(), 2u);
    EXPECT_NE(m_Queue.GetNode(0).meshWord, m_Queue.GetNode(1).meshWord) << "other layouts, other keys";
    // The run is handed over as one batch although the keys differ. The callback has to notice the
    // change of stride itself and split the run into two calls, which still share a vertex buffer.
    m_Queue.GetNode(0).batchedDrawCallback(m_Queue, entries, 2, 0, RenderNodeRunContext());
    ASSERT_EQ(m_Device.bufferDraws.size(), 2u);
    EXPECT_EQ(m_Device.bufferDraws[0].strides[0], stride);
    EXPECT_EQ(m_Device.bufferDraws[1].strides[0], narrow.GetVertexStride());
    EXPECT_NE(narrow.GetVertexStride(), stride);
    EXPECT_EQ(m_Device.bufferDraws[0].vertexBuffers[0], m_Device.bufferDraws[1].vertexBuffers[0]);

    // A sprite sheet's texture goes to "_MainTex" before the draw.
    m_Device.bufferDraws.clear();
    // The texture is written straight into the render data, and only Prepare follows. The node
    // picks up this value without the geometry being made again.
    m_Renderer->GetRenderData().texture = 77;
    Prepare({m_Renderer});
    Draw(0, 0);
    ASSERT_EQ(m_Device.mainTextures.size(), 1u);
    EXPECT_EQ(m_Device.mainTextures[0], 77u);
    EXPECT_EQ(m_Device.bufferDraws.size(), 1u);
}

TEST_F(ParticleRenderNodesTest, RenderModeNoneDrawsOnlyTrailsAndSlotOneDrawsNoParticles)
{
    m_System->EmitParticlesExternal(6);
    Schedule({m_Renderer});
    // The slice is made in billboard mode; the node takes the mode it is prepared in.
    m_Renderer->SetRenderMode(ParticleRenderMode::None);
    Prepare({m_Renderer});
    ASSERT_EQ(m_Queue.GetNodeCount(), 1u);
    // Both slots are tried, because with mode None slot 0 has no particles to draw and slot 1 has
    // no trail vertices yet.
    Draw(0, 0);
    Draw(0, 1);
    EXPECT_TRUE(m_Device.bufferDraws.empty()) << "no particles, and no trails yet";

    // With trail vertices (what the trail job will write) slot 1 draws one strip of them.
    ParticleRenderData& data = m_Renderer->GetRenderData();
    // The trail fields are filled by hand, and the particles' vertex buffer stands in as the trail
    // buffer. Only the arguments of the draw are checked, never the contents of the buffer.
    data.trailVertexCount = 10;
    data.trailByteOffset = 50;
    // Without normals a trail vertex takes 24 bytes, the stride expected below. With normals both
    // the stride and the first vertex would differ.
    data.trailHasNormals = false;
    data.trailBuffer = data.vertexBuffer;
    Prepare({m_Renderer});
    Draw(0, 0);
    EXPECT_TRUE(m_Device.bufferDraws.empty());
    Draw(0, 1);
    ASSERT_EQ(m_Device.bufferDraws.size(), 1u);
    const RecordingGfxDevice::BufferDraw& draw = m_Device.bufferDraws[0];
    // A strip is drawn straight from its vertices in order, so no index buffer is bound.
    EXPECT_EQ(draw.indexBuffer, nullptr);
    EXPECT_EQ(draw.topology, GfxPrimitiveType::TriangleStrip);
    EXPECT_EQ(draw.strides[0], 24u);
    ASSERT_EQ(draw.ranges.size(), 1u);
    // A draw can start only at a whole vertex. Byte 50 lies inside vertex 2, which covers bytes 48
    // to 71, so the first usable vertex is 3, at byte 72.
    EXPECT_EQ(draw.ranges[0].firstVertex, 3u) << "ceil(50 / 24)";
    EXPECT_EQ(draw.ranges[0].vertexCount, 10u);

    // Billboards again: slot 0 draws the particles, slot 1 the trails only.
    m_Device.bufferDraws.clear();
    m_Renderer->SetRenderMode(ParticleRenderMode::Billboard);
    Prepare({m_Renderer});
    // The trail data is still set, so the single draw of triangles shows that slot 0 leaves the
    // trails alone: 6 particles with 6 indices each make 36.
    Draw(0, 0);
    ASSERT_EQ(m_Device.bufferDraws.size(), 1u);
    EXPECT_EQ(m_Device.bufferDraws[0].topology, GfxPrimitiveType::Triangles);
    EXPECT_EQ(m_Device.bufferDraws[0].ranges[0].indexCount, 36u);
}

TEST_F(ParticleRenderNodesTest, TheTrailMaterialIsTheNodesSecondMaterialAndItsSlotDrawsTheTrails)
{
    Material& particles = MakeMaterial();
    Material& trail = MakeMaterial();
    // Starts from one material slot, so the count of 2 checked below shows that setting the trail
    // material added the second.
    m_Renderer->SetMaterialCount(1);
    m_Renderer->SetParticleMaterial(PPtr<Material>(&particles));
    m_Renderer->SetTrailMaterial(PPtr<Material>(&trail));
    m_System->EmitParticlesExternal(2);
    Schedule({m_Renderer});
    ParticleRenderData& data = m_Renderer->GetRenderData();
    data.trailVertexCount = 4;
    data.trailByteOffset = 0;
    data.trailHasNormals = false;
    data.trailBuffer = data.vertexBuffer;
    Prepare({m_Renderer});
    ASSERT_EQ(m_Queue.GetNodeCount(), 1u);
    const RenderNode& node = m_Queue.GetNode(0);
    ASSERT_EQ(node.materialCount, 2);
    EXPECT_EQ(node.materials[0].sharedMaterialData, particles.GetSharedMaterialDataIfCurrent());
    EXPECT_EQ(node.materials[ParticleSystemRenderer::kTrailMaterialSlot].sharedMaterialData,
              trail.GetSharedMaterialDataIfCurrent());
    // The comparison above would also hold if both sides were null, so this makes sure that there
    // is a snapshot at all.
    EXPECT_NE(node.materials[1].sharedMaterialData, nullptr);
    // Uses the constant both to look up the material and to draw, since the slot passed to the
    // callback is also the index into the node's materials.
    Draw(0, ParticleSystemRenderer::kTrailMaterialSlot);
    ASSERT_EQ(m_Device.bufferDraws.size(), 1u);
    EXPECT_EQ(m_Device.bufferDraws[0].topology, GfxPrimitiveType::TriangleStrip) << "the trail slot draws the trails";
    EXPECT_EQ(m_Device.bufferDraws[0].ranges[0].vertexCount, 4u);
}

TEST_F(ParticleRenderNodesTest, MaskInteractionsSetTheirStencilStatesWithReferenceOne)
{
    struct Case
    {
        ParticleMaskInteraction mask;
        bool setsState;
        CompareFunction comparison;
    };
    // The stencil test compares the reference with the stored value. With reference 1, LessEqual
    // passes where the mask has written 1 or more, and Greater passes only where the value is
    // still 0. The comparison in the None row is never read, because the loop moves on before it.
    const Case cases[] = {
        {ParticleMaskInteraction::None, false, CompareFunction::Always},
        {ParticleMaskInteraction::VisibleInsideMask, true, CompareFunction::LessEqual},
        {ParticleMaskInteraction::VisibleOutsideMask, true, CompareFunction::Greater},
    };
    m_System->EmitParticlesExternal(4);
    std::vector<RenderNodeBatchedDrawCallback> callbacks;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mask));
        // Cleared before the interaction is set, so a state created anywhere between here and the
        // draw is counted for this case alone.
        m_Device.stencilDescs.clear();
        m_Device.stencilRefs.clear();
        m_Device.bufferDraws.clear();
        m_Renderer->SetMaskInteraction(c.mask);
        Schedule({m_Renderer});
        Prepare({m_Renderer});
        ASSERT_EQ(m_Queue.GetNodeCount(), 1u);
        // Kept for the comparison after the loop, because the next Prepare replaces the nodes of
        // the queue.
        callbacks.push_back(m_Queue.GetNode(0).batchedDrawCallback);
        Draw(0, 0);
        EXPECT_EQ(m_Device.bufferDraws.size(), 1u) << "drawn in every mode";
        if (!c.setsState)
        {
            EXPECT_TRUE(m_Device.stencilRefs.empty()) << "None leaves the stencil state alone";
            continue;
        }
        ASSERT_EQ(m_Device.stencilRefs.size(), 1u);
        EXPECT_EQ(m_Device.stencilRefs[0], 1);
        ASSERT_EQ(m_Device.stencilDescs.size(), 1u);
        const StencilStateDesc& desc = m_Device.stencilDescs[0];
        EXPECT_TRUE(desc.stencilEnable);
        EXPECT_EQ(desc.readMask, 255);
        // A write mask of 0 together with the keep operations means that the particles read the
        // mask without changing it for later draws.
        EXPECT_EQ(desc.writeMask, 0);
        EXPECT_EQ(desc.front.func, c.comparison);
        EXPECT_EQ(desc.back.func, c.comparison);
        // Front and back have to agree, otherwise a particle turned away from the camera would be
        // masked differently.
        EXPECT_EQ(desc.front, desc.back);
        EXPECT_EQ(desc.front.passOp, 0) << "keep";
        EXPECT_EQ(desc.front.failOp, 0);
        EXPECT_EQ(desc.front.depthFailOp, 0);
    }
    // Different masks never share a batch: each has its own callback.
    EXPECT_NE(callbacks[0], callbacks[1]);
    EXPECT_NE(callbacks[1], callbacks[2]);
    EXPECT_NE(callbacks[0], callbacks[2]);
}

TEST_F(ParticleRenderNodesTest, MeshesNeeding32BitIndicesOnADeviceWithoutThemLogOneErrorPerViewAndRenderer)
{
    using ParticleModuleTestSupport::LogCapture;
    Mesh* mesh = Mesh::CreateMesh("Wide");
    m_Assets.push_back(mesh);
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    // The format is set before the indices, so even three small indices are stored with 32 bits.
    // The size of the mesh plays no part in this test.
    mesh->SetIndexFormat(IndexFormat::UInt32);
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, MeshTopology::Triangles));
    // With instancing off the mesh is copied into the view's buffers, which is the path this test
    // is about.
    m_Renderer->SetEnableGPUInstancing(false);
    m_Renderer->SetRenderMode(ParticleRenderMode::Mesh);
    m_Renderer->SetMeshReference(0, PPtr<Mesh>(mesh));
    // Called after the mesh reference is set and before scheduling, as in each of the mesh tests
    // here.
    m_Renderer->UpdateCachedMeshes();
    ParticleSystem& other = AddSystem();
    other.EmitParticlesExternal(3);
    m_System->EmitParticlesExternal(3);

    struct Case
    {
        bool device32;
        size_t errors;
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global, so the flag is saved here and written back at the end.
    // Otherwise later tests would run with the last case's value.
    const bool saved = caps.m_Has32BitIndexBuffer;
    for (const Case c : {Case{false, 1}, Case{true, 0}})
    {
        SCOPED_TRACE(c.device32);
        caps.m_Has32BitIndexBuffer = c.device32;
        LogCapture log;
        // A leftover count of 5 is planted, so the 0 expected below must have been written by this
        // view's scheduling.
        m_Renderer->GetRenderData().meshIndexCount = 5;
        Schedule({m_Renderer, &RendererOf(other)});
        size_t errors = 0;
        for (const std::string& message : LogCapture::Messages())
            errors += message.find("Trying to render a mesh with 32 bit indices") != std::string::npos ? 1 : 0;
        // Two renderers are scheduled but only one has the wide mesh, so one error is expected,
        // and none where the device supports the format.
        EXPECT_EQ(errors, c.errors);
        if (!c.device32)
        {
            EXPECT_EQ(m_Renderer->GetRenderData().meshIndexCount, 0) << "nothing drawn in this view";
        }
        // A renderer that cannot be drawn must not take the others in the view with it, so the
        // second one still has to receive a geometry job.
        EXPECT_NE(RendererOf(other).GetRenderData().jobSlot, kNoGeometryJob) << "the other renderer is drawn";
    }
    caps.m_Has32BitIndexBuffer = saved;
}

TEST_F(ParticleRenderNodesTest, InstancedMeshesDrawEachMeshsInstancesFromTheirRecordsInTheInstanceBuffer)
{
    using namespace ParticleInstancingTestSupport;
    // Held until the test ends, because scheduling, preparing and drawing in every case have to
    // see the same capabilities.
    ScopedInstancingCaps caps;
    Shader* shader = MakeProceduralInstancingShader();
    m_Assets.push_back(shader);
    // A precondition: if the shader had no instancing to offer, the renderer would fall back to
    // copies and the checks below would fail for an unrelated reason.
    ASSERT_TRUE(OffersProceduralInstancing(*shader));
    Material* material = Material::CreateMaterial("Instanced particles", shader);
    m_Assets.push_back(material);
    // Meshes of 1, 2, 3 and 4 triangles, so that a draw tells which mesh it drew.
    std::vector<Mesh*> meshes;
    for (uint32_t triangles = 1; triangles <= 4; ++triangles)
    {
        Mesh* mesh = Mesh::CreateMesh("Piece");
        m_Assets.push_back(mesh);
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        for (uint32_t t = 0; t < triangles; ++t)
            for (uint32_t corner = 0; corner < 3; ++corner)
            {
                // Corner 1 moves one unit in x and corner 2 one unit in y. Triangle 1 therefore
                // gets (1, 0), (2, 0) and (1, 1), with the indices 3, 4 and 5.
                positions.emplace_back(static_cast<float>(t + (corner == 1 ? 1 : 0)), corner == 2 ? 1.0f : 0.0f, 0.0f);
                indices.push_back(t * 3 + corner);
            }
        mesh->SetVertices(positions.data(), positions.size());
        ASSERT_TRUE(mesh->SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles));
        meshes.push_back(mesh);
    }

    struct Case
    {
        const char* name;
        int meshes;
        int particles;
    };
    // One mesh takes every particle; with several, each particle's seed picks its mesh, and a mesh no
    // particle picked draws nothing while the next mesh's records still start after its share.
    const Case cases[] = {{"one mesh", 1, 7}, {"two meshes", 2, 40}, {"four meshes", 4, 9}, {"one particle", 3, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a system of its own, so no particles, mesh references or instance buffer
        // carry over from the case before.
        ParticleSystem& system = AddSystem();
        ParticleSystemRenderer& renderer = RendererOf(system);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        renderer.SetRenderMode(ParticleRenderMode::Mesh);
        for (int k = 0; k < c.meshes; ++k)
            renderer.SetMeshReference(k, PPtr<Mesh>(meshes[k]));
        // The mesh references have to be in the cache before the renderer is asked whether it can
        // use instancing.
        renderer.UpdateCachedMeshes();
        ASSERT_TRUE(renderer.UsesMeshInstancing());
        system.EmitParticlesExternal(c.particles);
        std::vector<int32_t> expected(c.meshes, 0);
        const ParticleSystemParticles& particles = system.GetParticles();
        // Counts the instances each mesh should get with the same selection function, applied to
        // the particles as they are before scheduling. With a single mesh there is nothing to
        // select, so every particle counts for mesh 0.
        for (size_t i = 0; i < particles.Count(); ++i)
            ++expected[c.meshes == 1 ? 0 : SelectMeshIndex(static_cast<uint32_t>(c.meshes), particles, i)];

        m_Device.bufferDraws.clear();
        m_Device.instancedSheets.clear();
        m_Queue.Clear();
        Schedule({&renderer});
        const ParticleRenderData& data = renderer.GetRenderData();
        ASSERT_TRUE(data.instanced);
        // Instanced meshes need a job that writes instance records instead of one that writes
        // vertices, so this slot is set and the other stays empty.
        ASSERT_NE(data.instanceJobSlot, kNoGeometryJob);
        EXPECT_EQ(data.jobSlot, kNoGeometryJob) << "no vertices are written for instanced meshes";
        Prepare({&renderer});
        ASSERT_EQ(m_Queue.GetNodeCount(), 1u);
        Draw(0, 0);

        ASSERT_NE(renderer.GetInstanceBuffer(), nullptr);
        size_t draw = 0;
        // The number of instances that belong to the meshes before the current one, which is also
        // the index of its first record in the shared instance buffer.
        int32_t before = 0;
        for (int k = 0; k < c.meshes; ++k)
        {
            SCOPED_TRACE(k);
            // A mesh without particles advances neither counter, since it has no draw and takes up
            // no records.
            if (expected[k] == 0)
                continue;
            ASSERT_LT(draw, m_Device.bufferDraws.size());
            const RecordingGfxDevice::BufferDraw& drawn = m_Device.bufferDraws[draw];
            ASSERT_EQ(drawn.ranges.size(), 1u);
            EXPECT_EQ(drawn.ranges[0].instanceCount, static_cast<uint32_t>(expected[k]));
            // Mesh k was built with k + 1 triangles, so the index count identifies it: 3 for the
            // first mesh, 12 for the fourth.
            EXPECT_EQ(drawn.ranges[0].indexCount, static_cast<uint32_t>(3 * (k + 1))) << "mesh k's sub-mesh 0";
            EXPECT_EQ(drawn.indexBuffer, meshes[k]->GetBuffers().GetIndexBuffer());
            ASSERT_FALSE(drawn.vertexBuffers.empty());
            EXPECT_EQ(drawn.vertexBuffers[0], meshes[k]->GetBuffers().GetVertexBuffer(0));
            ASSERT_LT(draw, m_Device.instancedSheets.size());
            const DrawRecordingDevice::InstancedSheet& sheet = m_Device.instancedSheets[draw];
            // If mesh 0 had 18 of the 40 particles, the two sheets would hold 0.5 and 18.5.
            // Cutting off the fraction gives 0 and 18, the first record of each mesh.
            EXPECT_EQ(sheet.baseInstanceID, static_cast<float>(before) + 0.5f) << "after the meshes before it";
            // All the meshes of a renderer read from one buffer, and only the base instance tells
            // their records apart.
            EXPECT_EQ(sheet.instanceBuffer, static_cast<int32_t>(renderer.GetInstanceBuffer()->GetBufferID()));
            EXPECT_EQ(sheet.useMeshColors, 0.0f) << "the meshes have no colours";
            before += expected[k];
            ++draw;
        }
        // The loop looks only for the draws it expects, so this comparison is what catches an
        // extra one.
        EXPECT_EQ(draw, m_Device.bufferDraws.size()) << "one instanced draw per mesh with instances";
        // The shares have to add up to the emitted count, so no particle is left out or drawn
        // twice.
        EXPECT_EQ(before, c.particles);
    }
    // The queue is a member and lives longer than the materials and meshes destroyed in TearDown,
    // so its nodes are dropped first.
    m_Queue.Clear();
}

TEST_F(ParticleRenderNodesTest, MeshesDrawInstancedOnlyWhereTheRendererTheDeviceAndTheShaderAllowItElseAsCopies)
{
    using namespace ParticleInstancingTestSupport;
    Shader* shader = MakeProceduralInstancingShader();
    m_Assets.push_back(shader);
    ASSERT_TRUE(OffersProceduralInstancing(*shader));
    Material* instancing = Material::CreateMaterial("Instanced particles", shader);
    m_Assets.push_back(instancing);
    // Made without a shader argument, it serves the case in which no pass of the shader offers
    // instancing.
    Material& plain = MakeMaterial();
    Mesh* mesh = Mesh::CreateMesh("Triangle");
    m_Assets.push_back(mesh);
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, MeshTopology::Triangles));

    struct Case
    {
        const char* name;
        bool rendererInstancing, deviceInstancing, computeBuffers, shaderOffers;
        bool instanced;
    };
    // After the case that allows everything, each row switches off exactly one condition. A
    // fallback to copies can then be put down to that condition alone.
    const Case cases[] = {
        {"everything allows it", true, true, true, true, true},
        {"the renderer's instancing off", false, true, true, true, false},
        {"no instancing on the device", true, false, true, true, false},
        {"no compute buffers for the instance buffer", true, true, false, true, false},
        {"no pass of the shader instances", true, true, true, false, false},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t savedShaderCaps = caps.m_ShaderCaps;
    const bool savedCompute = caps.m_HasComputeShaders;
    constexpr int32_t kParticles = 6;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the saved value each time and changes only the instancing bit, so the cases
        // do not build on one another and the other shader capabilities stay as they were.
        caps.m_ShaderCaps = c.deviceInstancing ? (savedShaderCaps | kShaderCapsInstancing)
                                               : (savedShaderCaps & ~static_cast<uint32_t>(kShaderCapsInstancing));
        caps.m_HasComputeShaders = c.computeBuffers;
        ParticleSystem& system = AddSystem();
        ParticleSystemRenderer& renderer = RendererOf(system);
        renderer.SetMaterial(PPtr<Material>(c.shaderOffers ? instancing : &plain), 0);
        renderer.SetRenderMode(ParticleRenderMode::Mesh);
        renderer.SetEnableGPUInstancing(c.rendererInstancing);
        renderer.SetMeshReference(0, PPtr<Mesh>(mesh));
        renderer.UpdateCachedMeshes();
        // The capabilities, the material and the renderer's own switch are all set by now. The
        // answer depends on each of them, so asking earlier could give another result.
        EXPECT_EQ(renderer.UsesMeshInstancing(), c.instanced);
        system.EmitParticlesExternal(kParticles);

        m_Device.bufferDraws.clear();
        m_Queue.Clear();
        Schedule({&renderer});
        // The decision made while scheduling has to agree with the renderer's own answer, because
        // the draw follows what the render data says.
        EXPECT_EQ(renderer.GetRenderData().instanced, c.instanced);
        Prepare({&renderer});
        ASSERT_EQ(m_Queue.GetNodeCount(), 1u) << "the meshes are drawn either way";
        Draw(0, 0);
        ASSERT_EQ(m_Device.bufferDraws.size(), 1u);
        ASSERT_EQ(m_Device.bufferDraws[0].ranges.size(), 1u);
        const DrawBuffersRange& range = m_Device.bufferDraws[0].ranges[0];
        if (c.instanced)
        {
            EXPECT_EQ(range.instanceCount, static_cast<uint32_t>(kParticles));
            EXPECT_EQ(range.indexCount, 3u) << "the mesh's own triangle";
        }
        else
        {
            // A draw without instancing may report its instance count as 0 or 1, so both are
            // accepted.
            EXPECT_LE(range.instanceCount, 1u);
            // Six copies of a triangle in one draw make 18 indices, where the instanced case has 3
            // indices and 6 instances.
            EXPECT_EQ(range.indexCount, static_cast<uint32_t>(3 * kParticles)) << "the copies from the view's buffers";
        }
    }
    // Both capabilities were changed in the loop, so both are put back for the tests that follow.
    caps.m_ShaderCaps = savedShaderCaps;
    caps.m_HasComputeShaders = savedCompute;
    m_Queue.Clear();
}
