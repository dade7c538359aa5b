// Batch rendering on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): 200 quads of
// one vertex-coloured mesh and one material, drawn by the camera through the forward loop's draw
// batcher four ways: as one instanced draw of the built-in shader's instanced variant, as a dynamic
// batch, as a static batch of a combined mesh built by hand, and node by node. Every corner lies on a
// binary fraction, so the CPU's transforms and the GPU's agree bit for bit and the four pictures are
// equal byte for byte. A run longer than one instancing buffer draws the same picture as its nodes
// drawn one by one.
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Shaders/Material.h"

#include <memory>
#include <vector>

namespace BatchRenderingGLESTestsLocal
{
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr float kSide = 0.0625f;  // a quad's side
constexpr float kPitch = 0.125f;  // from one quad to the next
constexpr float kDepth = 5.0f;

// A mesh renderer of the test: its mesh's node, at its world matrix, in a static batch of the mesh when
// given a sub-mesh.
class MeshQuadRenderer : public TestRenderer
{
public:
    MeshQuadRenderer(Mesh& mesh, int16_t staticSubMesh) : m_Mesh(mesh), m_StaticSubMesh(staticSubMesh) {}
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override
    {
        GetDataBlock().staticBatchFirstSubMesh = m_StaticSubMesh >= 0 ? m_StaticSubMesh : 0;
        GetDataBlock().staticBatchSubMeshCount = m_StaticSubMesh >= 0 ? 1 : 0;
        const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
        GfxDevice& device = GetGfxDevice();
        MeshRenderingData* data = MeshRenderingData::Create(device, m_Mesh, kMemRenderer);
        if (data == nullptr)
            return -1;
        RenderNode& node = queue.GetNode(static_cast<size_t>(index));
        SetupMeshRenderNode(queue.GetDataCursor(), node, data, nullptr, m_Mesh.AcquireSharedMeshData());
        data->Release();
        node.meshWord = m_Mesh.GetMeshID();
        node.drawFlags = m_Batchable ? RenderNodeBatchFlags::kBatchable : 0u;
        return index;
    }
    Mesh& m_Mesh;
    int16_t m_StaticSubMesh;
    bool m_Batchable = true;
};

struct Corner
{
    float x, y;
    uint8_t r, g, b;
};
constexpr Corner kCorners[4] = {{0, 0, 255, 0, 0}, {kSide, 0, 0, 255, 0}, {kSide, kSide, 0, 0, 255}, {0, kSide, 255, 255, 255}};

// The quads' corners in world space: quad q's origin.
Vector3f QuadOrigin(int q)
{
    return Vector3f(-1.25f + kPitch * float(q % kColumns), -0.625f + kPitch * float(q / kColumns), kDepth);
}

class BatchRenderingGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // The capability record is final once the device is made: the engine's callback runs then.
        UpdateInstancingCaps();
    }
    void TearDown() override
    {
        m_MeshRenderers.clear();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        ForwardLoopGLESTest::TearDown();
        UpdateInstancingCaps();
    }
    // Quads of the given origins with the corners' colours (their offsets scaled to the side), one
    // sub-mesh each (one sub-mesh for one quad).
    Mesh& MakeQuadMesh(const std::vector<Vector3f>& origins, float side = kSide)
    {
        Mesh* mesh = Mesh::CreateMesh("Quads");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        std::vector<uint8_t> colours;
        for (const Vector3f& origin : origins)
            for (const Corner& c : kCorners)
            {
                positions.push_back(Vector3f(origin.x + c.x * (side / kSide), origin.y + c.y * (side / kSide), origin.z));
                colours.insert(colours.end(), {c.r, c.g, c.b, 255});
            }
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours.data(),
                         positions.size());
        mesh->SetSubMeshCount(static_cast<int32_t>(origins.size()));
        for (uint32_t s = 0; s < origins.size(); ++s)
        {
            const uint32_t f = s * 4;
            // Clockwise as the camera sees it: the front faces.
            const uint32_t indices[6] = {f, f + 2, f + 1, f, f + 3, f + 2};
            EXPECT_TRUE(mesh->SetIndices(indices, 6, static_cast<int32_t>(s), MeshTopology::Triangles));
        }
        mesh->RecalculateBounds();
        return *mesh;
    }
    MeshQuadRenderer& AddMeshQuad(Mesh& mesh, Material& material, int q, bool statically)
    {
        return AddMeshQuadAt(mesh, material, QuadOrigin(q), statically ? q : -1);
    }
    MeshQuadRenderer& AddMeshQuadAt(Mesh& mesh, Material& material, const Vector3f& origin, int staticSubMesh)
    {
        const bool statically = staticSubMesh >= 0;
        m_MeshRenderers.push_back(std::make_unique<MeshQuadRenderer>(mesh, static_cast<int16_t>(staticSubMesh)));
        MeshQuadRenderer& renderer = *m_MeshRenderers.back();
        if (!statically)
            renderer.GetDataBlock().localToWorld.SetTranslate(origin);
        renderer.SetWorldBounds(AABB(origin + Vector3f(0.5f * kSide, 0.5f * kSide, 0.0f),
                                     Vector3f(0.5f * kSide, 0.5f * kSide, 0.1f)));
        renderer.m_Materials.push_back(material.GetInstanceID());
        renderer.AddToScene();
        return renderer;
    }
    void RemoveMeshQuads() { m_MeshRenderers.clear(); }
    // The orthographic camera, a white material of the built-in unlit vertex-colour shader, and the
    // draws of an empty frame counted, which Frame leaves out.
    Material& StartWithVertexColourMaterial()
    {
        MakeOrthoCamera("Ortho");
        Material& material = MakeMaterial(LoadBuiltin("Unlit-VertexColor.shader"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        uint32_t draws = 0;
        m_EmptyFrameDraws = 0;
        Frame(draws);
        m_EmptyFrameDraws = draws;
        return material;
    }
    // The frame and the draw calls it made beyond an empty frame's.
    BackBufferImage Frame(uint32_t& quadDraws)
    {
        const uint32_t before = m_GLES->GetStats().drawCalls;
        RenderFrame();
        quadDraws = m_GLES->GetStats().drawCalls - before - m_EmptyFrameDraws;
        return ReadBack();
    }

    std::vector<std::unique_ptr<MeshQuadRenderer>> m_MeshRenderers;
    std::vector<Mesh*> m_Meshes;
    uint32_t m_EmptyFrameDraws = 0;
};
} // namespace BatchRenderingGLESTestsLocal
using namespace BatchRenderingGLESTestsLocal;

TEST_F(BatchRenderingGLESTest, InstancedDynamicStaticAndSingleDrawsOfTwoHundredQuadsGiveOnePicture)
{
    Material& material = StartWithVertexColourMaterial();
    ASSERT_TRUE(IsInstancingEnabled());
    Mesh& quad = MakeQuadMesh({Vector3f(0.0f, 0.0f, 0.0f)});
    constexpr int kQuads = kColumns * kRows;

    // One instanced draw: the material asks for instancing and the shader has the variant.
    material.SetEnableInstancingVariants(true);
    for (int q = 0; q < kQuads; ++q)
        AddMeshQuad(quad, material, q, false);
    uint32_t instancedDraws = 0;
    const BackBufferImage instanced = Frame(instancedDraws);

    // Dynamic batches of the same nodes.
    material.SetEnableInstancingVariants(false);
    uint32_t dynamicDraws = 0;
    const BackBufferImage dynamic = Frame(dynamicDraws);

    // Node by node.
    for (auto& renderer : m_MeshRenderers)
        renderer->m_Batchable = false;
    uint32_t singleDraws = 0;
    const BackBufferImage single = Frame(singleDraws);

    // A static batch: the quads combined into one mesh in world space, one sub-mesh each.
    RemoveMeshQuads();
    std::vector<Vector3f> origins;
    for (int q = 0; q < kQuads; ++q)
        origins.push_back(QuadOrigin(q));
    Mesh& combined = MakeQuadMesh(origins);
    for (int q = 0; q < kQuads; ++q)
        AddMeshQuad(combined, material, q, true);
    uint32_t staticDraws = 0;
    const BackBufferImage statically = Frame(staticDraws);

    EXPECT_EQ(instancedDraws, 1u) << "all 200 quads in one instanced draw";
    EXPECT_EQ(dynamicDraws, 1u) << "one dynamic batch";
    EXPECT_EQ(staticDraws, 1u) << "one static batch of merged ranges";
    EXPECT_EQ(singleDraws, static_cast<uint32_t>(kQuads));
    EXPECT_NE(WorldPixel(-1.25f + 0.5f * kSide, -0.625f + 0.5f * kSide) & 0xFFFFFF00u, 0u) << "the quads are drawn";
    EXPECT_TRUE(instanced == single) << "the instanced picture differs from the single draws'";
    EXPECT_TRUE(dynamic == single) << "the dynamic batch's picture differs from the single draws'";
    EXPECT_TRUE(statically == single) << "the static batch's picture differs from the single draws'";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("batched frames", __FILE__, __LINE__));
}


// More instances than one instancing buffer holds: a full batch and a shorter last one, whose buffer
// size makes the program's next variant. That variant's first draw comes after the frame's matrices
// were sent to the first one: it takes them again. 600 places of a denser grid (40 x 15 quads of half
// the side) hold every instance apart, so a batch drawn wrong shows in the picture.
TEST_F(BatchRenderingGLESTest, ARunLongerThanOneInstancingBufferDrawsAFullBatchAndAShorterLastOneOfThePicture)
{
    Material& material = StartWithVertexColourMaterial();
    ASSERT_TRUE(IsInstancingEnabled());
    const uint32_t perBatch = GetInstancingMaxInstancesPerBatch();
    constexpr int kDenseColumns = 40;
    constexpr int kPlaces = kDenseColumns * 15;
    ASSERT_GT(perBatch, 64u);
    ASSERT_LE(perBatch + 40, static_cast<uint32_t>(kPlaces)) << "the denser grid holds a batch and 40 more";
    const int total = static_cast<int>(perBatch) + 40;
    Mesh& quad = MakeQuadMesh({Vector3f(0.0f, 0.0f, 0.0f)}, 0.5f * kSide);
    for (int i = 0; i < total; ++i)
    {
        const Vector3f origin(-1.25f + 0.5f * kPitch * float(i % kDenseColumns),
                              -0.625f + 0.5f * kPitch * float(i / kDenseColumns), kDepth);
        AddMeshQuadAt(quad, material, origin, -1).m_Batchable = false;
    }
    uint32_t singleDraws = 0;
    const BackBufferImage single = Frame(singleDraws);
    ASSERT_EQ(singleDraws, static_cast<uint32_t>(total));

    for (auto& renderer : m_MeshRenderers)
        renderer->m_Batchable = true;
    material.SetEnableInstancingVariants(true);
    uint32_t instancedDraws = 0;
    const BackBufferImage instanced = Frame(instancedDraws);
    // A second frame: both variants are made, and the frame's matrices go to the one drawn first.
    uint32_t againDraws = 0;
    const BackBufferImage again = Frame(againDraws);

    EXPECT_EQ(instancedDraws, 2u) << "a full batch and a shorter one";
    EXPECT_EQ(againDraws, 2u);
    EXPECT_NE(WorldPixel(-1.25f + 0.25f * kSide, -0.625f + 0.25f * kSide) & 0xFFFFFF00u, 0u) << "the quads are drawn";
    EXPECT_TRUE(instanced == single) << "the batched instances' picture differs from the single draws'";
    EXPECT_TRUE(again == single) << "the second frame's picture differs from the single draws'";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("batched frames", __FILE__, __LINE__));
}
