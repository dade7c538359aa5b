// One-frame mesh draws on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): meshes
// drawn through DrawMeshImmediate are culled with the cameras' lists and drawn by the forward loop
// of each camera of the frame, read back from the back buffer, and gone after the frame's clear step.
// The two cameras split the screen: the left one draws the left half, the right one the right half.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"

#include <vector>

namespace IntermediateRendererGLESTestsCpp
{
// Packed as 0xRRGGBBAA, the layout in which the pixels are read back, with alpha in the lowest
// byte.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr float kDepth = 5.0f;

// Moves a mesh to (x, y) at kDepth, in front of the cameras, which stand at the origin.
Matrix4x4f At(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, kDepth));
    return matrix;
}

class IntermediateRendererGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before a material is made.
        if (HasFatalFailure())
            return;
        m_White = &MakeMaterial(LoadUnlit(false), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    }
    void TearDown() override
    {
        // Goes first: a test may leave draws behind, and they refer to the meshes and blocks
        // released next.
        ClearAllIntermediateRenderers();
        for (ShaderPropertySheet* block : m_Blocks)
            ShaderScriptBindings::ReleasePropertyBlock(block);
        // A test that destroys a mesh itself must take it out of m_Meshes, or it would be
        // destroyed a second time here.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        ForwardLoopGLESTest::TearDown();
    }
    // White quads of side `side` around (centre, 0) in the mesh's space, one sub-mesh each.
    Mesh& MakeQuads(const std::vector<float>& centres, float side)
    {
        Mesh* mesh = Mesh::CreateMesh("Drawn");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        const float h = side * 0.5f;
        // Four corners for each centre, so centre -0.5 with side 0.5 spans x from -0.75 to -0.25.
        // Vertices are not shared between quads.
        for (float c : centres)
            for (const Vector2f& corner : {Vector2f(-h, -h), Vector2f(-h, h), Vector2f(h, h), Vector2f(h, -h)})
                positions.push_back(Vector3f(c + corner.x, corner.y, 0.0f));
        // All bytes are 255, which makes each vertex opaque white; a tint then comes from the
        // material or a property block.
        std::vector<uint8_t> colours(positions.size() * 4, 255);
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours.data(),
                         positions.size());
        // The count is set before the indices, which are stored by sub-mesh index.
        mesh->SetSubMeshCount(static_cast<int32_t>(centres.size()));
        for (uint32_t s = 0; s < centres.size(); ++s)
        {
            // Sub-mesh 1 starts at vertex 4 and has the triangles 4, 5, 6 and 4, 6, 7.
            const uint32_t f = s * 4;
            const uint32_t indices[6] = {f, f + 1, f + 2, f, f + 2, f + 3};
            EXPECT_TRUE(mesh->SetIndices(indices, 6, static_cast<int32_t>(s), MeshTopology::Triangles));
        }
        // Culling works on the bounds, so they are computed once the positions are in place.
        mesh->RecalculateBounds();
        return *mesh;
    }
    // Two cameras, each on its own half of the screen, both at the origin.
    void MakeSplitCameras()
    {
        m_Left = &MakeOrthoCamera("left");
        m_Left->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
        m_Right = &MakeOrthoCamera("right");
        m_Right->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    }
    // The fixture keeps the block until TearDown, so it outlives the draws that use it.
    ShaderPropertySheet& MakeColourBlock(const ColorRGBAf& colour)
    {
        ShaderPropertySheet* block = ShaderScriptBindings::CreatePropertyBlock();
        m_Blocks.push_back(block);
        block->SetVector(FastPropertyName::ToID("_Color"), Vector4f(colour.r, colour.g, colour.b, colour.a), 0);
        return *block;
    }
    // Without a camera the draw goes to the scene's list, which each camera of the frame sees;
    // with one it goes to that camera's own list. The result is null when the draw is refused.
    MeshIntermediateRenderer* Draw(Mesh* mesh, const Matrix4x4f& matrix, Camera* camera = nullptr,
                                   ShaderPropertySheet* block = nullptr, int32_t subMesh = 0, int32_t layer = 0)
    {
        return DrawMeshImmediate(mesh, subMesh, matrix, m_White, layer, camera, block, ShadowCastingMode::On, true, 0,
                                 0, 0);
    }
    // The frame's end: the player loop's clear step of one-frame renderers.
    static void EndFrame() { GetPlayerLoopStepTable().callbacks[kPostLateUpdateClearImmediateRenderers](); }

    Material* m_White = nullptr;
    Camera* m_Left = nullptr;
    Camera* m_Right = nullptr;
    std::vector<Mesh*> m_Meshes;
    std::vector<ShaderPropertySheet*> m_Blocks;
};
} // namespace IntermediateRendererGLESTestsCpp

using namespace IntermediateRendererGLESTestsCpp;

TEST_F(IntermediateRendererGLESTest, ASceneWideDrawIsDrawnByEveryCameraOfTheFrameAndGoneTheNext)
{
    ScopedActiveColorSpace space(0);
    // Eight units are wide enough to cover the sampled middle of both halves.
    Mesh& quad = MakeQuads({0.0f}, 8.0f);
    MakeSplitCameras();
    ASSERT_NE(Draw(&quad, At(0.0f, 0.0f)), nullptr);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().Count(), 1u);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(Pixel(0.25f, 0.5f), kWhite)) << std::hex << Pixel(0.25f, 0.5f);
    EXPECT_TRUE(PixelsWithin(Pixel(0.75f, 0.5f), kWhite)) << std::hex << Pixel(0.75f, 0.5f);

    // A scene-wide draw lasts until this step and not just until a camera has rendered, since
    // later cameras still need it.
    EndFrame();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().Count(), 0u);
    // Nothing is drawn anew, so a white pixel here would be left over from the first frame.
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(Pixel(0.25f, 0.5f), kBlack)) << std::hex << Pixel(0.25f, 0.5f);
    EXPECT_TRUE(PixelsWithin(Pixel(0.75f, 0.5f), kBlack)) << std::hex << Pixel(0.75f, 0.5f);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("intermediate frames", __FILE__, __LINE__));
}

TEST_F(IntermediateRendererGLESTest, ACameraDrawIsDrawnByThatCameraAloneAndClearedAfterItRendered)
{
    ScopedActiveColorSpace space(0);
    Mesh& quad = MakeQuads({0.0f}, 8.0f);
    MakeSplitCameras();
    ASSERT_NE(Draw(&quad, At(0.0f, 0.0f), m_Right), nullptr);
    ASSERT_NE(GetIntermediateRendererManager().FindList(m_Right->GetInstanceID()), nullptr);
    EXPECT_EQ(GetIntermediateRendererManager().FindList(m_Right->GetInstanceID())->Count(), 1u);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(Pixel(0.25f, 0.5f), kBlack)) << std::hex << Pixel(0.25f, 0.5f);
    EXPECT_TRUE(PixelsWithin(Pixel(0.75f, 0.5f), kWhite)) << std::hex << Pixel(0.75f, 0.5f);
    // Empty without a call of EndFrame: a camera's own list is cleared once that camera has
    // rendered. The list itself is still found.
    EXPECT_EQ(GetIntermediateRendererManager().FindList(m_Right->GetInstanceID())->Count(), 0u);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(Pixel(0.75f, 0.5f), kBlack)) << std::hex << Pixel(0.75f, 0.5f);
}

TEST_F(IntermediateRendererGLESTest, PropertyBlocksDrawCopiesOfOneMeshInTheirOwnColours)
{
    ScopedActiveColorSpace space(0);
    Mesh& quad = MakeQuads({0.0f}, 0.5f);
    MakeOrthoCamera("one");
    // Both draws share one mesh and one white material, so only the blocks can make them differ.
    ShaderPropertySheet& red = MakeColourBlock(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ShaderPropertySheet& green = MakeColourBlock(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_NE(Draw(&quad, At(-0.5f, 0.0f), nullptr, &red), nullptr);
    ASSERT_NE(Draw(&quad, At(0.5f, 0.0f), nullptr, &green), nullptr);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(WorldPixel(-0.5f, 0.0f), kRed)) << std::hex << WorldPixel(-0.5f, 0.0f);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.5f, 0.0f), kGreen)) << std::hex << WorldPixel(0.5f, 0.0f);
    // The quads span -0.75 to -0.25 and 0.25 to 0.75, so the middle stays background. A draw that
    // ignored its matrix would cover it.
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), kBlack)) << std::hex << WorldPixel(0.0f, 0.0f);
}

TEST_F(IntermediateRendererGLESTest, SubMeshIndicesOutsideTheMeshDrawSubMeshZero)
{
    ScopedActiveColorSpace space(0);
    // Sub-mesh 0 on the left, sub-mesh 1 on the right.
    Mesh& pair = MakeQuads({-0.5f, 0.5f}, 0.5f);
    MakeOrthoCamera("one");
    struct Case
    {
        int32_t subMesh;
        int32_t stored;
        uint32_t left, right;
    };
    // Index 1 is the only one that shows the right quad. Both -1 and 2, just outside the range on
    // either side, are stored as 0 and show the left one.
    const Case cases[] = {{-1, 0, kWhite, kBlack}, {0, 0, kWhite, kBlack}, {1, 1, kBlack, kWhite}, {2, 0, kWhite, kBlack}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sub-mesh " << c.subMesh);
        MeshIntermediateRenderer* renderer = Draw(&pair, At(0.0f, 0.0f), nullptr, nullptr, c.subMesh);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSubMeshIndex(), c.stored);
        RenderFrame();
        EXPECT_TRUE(PixelsWithin(WorldPixel(-0.5f, 0.0f), c.left)) << std::hex << WorldPixel(-0.5f, 0.0f);
        EXPECT_TRUE(PixelsWithin(WorldPixel(0.5f, 0.0f), c.right)) << std::hex << WorldPixel(0.5f, 0.0f);
        // Without this the draw would still be there in the next case and light up the other half
        // as well.
        EndFrame();
    }
}

TEST_F(IntermediateRendererGLESTest, ADrawMadeWhileACameraSendsOnPreRenderIsRefusedWithTheError)
{
    ScopedActiveColorSpace space(0);
    Mesh& quad = MakeQuads({0.0f}, 8.0f);
    MakeOrthoCamera("one");
    // A value that is not null and is never dereferenced: null afterwards proves that the callback
    // ran and that its draw was refused.
    MeshIntermediateRenderer* made = reinterpret_cast<MeshIntermediateRenderer*>(uintptr_t{1});
    OnMessage("one", "OnPreRender", [&](Camera&) { made = Draw(&quad, At(0.0f, 0.0f)); });
    RenderFrame();
    EXPECT_EQ(made, nullptr);
    // Exactly one entry: the callback runs once for the single camera, and the whole text is
    // compared.
    EXPECT_EQ(CountLogEntries(m_Log, "Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera "
                                     "callback, such as OnPreRender, called Graphics.DrawMesh.\nSolution: If this is "
                                     "the cause, move the callback to earlier in the frame, to in OnPreCull, for "
                                     "example."),
              1u);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().Count(), 0u);
    EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kBlack)) << std::hex << Pixel(0.5f, 0.5f);

    // The same draw before culling is taken and drawn.
    OnMessage("one", "OnPreRender", [](Camera&) {});
    // The handler for OnPreRender has been replaced by an empty one, so this is the only draw of
    // the second frame.
    OnMessage("one", "OnPreCull", [&](Camera&) { made = Draw(&quad, At(0.0f, 0.0f)); });
    RenderFrame();
    EXPECT_NE(made, nullptr);
    EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kWhite)) << std::hex << Pixel(0.5f, 0.5f);
}

TEST_F(IntermediateRendererGLESTest, LayersFrom32OnBecomeLayerZero)
{
    ScopedActiveColorSpace space(0);
    Mesh& quad = MakeQuads({0.0f}, 8.0f);
    Camera& camera = MakeOrthoCamera("one");
    struct Case
    {
        int32_t layer;
        uint32_t stored;
    };
    // 31 is the last valid layer. Those outside become 0 and are not wrapped to five bits, which
    // would turn 40 into 8 and -1 into 31.
    for (const Case& c : {Case{5, 5u}, Case{31, 31u}, Case{32, 0u}, Case{40, 0u}, Case{-1, 0u}})
    {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer);
        MeshIntermediateRenderer* renderer = Draw(&quad, At(0.0f, 0.0f), nullptr, nullptr, 0, c.layer);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.stored);
        // Culling goes by the layer in the node, so the node must hold the corrected value too.
        EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetNodes()[0].layer, c.stored);
        // A camera seeing only the stored layer draws it.
        camera.SetCullingMask(1u << c.stored);
        // The mask has just the one bit of the stored layer, so a white pixel means that the draw
        // was culled with that layer.
        RenderFrame();
        EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kWhite)) << std::hex << Pixel(0.5f, 0.5f);
        EndFrame();
    }
}

TEST_F(IntermediateRendererGLESTest, ARendererWhoseMeshIsDestroyedFirstMakesNoNode)
{
    ScopedActiveColorSpace space(0);
    Mesh& quad = MakeQuads({0.0f}, 8.0f);
    MakeOrthoCamera("one");
    MeshIntermediateRenderer* renderer = Draw(&quad, At(0.0f, 0.0f));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMesh(), &quad);
    // The test destroys the mesh itself, so TearDown must not find it here.
    m_Meshes.clear();
    DestroySingleObject(&quad);
    // The renderer outlives its mesh and reports null from then on. The frame below must get by
    // without it and leave the pixel black.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kBlack)) << std::hex << Pixel(0.5f, 0.5f);
}
