// Overlay canvases on the OpenGL ES device through Mesa, with the built-in "UI/Default" shader as the
// data builder writes it: the display pass draws each batch's sub-batches once inside the material's
// pass and leaves a display without overlays untouched; a canvas whose scene hides it from the default
// cameras draws nothing; nested canvases draw at their place; the clipping keyword is switched only for
// the draw; the frame's pixels are the quads' colours, a point-filtered texture's texels and a quad cut
// at its clip rectangle; a mask's stencil variants keep a quad inside the mask's. Also the default UI
// materials and the vertex layout. Camera and world canvases become one node per batch in their
// cameras' queues, sorted by their sorting layer and order, drawn over the scene; a canvas that goes
// first leaves its waiting nodes harmless; a canvas with empty bounds queues nothing.
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasRender.h"
#include "Modules/UI/CanvasUpdate.h"
#include "Modules/UI/Tests/CanvasTestSupport.h"
#include "Modules/UI/UIDefaultMaterials.h"
#include "Modules/UI/UIShaderNames.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The GLES device counting what the canvas drawing asks of it.
class CountingGLESDevice : public GfxDeviceGLES
{
public:
    CountingGLESDevice() : GfxDeviceGLES(kMemGfxDevice) {}
    // Notes the call and passes it on, so the tests can check both the counts and the pixels. A
    // call adds one index buffer but one index count per range, so the two lists need not have the
    // same length.
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        drawnIndexBuffers.push_back(indexBuffer);
        for (int32_t i = 0; i < rangeCount; ++i)
            drawnIndexCounts.push_back(ranges[i].indexCount);
        GfxDeviceGLES::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    // Counts only clears of the stencil alone. A clear that also includes colour or depth has
    // other flags and fails the equality.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        stencilClears += clearFlags == kGfxClearStencil ? 1 : 0;
        GfxDeviceGLES::Clear(clearFlags, color, depth, stencil);
    }
    // Grows over the whole test; one that wants the draws of a single pass has to empty it first.
    std::vector<GfxBuffer*> drawnIndexBuffers;
    std::vector<uint32_t> drawnIndexCounts;
    int32_t stencilClears = 0;
};

// The screen size source is a plain function with no object behind it, so the size it returns is
// kept in a static that SetUp fills.
Vector2f s_BackBufferSize;
Vector2f BackBufferSize()
{
    return s_BackBufferSize;
}
} // namespace

class CanvasRenderTest : public CanvasTests::CanvasTest
{
protected:
    // When this stops early, Google Test skips the test body but still calls TearDown, which is
    // why the device pointer starts as null and is tested there.
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        CanvasTest::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        m_GLES = m_PlayerDevice.StartAs<CountingGLESDevice>();
        ASSERT_NE(m_GLES, nullptr);
        // The back buffer is read once here only to learn its size.
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        m_Width = width;
        m_Height = height;
        s_BackBufferSize = Vector2f(float(width), float(height));
        // Canvases now take their size from the real back buffer. The pixel tests rely on this:
        // one canvas unit is one pixel, and the canvas centre is the centre of the buffer. The
        // previous source is kept for TearDown.
        m_PreviousScreen = SetCameraScreenSizeSource(&BackBufferSize);
        InstallMaterialPassApplication(true);
        // The ids of the objects that the read-back makes are collected in m_Shaders for TearDown
        // to destroy.
        m_Shader = &BuiltinShaderReadBack::ReadBackBuiltinShader(
            BuiltinShaderReadBack::FindBuiltinSource("UI-Default.shader"), nullptr, m_Shaders);
    }
    void TearDown() override
    {
        // The device never started, so the screen source and the material pass application were
        // not installed and are not undone here.
        if (m_GLES == nullptr)
        {
            CanvasTest::TearDown();
            m_PlayerDevice.Stop();
            EndGlslProgramTests();
            return;
        }
        CanvasTest::TearDown(); // canvases hand their buffers back to the device
        // Ids are kept rather than pointers, so an object that has already gone is simply not
        // found and is skipped.
        for (int32_t id : m_Shaders)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        InstallMaterialPassApplication(false);
        SetCameraScreenSizeSource(m_PreviousScreen);
        // The device stops only after the canvases, textures and shaders that hold its resources
        // have been destroyed.
        m_PlayerDevice.Stop();
        m_GLES = nullptr;
        EndGlslProgramTests();
    }

    // Each call makes a new material of the same shader. Quads that share one result can merge
    // into a batch, while quads given two results end up in separate batches.
    Material& UIMaterial()
    {
        Material* material = Material::CreateMaterial("UI", m_Shader);
        Keep(material);
        return *material;
    }
    // A renderer of a square mesh of the side at its local origin, with coordinates 0 to 1 over it.
    CanvasRenderer& Drawn(const char* name, Transform* parent, Material& material, float side = 10.0f)
    {
        CanvasRenderer& renderer = MakeRenderer(name, parent);
        Mesh& mesh = MakeMesh(1, side);
        // The corners run clockwise from the one at the local origin: (0, 0), (0, 1), (1, 1), (1,
        // 0). The texture's first row therefore lies along the quad's lower edge.
        const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        mesh.SetUv(0, uvs, 2, 4);
        renderer.SetMesh(&mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&material, 0);
        return renderer;
    }
    // Takes tightly packed rows of four bytes a texel, the lowest row first; a 2 x 2 texture reads
    // 16 bytes.
    Texture2D& MakeTexture(int32_t width, int32_t height, const uint8_t* rgba)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        // Shares the shaders' list, so TearDown destroys the texture too.
        m_Shaders.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1));
        // Without filtering between texels, each one covers its part of the quad in a single flat
        // colour that a test can sample.
        texture->SetFilterMode(kTexFilterNearest);
        // The texels have to be in place before the upload below, which is what sends them to the
        // device.
        std::memcpy(texture->GetTextureDataForWrite()->GetImageData(0, 0), rgba, size_t(width) * height * 4);
        texture->UploadTexture();
        return *texture;
    }
    // Leaves opaque black, 0x000000FF, which the pixel tests expect wherever nothing was drawn.
    // The stencil count is reset as well, but the lists of draws are not.
    void ClearBackBuffer()
    {
        m_GLES->SetViewport(RectInt{0, 0, m_Width, m_Height});
        m_GLES->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        m_GLES->stencilClears = 0;
    }
    // The back buffer's pixel at (x, y) from the bottom left, as 0xRRGGBBAA.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        // The rows are read back from the top, so y is turned over: in a buffer 480 rows high, y =
        // 0 is row 479.
        const uint8_t* p = back.data() + (size_t(height - 1 - y) * width + x) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // EXPECT_PRED3 calls this through a function pointer, where default arguments don't apply, so
    // the tests pass the tolerance each time.
    static bool Within(uint32_t a, uint32_t b, int tolerance = 2)
    {
        // Channels are compared one by one. As whole numbers 0x0000FFFF and 0x00010000 are
        // neighbours, yet two of their channels differ by 255.
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    PlayerGLESDevice m_PlayerDevice;
    CountingGLESDevice* m_GLES = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
    Shader* m_Shader = nullptr;
    // Ids of everything that TearDown destroys by hand: the read-back shaders and also the
    // textures from MakeTexture.
    std::vector<int32_t> m_Shaders;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The pass for display 1 comes first, while nothing has been drawn, so that any trace of it would
// show in the lists, the stencil count or the viewport.
TEST_F(CanvasRenderTest, AnOverlayCanvasDrawsItsSubBatchesOnItsDisplayAndOtherDisplaysStayUntouched)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& material = UIMaterial();
    Drawn("A", &TransformOf(canvas), material);
    Drawn("B", &TransformOf(canvas), material);
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 1u) << "one material, one batch";

    // A viewport that no pass would choose by itself, so finding it unchanged means that it was
    // not set.
    const RectInt before{3, 4, 5, 6};
    m_GLES->SetViewport(before);
    GetCanvasManager()->RenderOverlays(1);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty()) << "no overlay canvas targets display 1";
    EXPECT_EQ(m_GLES->stencilClears, 0);
    EXPECT_EQ(m_GLES->GetViewport(), before);

    GetCanvasManager()->RenderOverlays(0);
    ASSERT_EQ(m_GLES->drawnIndexBuffers.size(), 1u) << "one sub-batch: both quads in one range";
    EXPECT_EQ(m_GLES->drawnIndexBuffers[0], canvas.GetBatchData().geometry->indexBuffer);
    // Two quads of six indices each, merged into one range.
    EXPECT_EQ(m_GLES->drawnIndexCounts[0], 12u);
    EXPECT_EQ(m_GLES->stencilClears, 1);
    EXPECT_EQ(m_GLES->GetViewport(), (RectInt{0, 0, m_Width, m_Height}));
    // x holds the width and w one plus the reciprocal of the height, both taken from the display
    // being drawn.
    const Vector4f params = m_GLES->GetBuiltinParamVector(kShaderVecScreenParams);
    EXPECT_FLOAT_EQ(params.x, float(m_Width));
    EXPECT_FLOAT_EQ(params.w, 1.0f + 1.0f / float(m_Height));
}

// One device is used throughout and its counts are never reset, so each expectation below is a
// running total.
TEST_F(CanvasRenderTest, CanvasesThatAreNotOverlaysOrAreHiddenFromTheDefaultCamerasDrawNothing)
{
    Material& material = UIMaterial();
    Canvas& world = MakeCanvas("World", CanvasRenderMode::WorldSpace);
    Drawn("W", &TransformOf(world), material);
    RunCanvasFrame();
    GetCanvasManager()->RenderOverlays(0);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty());
    EXPECT_EQ(m_GLES->stencilClears, 0) << "a display with only a world canvas is left untouched";

    RuntimeSceneManager& scenes = *GetSceneManager();
    // The scene is taken through its loading steps before an object is moved into it.
    QuarnScene* scene = scenes.CreateScene("Assets/Hidden.quarn", 0);
    scenes.AddLoadingScene(*scene);
    scenes.PushIntegratingScene(*scene);
    scenes.FinishSceneLoad(*scene, 1);
    scene->SetSceneCullingMask(0x1);
    Canvas& overlay = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Drawn("O", &TransformOf(overlay), material);
    Canvas& nested = MakeCanvas("Nested", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(overlay));
    Drawn("N", &TransformOf(nested), material);
    // Only the root is moved by name; the nested canvas below it is expected to be hidden along
    // with it.
    SetGameObjectScene(overlay.GetGameObject(), scene, nullptr);
    // Two frames are run here, as in the other tests with nested canvases, before anything is
    // checked about how the nested one draws.
    RunCanvasFrame();
    RunCanvasFrame();
    GetCanvasManager()->RenderOverlays(0);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty()) << "the scene's mask lacks bit 63: neither canvas draws";
    EXPECT_EQ(m_GLES->stencilClears, 1) << "the display still had an overlay canvas to prepare for";

    // No canvas frame follows this change, yet the next pass draws: the mask is consulted when
    // drawing, not when the batches are built.
    scene->SetSceneCullingMask(QuarnScene::kDefaultSceneCullingMask);
    GetCanvasManager()->RenderOverlays(0);
    EXPECT_EQ(m_GLES->drawnIndexBuffers.size(), 2u) << "the canvas and, at its placeholder, the nested one";
    // The canvases live in the scene, so they are destroyed before it is removed.
    DestroyObjectHighLevel(&overlay.GetGameObject());
    scenes.RemoveScene(scene);
}

// The root's two quads share a material and would merge if they were adjacent. The nested canvas
// between them in the hierarchy has to keep them apart, or its place in the order would be lost.
TEST_F(CanvasRenderTest, NestedCanvasesDrawAtTheirPlaceholderAndACanvasWithoutBatchesDrawsThemInOrder)
{
    Material& material = UIMaterial();
    Canvas& root = MakeCanvas("Root", CanvasRenderMode::ScreenSpaceOverlay);
    Drawn("Before", &TransformOf(root), material);
    Canvas& first = MakeCanvas("First", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(root));
    Drawn("InFirst", &TransformOf(first), material);
    Drawn("After", &TransformOf(root), material);
    RunCanvasFrame();
    RunCanvasFrame();
    WaitForCanvasJobs(root);
    const CanvasBatchData& data = root.GetBatchData();
    ASSERT_EQ(data.batches.size(), 3u) << "before, the nested canvas's placeholder, after";
    ASSERT_EQ(data.batches[1].nestedCanvas, 1);
    GetCanvasManager()->RenderOverlays(0);
    // The middle draw is the nested canvas with its own buffers; the other two come from the root.
    ASSERT_EQ(m_GLES->drawnIndexBuffers.size(), 3u);
    EXPECT_EQ(m_GLES->drawnIndexBuffers[1], first.GetBatchData().geometry->indexBuffer)
        << "the nested canvas draws between the root's two batches";

    // A root with nothing of its own: its nested canvases in their list order.
    Canvas& empty = MakeCanvas("Empty", CanvasRenderMode::ScreenSpaceOverlay);
    Canvas& a = MakeCanvas("A", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(empty));
    Canvas& b = MakeCanvas("B", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(empty));
    Drawn("InA", &TransformOf(a), material);
    Drawn("InB", &TransformOf(b), material);
    RunCanvasFrame();
    RunCanvasFrame();
    // Drops the three draws of the first root, so the indices below count from the second one.
    m_GLES->drawnIndexBuffers.clear();
    // Draws this canvas directly. A pass over the whole display would draw the first root as well.
    RenderOverlay(empty);
    const dynamic_array<Canvas*>& nested = empty.GetNestedCanvases();
    ASSERT_EQ(nested.size(), 2u);
    ASSERT_EQ(m_GLES->drawnIndexBuffers.size(), 2u);
    // The expected order is read from the nested list itself, so the test doesn't depend on which
    // of the two was added first.
    EXPECT_EQ(m_GLES->drawnIndexBuffers[0], nested[0]->GetBatchData().geometry->indexBuffer);
    EXPECT_EQ(m_GLES->drawnIndexBuffers[1], nested[1]->GetBatchData().geometry->indexBuffer);
}

// Covers both directions: a material that has the keyword on in an unclipped batch, and one that
// has it off in a clipped batch. Each must come out as it went in.
TEST_F(CanvasRenderTest, TheClippingKeywordIsSwitchedOnlyForTheDraw)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& keeps = UIMaterial();
    keeps.EnableKeyword(UIShaderNames::kClipRectKeyword);
    Drawn("Unclipped", &TransformOf(canvas), keeps);
    Material& plain = UIMaterial();
    Drawn("Clipped", &TransformOf(canvas), plain).EnableRectClipping(Rectf(0, 0, 5, 5));
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    const CanvasBatchData& data = canvas.GetBatchData();
    // The two materials keep the quads in separate batches, in the order they were added, so batch
    // 0 is the unclipped one.
    ASSERT_EQ(data.batches.size(), 2u);
    EXPECT_FALSE(UsesClipRect(data, data.batches[0]));
    EXPECT_TRUE(UsesClipRect(data, data.batches[1]));

    GetCanvasManager()->RenderOverlays(0);
    EXPECT_EQ(m_GLES->drawnIndexBuffers.size(), 2u);
    EXPECT_TRUE(keeps.IsKeywordEnabled(UIShaderNames::kClipRectKeyword)) << "kept after an unclipped batch";
    EXPECT_FALSE(plain.IsKeywordEnabled(UIShaderNames::kClipRectKeyword)) << "restored after the clipped one";
}

TEST_F(CanvasRenderTest, AMissingOrDestroyedMaterialDrawsNothing)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& material = UIMaterial();
    Drawn("A", &TransformOf(canvas), material);
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    // Copied while the material is alive, so the copy still names it after it is destroyed. The
    // batch is then drawn directly, with no canvas frame in between that could rebuild the list.
    const CanvasBatch batch = canvas.GetBatchData().batches[0];
    DestroySingleObject(&material);
    DrawOverlayBatch(canvas, batch, canvas.GetBatchData().geometry->vertexBuffer,
                     canvas.GetBatchData().geometry->indexBuffer);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty());
}

// Three quads of 100 pixels: white texture under a vertex colour, a 2 x 2 point-filtered texture, and a
// quad whose clip rectangle keeps only its left half; every channel within 2 away from the edges.
TEST_F(CanvasRenderTest, TheOverlayFrameHoldsTheQuadsColoursTexelsAndClippedHalf)
{
    // The white texture used below has to exist before it is assigned; the reset at the end gives
    // the built-in textures up again.
    CreateBuiltinTextures();
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& material = UIMaterial();
    CanvasRenderer& tinted = Drawn("Tinted", &TransformOf(canvas), material, 100.0f);
    // In bytes this is 204, 51, 102 and 255, the 0xCC3366FF expected below, because a white texel
    // leaves the vertex colour unchanged.
    const float tint[4] = {0.8f, 0.2f, 0.4f, 1.0f};
    tinted.SetColor(tint);
    tinted.SetTexture(GetWhiteTexture());
    // The canvas origin is the centre of the screen and the quad starts at its own lower left
    // corner, so it covers x from -300 to -200 and y from -50 to 50. Its middle is the pixel
    // sampled at cx - 250.
    TransformOf(tinted).SetLocalPosition(Vector3f(-300.0f, -50.0f, 0.0f));

    // Red, green, blue and white, lower row first. Over a quad of 100 pixels each texel covers 50,
    // so samples 25 pixels from the centre fall in the middle of a texel.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    CanvasRenderer& textured = Drawn("Textured", &TransformOf(canvas), material, 100.0f);
    textured.SetTexture(&MakeTexture(2, 2, texels));
    TransformOf(textured).SetLocalPosition(Vector3f(-50.0f, -50.0f, 0.0f));

    CanvasRenderer& clipped = Drawn("Clipped", &TransformOf(canvas), material, 100.0f);
    clipped.SetTexture(GetWhiteTexture());
    TransformOf(clipped).SetLocalPosition(Vector3f(200.0f, -50.0f, 0.0f));
    // The rectangle is x, y, width and height in the canvas's coordinates, not the quad's own. It
    // spans x from 200 to 250 of a quad that reaches 300, so 225 is kept and 275 is cut.
    clipped.EnableRectClipping(Rectf(200.0f, -50.0f, 50.0f, 100.0f));

    RunCanvasFrame();
    // Cleared before the overlay pass, so that each pixel shows either a quad or known black.
    ClearBackBuffer();
    GetCanvasManager()->RenderOverlays(0);
    const int32_t cx = m_Width / 2, cy = m_Height / 2;
    EXPECT_PRED3(Within, Pixel(cx - 250, cy), 0xCC3366FFu, 2) << "white texel times the tint";
    EXPECT_PRED3(Within, Pixel(cx - 25, cy - 25), 0xFF0000FFu, 2) << "texel (0, 0)";
    EXPECT_PRED3(Within, Pixel(cx + 25, cy - 25), 0x00FF00FFu, 2) << "texel (1, 0)";
    EXPECT_PRED3(Within, Pixel(cx - 25, cy + 25), 0x0000FFFFu, 2) << "texel (0, 1)";
    EXPECT_PRED3(Within, Pixel(cx + 25, cy + 25), 0xFFFFFFFFu, 2) << "texel (1, 1)";
    EXPECT_PRED3(Within, Pixel(cx + 225, cy), 0xFFFFFFFFu, 2) << "inside the clip rectangle";
    EXPECT_PRED3(Within, Pixel(cx + 275, cy), 0x000000FFu, 2) << "clipped away";
    EXPECT_PRED3(Within, Pixel(cx, cy + 150), 0x000000FFu, 2) << "outside every quad";
    ResetBuiltinTextures();
}

// A mask's stencil variants through the shared names: the write variant (reference 1 replaced where
// its quad draws, always, no colour) and a child's read variant (drawn where the stencil equals 1,
// nothing written): the child's quad, wider than the mask's, shows only inside the mask's.
TEST_F(CanvasRenderTest, AQuadOfAMasksReadVariantShowsOnlyInsideItsWriteVariantsQuad)
{
    using namespace UIShaderNames;
    // Values for the shader's stencil and colour mask properties. They are floats because the
    // material sets them through SetFloat.
    struct Variant
    {
        float reference, operation, comparison, readMask, writeMask, colorMask;
    };
    constexpr float kKeep = 0.0f, kReplace = 2.0f, kEqual = 3.0f, kAlways = 8.0f, kNoColour = 0.0f, kAllColour = 15.0f;
    // With the colour mask at 0 the mask's own quad stays invisible; it leaves only the reference
    // 1 in the stencil.
    const Variant write{1.0f, kReplace, kAlways, 255.0f, 255.0f, kNoColour};
    // The read mask of 1 compares the lowest bit alone: where the mask drew, 1 equals the
    // reference, and elsewhere the cleared 0 does not. The write mask of 0 leaves the stencil as
    // the mask made it.
    const Variant read{1.0f, kKeep, kEqual, 1.0f, 0.0f, kAllColour};
    // Builds a material of its own for each variant, so the two quads cannot share a batch or a
    // stencil state.
    auto stencilled = [this](const Variant& v) -> Material& {
        Material& material = UIMaterial();
        const std::pair<const char*, float> values[] = {{kStencilReference, v.reference}, {kStencilOperation, v.operation},
                                                         {kStencilComparison, v.comparison}, {kStencilReadMask, v.readMask},
                                                         {kStencilWriteMask, v.writeMask}, {kColorMask, v.colorMask}};
        for (const auto& [name, value] : values)
            material.SetFloat(FastPropertyName::ToID(name), value);
        return material;
    };
    CreateBuiltinTextures();
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    // Added before the child, so it draws first; the child's comparison needs the stencil already
    // written.
    CanvasRenderer& mask = Drawn("Mask", &TransformOf(canvas), stencilled(write), 100.0f);
    mask.SetTexture(GetWhiteTexture());
    TransformOf(mask).SetLocalPosition(Vector3f(-50.0f, -50.0f, 0.0f));
    // The child covers -150 to 150 on both axes and the mask only -50 to 50, which leaves a wide
    // border where just the stencil can hide the child.
    CanvasRenderer& child = Drawn("Child", &TransformOf(canvas), stencilled(read), 300.0f);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    child.SetColor(green);
    child.SetTexture(GetWhiteTexture());
    TransformOf(child).SetLocalPosition(Vector3f(-150.0f, -150.0f, 0.0f));

    RunCanvasFrame();
    ClearBackBuffer();
    GetCanvasManager()->RenderOverlays(0);
    const int32_t cx = m_Width / 2, cy = m_Height / 2;
    // 45 is five pixels inside the mask's edge, so the whole masked area is covered and not merely
    // its middle.
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-45, -45}, std::pair{45, 45}})
        EXPECT_PRED3(Within, Pixel(cx + dx, cy + dy), 0x00FF00FFu, 2) << "the child inside the mask at " << dx << ", " << dy;
    // These points lie within the child's quad but beyond the mask's 50, so black here comes from
    // the stencil test and not from the quad ending.
    for (const auto& [dx, dy] : {std::pair{100, 0}, std::pair{-100, -100}, std::pair{0, 140}})
        EXPECT_PRED3(Within, Pixel(cx + dx, cy + dy), 0x000000FFu, 2) << "the child outside the mask at " << dx << ", " << dy;
    ResetBuiltinTextures();
}

// The defaults are shared and made on the first request. The test destroys them itself, so that
// none is left pointing at a shader the fixture is about to destroy.
TEST_F(CanvasRenderTest, TheDefaultMaterialsAreMadeOnceHiddenAndNamed)
{
    Material* made = GetDefaultCanvasMaterial();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetDefaultCanvasMaterial(), made);
    EXPECT_STREQ(made->GetName(), "Default UI Material");
    EXPECT_EQ(made->GetHideFlags(), 61u);
    EXPECT_EQ(made->GetShader(), m_Shader) << "the loaded \"UI/Default\"";
    Material* etc1 = GetETC1SupportedCanvasMaterial();
    ASSERT_NE(etc1, nullptr);
    EXPECT_NE(etc1, made);
    EXPECT_STREQ(etc1->GetName(), "ETC1 Supported UI Material");
    EXPECT_EQ(GetETC1SupportedCanvasMaterial(), etc1);
    EXPECT_EQ(etc1->GetShader(), Shader::GetDefaultShader()) << "no \"UI/DefaultETC1\" is loaded: the error shader";
    DestroySingleObject(made);
    // The pointer is not compared with the first one, since a new object may be given the same
    // address.
    Material* again = GetDefaultCanvasMaterial();
    ASSERT_NE(again, nullptr) << "a destroyed default is made again";
    DestroySingleObject(again);
    DestroySingleObject(etc1);
}

// Position takes 12 bytes, a normal 12, a tangent 16 and the colour 4. The colour therefore moves
// from 12 to 24 to 40, and the first coordinates follow 4 bytes after it.
TEST(CanvasVertexLayout, FollowsTheGeometryStride)
{
    struct Case
    {
        uint32_t mask;
        uint32_t colorOffset;
        uint32_t uv0Offset;
    };
    const Case cases[] = {
        {CanvasVertexChannel::kAlwaysPresent, 12, 16},
        {CanvasVertexChannel::kAlwaysPresent | CanvasVertexChannel::kNormal, 24, 28},
        {CanvasVertexChannel::kAlwaysPresent | CanvasVertexChannel::kNormal | CanvasVertexChannel::kTangent, 40, 44},
    };
    for (const Case& c : cases)
    {
        // A late optional channel is added to each mask, which lets the offsets be checked against
        // the full stride as well.
        const VertexChannelsInfo info = GetCanvasVertexChannels(c.mask | CanvasVertexChannel::kUV2);
        const ChannelInfo& color = info.channels[static_cast<int32_t>(ShaderChannel::Color)];
        EXPECT_EQ(color.offset, c.colorOffset) << c.mask;
        EXPECT_EQ(color.format, static_cast<uint8_t>(VertexFormat::UNorm8));
        EXPECT_EQ(info.channels[static_cast<int32_t>(ShaderChannel::TexCoord0)].offset, c.uv0Offset) << c.mask;
        const ChannelInfo& uv2 = info.channels[static_cast<int32_t>(ShaderChannel::TexCoord2)];
        // The channel holds two floats, so its offset plus 8 bytes must land exactly on the stride
        // that the geometry job uses.
        EXPECT_EQ(uv2.offset + 8u, GetCanvasVertexStride(c.mask | CanvasVertexChannel::kUV2)) << "last in the vertex";
        // A channel that was not asked for is absent rather than given an offset.
        EXPECT_FALSE(info.channels[static_cast<int32_t>(ShaderChannel::TexCoord1)].IsPresent());
    }
}

// Camera and world canvases as render nodes: their batches become one-frame renderers of the cameras'
// lists, culled and drawn with the scene.
class CanvasNodeTest : public CanvasRenderTest
{
protected:
    // The render loop's passes read the shared pass context, as the player's graphics start-up makes it.
    void SetUp() override
    {
        CanvasRenderTest::SetUp();
        // A context that already exists is used and left alone; the flag makes TearDown destroy
        // only one that was made here.
        if (GetShaderPassContext() == nullptr)
        {
            CreateShaderPassContext();
            m_MadePassContext = true;
        }
    }
    void TearDown() override
    {
        // The one-frame renderers refer to canvases and their geometry, so they go before the base
        // class destroys those and stops the device.
        ClearAllIntermediateRenderers();
        if (m_MadePassContext)
            DestroyShaderPassContext();
        CanvasRenderTest::TearDown();
    }

    // Picks the canvas renderers out of the camera's list in list order and leaves out others,
    // such as a queued mesh. The pointers belong to the list and die with
    // ClearAllIntermediateRenderers.
    static std::vector<CanvasBatchIntermediateRenderer*> CanvasRenderersOf(const Camera& camera)
    {
        std::vector<CanvasBatchIntermediateRenderer*> found;
        // A camera for which nothing was queued may have no list at all; the result is then empty.
        if (const IntermediateRenderers* list = GetIntermediateRendererManager().FindList(camera.GetInstanceID()))
            for (uint32_t i = 0; i < list->Count(); ++i)
                if (auto* renderer = dynamic_cast<CanvasBatchIntermediateRenderer*>(list->GetRenderer(i)))
                    found.push_back(renderer);
        return found;
    }
    // Canvas nodes are recognised by their draw callback.
    static size_t CanvasNodeCount(const RenderNodeQueue& queue)
    {
        size_t count = 0;
        for (size_t i = 0; i < queue.GetNodeCount(); ++i)
            count += queue.GetNode(i).drawCallback == &RenderCanvasSubBatches ? 1 : 0;
        return count;
    }
    // The camera's cull and node preparation, then every node drawn through the camera's matrices with
    // its material's first pass:
    // the scene's other nodes first, the canvas nodes after them in their order.
    void DrawCameraFrame(Camera& camera, RenderNodeQueue& queue)
    {
        CullResults results;
        camera.Cull(results);
        PrepareRenderNodeQueue(results, 0, queue);
        // The matrices are set by hand, as no render loop runs here to take them from the camera.
        m_GLES->SetProjectionMatrix(camera.GetProjectionMatrix());
        m_GLES->SetViewMatrix(camera.GetWorldToCameraMatrix());
        const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color) |
                                  ChannelBit(VertexAttribute::UV0);
        // The queue is walked twice: the first round skips the canvas nodes and the second skips
        // all others. The canvas is thus drawn over the scene wherever its nodes stand in the
        // queue.
        for (int canvasPass = 0; canvasPass < 2; ++canvasPass)
            for (size_t i = 0; i < queue.GetNodeCount(); ++i)
            {
                const RenderNode& node = queue.GetNode(i);
                if ((node.drawCallback == &RenderCanvasSubBatches) != (canvasPass == 1))
                    continue;
                // The loop's steps: the material's pass, the node's own properties, the node's draw.
                m_GLES->SetWorldMatrix(node.localToWorld);
                // A node without a callback, or whose material pass cannot be applied, is left out
                // and the rest of the queue goes on.
                if (node.drawCallback == nullptr || !ApplyRenderNodeMaterialPass(*m_GLES, node, 0, nullptr))
                    continue;
                // The pointer is read as a single property sheet only when the flag for several is
                // clear; with the flag set, the cast would be wrong.
                if (node.customProperties != nullptr && (node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) == 0)
                    m_GLES->ApplyPropertySheet(*static_cast<const ShaderPropertySheet*>(node.customProperties));
                node.drawCallback(queue, static_cast<uint32_t>(i), channels, 0);
            }
    }
    bool m_MadePassContext = false;

    // The plane distance is measured from the camera, so a canvas at 50 is in front of a mesh at
    // 80.
    Canvas& CameraCanvas(Camera& camera, float planeDistance)
    {
        Canvas& canvas = MakeCanvas("CameraCanvas", CanvasRenderMode::ScreenSpaceCamera);
        canvas.SetWorldCamera(&camera);
        canvas.SetPlaneDistance(planeDistance);
        return canvas;
    }
};

// The canvas fills the camera's view at its plane distance, a quad of 100 canvas units is 100 pixels.
TEST_F(CanvasNodeTest, ACameraCanvasInFrontOfAMeshQueuesOneNodePerBatchAndDrawsOverIt)
{
    CreateBuiltinTextures();
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    Canvas& canvas = CameraCanvas(camera, 50.0f);
    // Negative on purpose, so that the sorting value checked below has to handle orders under
    // zero.
    canvas.SetSortingOrder(-7);
    // A second material splits the two quads into two batches, and so into two renderers and two
    // nodes.
    Material& first = UIMaterial();
    Material& second = UIMaterial();
    CanvasRenderer& green = Drawn("Green", &TransformOf(canvas), first, 100.0f);
    const float greenColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    green.SetColor(greenColour);
    green.SetTexture(GetWhiteTexture());
    CanvasRenderer& blue = Drawn("Blue", &TransformOf(canvas), second, 100.0f);
    const float blueColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    blue.SetColor(blueColour);
    blue.SetTexture(GetWhiteTexture());
    // The quad covers x from -250 to -150 and y from -150 to -50; the pixel sampled at (-200,
    // -100) is its middle.
    TransformOf(blue).SetLocalPosition(Vector3f(-250.0f, -150.0f, 0.0f));

    // The scene: a red square behind the canvas over the whole view.
    Mesh& square = MakeMesh(1, 400.0f);
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    square.SetColors32(red, 4);
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    square.SetUv(0, uvs, 2, 4);
    Material& meshMaterial = UIMaterial();
    // Its colour is its vertices' alone: the sample add lifts whatever texture it samples to white.
    ShaderPropertySheet lift(kMemShader);
    lift.SetVector(FastPropertyName::ToID("_TextureSampleAdd"), Vector4f(1, 1, 1, 0), 0);
    Matrix4x4f place;
    // The square spans -200 to 200 at depth 80, beyond the canvas's plane at 50.
    place.SetTranslate(Vector3f(-200.0f, -200.0f, 80.0f));
    ASSERT_NE(DrawMeshImmediate(&square, 0, place, &meshMaterial, 0, &camera, &lift, ShadowCastingMode::Off, false, 0,
                                0, 0),
              nullptr);

    RunCanvasFrame();
    // The batch list is read next, so the canvas's jobs have to be finished first.
    WaitForCanvasJobs(canvas);
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 2u) << "two materials, two batches";
    GetCanvasManager()->EmitGeometryForCamera(camera);
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = CanvasRenderersOf(camera);
    ASSERT_EQ(renderers.size(), 2u);
    // Layer and order are each raised by 32768, so that signed values compare correctly as
    // unsigned ones. Layer 0 gives 0x8000 and order -7 gives 32761, or 0x7FF9, so the low half is
    // 0x80007FF9 beneath twenty set bits.
    const uint64_t sorting = (uint64_t(0xFFFFFu) << 44) | (uint64_t(32768) << 16) | uint64_t(-7 + 32768);
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(renderers[i]->GetOrder(), i + 1) << "the counter is raised before each renderer";
        EXPECT_EQ(renderers[i]->GetSortingData(), sorting);
        EXPECT_EQ(renderers[i]->GetSubBatches().size(), 1u);
    }
    // The lowest layer with the highest order still sorts before the highest layer with the lowest
    // order: 0x0000FFFF against 0xFFFF0000. The layer always outweighs the order.
    EXPECT_EQ(GetCanvasBatchSortingData(-32768, 32767), (uint64_t(0xFFFFFu) << 44) | 0x0000FFFFu);
    EXPECT_EQ(GetCanvasBatchSortingData(32767, -32768), (uint64_t(0xFFFFFu) << 44) | 0xFFFF0000u);
    // One listener for each renderer; through it a renderer learns that its canvas is going.
    EXPECT_EQ(canvas.GetDestroyListenerCount(), 2u);

    ClearBackBuffer();
    RenderNodeQueue queue(kMemRenderer);
    DrawCameraFrame(camera, queue);
    EXPECT_EQ(CanvasNodeCount(queue), 2u) << "one node per batch";
    EXPECT_EQ(m_GLES->drawnIndexBuffers.size(), 3u) << "the mesh and the two batches";
    // The value has to reach the nodes unchanged from the renderers they were made from.
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
        if (queue.GetNode(i).drawCallback == &RenderCanvasSubBatches)
            EXPECT_EQ(queue.GetNode(i).sortingData, sorting);
    const int32_t cx = m_Width / 2, cy = m_Height / 2;
    EXPECT_PRED3(Within, Pixel(cx + 50, cy + 50), 0x00FF00FFu, 2) << "the first batch over the mesh";
    EXPECT_PRED3(Within, Pixel(cx - 200, cy - 100), 0x0000FFFFu, 2) << "the second batch over the mesh";
    // Outside both quads but still on the square, which shows that the canvas didn't cover the
    // mesh elsewhere.
    EXPECT_PRED3(Within, Pixel(cx + 300, cy - 200), 0xFF0000FFu, 2) << "the mesh where no quad is";
    // The queue is emptied while the renderers behind its nodes still exist; TearDown clears those
    // later.
    queue.Clear();
    ResetBuiltinTextures();
}

// The two cameras stand in the same place, so what they receive depends on the canvases, on
// whether a camera is enabled and on which call is made.
TEST_F(CanvasNodeTest, WhichCamerasGetNodes)
{
    Camera& own = MakeCamera(Vector3f(0, 0, 0));
    Camera& other = MakeCamera(Vector3f(0, 0, 0));
    Material& material = UIMaterial();
    Canvas& cameraCanvas = CameraCanvas(own, 50.0f);
    Drawn("C", &TransformOf(cameraCanvas), material);
    Canvas& world = MakeCanvas("World", CanvasRenderMode::WorldSpace);
    Drawn("W", &TransformOf(world), material);
    // A camera canvas with no renderers. It makes no batches, so it must add nothing to any count
    // below.
    Canvas& nothing = CameraCanvas(own, 60.0f);
    RunCanvasFrame();
    ASSERT_TRUE(nothing.GetBatchData().batches.empty());
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(own.GetInstanceID());
    ids.push_back(other.GetInstanceID());

    struct Case
    {
        const char* name;
        bool otherEnabled;
        bool onRequest;
        size_t ownNodes;
        size_t otherNodes;
    };
    // The first camera's two are its own canvas and the world canvas; the second camera's one is
    // the world canvas. In the last case only the second camera is asked for, so the first gets
    // none.
    const Case cases[] = {
        {"a world canvas for every camera, a camera canvas for its own", true, false, 2, 1},
        {"a disabled camera gets none", false, false, 2, 0},
        {"unless it is rendered on request", false, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        other.SetEnabled(c.otherEnabled);
        // The call for a single camera serves it even when it is disabled, while the call for a
        // list passes over disabled ones.
        if (c.onRequest)
            GetCanvasManager()->EmitGeometryForCamera(other);
        else
            GetCanvasManager()->EmitGeometryForCameras(ids, -1);
        EXPECT_EQ(CanvasRenderersOf(own).size(), c.ownNodes) << c.name;
        EXPECT_EQ(CanvasRenderersOf(other).size(), c.otherNodes) << c.name;
        // Emptied after each case; otherwise the renderers of one case would be counted again in
        // the next.
        ClearAllIntermediateRenderers();
    }
    // With display 1 the same list gives nothing, although -1 served these cameras above: -1 does
    // not narrow the choice to one display.
    GetCanvasManager()->EmitGeometryForCameras(ids, 1);
    EXPECT_TRUE(CanvasRenderersOf(own).empty()) << "no camera targets display 1";

    // A batch whose material is gone makes no node.
    GetCanvasManager()->EmitGeometryForCamera(own);
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = CanvasRenderersOf(own);
    ASSERT_EQ(renderers.size(), 2u);
    // Destroyed after the renderers are made and before the nodes are. The material is looked up
    // again for each node, so both renderers stay in the list and yield none.
    DestroySingleObject(&material);
    RenderNodeQueue queue(kMemRenderer);
    CullResults results;
    own.Cull(results);
    PrepareRenderNodeQueue(results, 0, queue);
    EXPECT_EQ(CanvasNodeCount(queue), 0u);
    queue.Clear();
}

// A node is drawn long after it is made, so it cannot rely on the keyword still being set on the
// material. It has to carry the material's state from the moment it was made.
TEST_F(CanvasNodeTest, AClippedBatchSwitchesTheKeywordOnlyWhileItsNodeIsMade)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    Canvas& canvas = CameraCanvas(camera, 50.0f);
    Material& plain = UIMaterial();
    Drawn("Clipped", &TransformOf(canvas), plain).EnableRectClipping(Rectf(0, 0, 5, 5));
    RunCanvasFrame();
    GetCanvasManager()->EmitGeometryForCamera(camera);
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = CanvasRenderersOf(camera);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_TRUE(renderers[0]->GetUsesClipRect());
    RenderNodeQueue queue(kMemRenderer);
    CullResults results;
    camera.Cull(results);
    // The keyword is on only inside this call, while the node takes its material data; both checks
    // below look at the two sides of that.
    PrepareRenderNodeQueue(results, 0, queue);
    ASSERT_EQ(CanvasNodeCount(queue), 1u);
    EXPECT_FALSE(plain.IsKeywordEnabled(UIShaderNames::kClipRectKeyword)) << "unchanged after the node is made";
    // The node keeps the material as it was while the node was made: with the keyword.
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        if (node.drawCallback != &RenderCanvasSubBatches)
            continue;
        ASSERT_GE(node.materialCount, 1);
        // The material data held by the node is separate from what the material shows now: here
        // the keyword is on, while the material reports it off.
        const SharedMaterialData* snapshot = node.materials[0].sharedMaterialData;
        ASSERT_NE(snapshot, nullptr);
        // The keyword is resolved through the shader's own keyword space, which gives the stored
        // bits their meaning.
        EXPECT_TRUE(ShaderKeywordSpace::IsKeywordEnabled(m_Shader->GetKeywordSpace(), snapshot->keywords,
                                                         UIShaderNames::kClipRectKeyword));
    }
    queue.Clear();
}

TEST_F(CanvasNodeTest, ACameraCanvasWithEmptyBoundsQueuesNothing)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    Canvas& canvas = CameraCanvas(camera, 50.0f);
    Material& material = UIMaterial();
    Drawn("A", &TransformOf(canvas), material);
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 1u);
    // A batch whose geometry bounds nothing (as a canvas of degenerate quads).
    canvas.GetBatchData().bounds = MinMaxAABB();
    // Makes the canvas work out its bounds again from the emptied ones instead of using those it
    // already had.
    canvas.MarkBoundsDirty();
    uint16_t counter = 0;
    // Called directly with a counter of its own, so that the count can be seen even though no
    // renderer comes out.
    CreateIntermediateRenderers(canvas, &camera, counter, false);
    EXPECT_TRUE(CanvasRenderersOf(camera).empty());
    EXPECT_EQ(counter, 1u) << "the batch still counts";
    // Listeners are added only for renderers that are made, so a skipped batch leaves none behind
    // on the canvas.
    EXPECT_EQ(canvas.GetDestroyListenerCount(), 0u);
}

// The canvas goes while its nodes wait in the camera's queue: the renderers release through the
// listener, the nodes draw nothing, and the queue's and lists' clean-ups free nothing twice.
TEST_F(CanvasNodeTest, ACanvasDestroyedWhileItsNodesWaitReleasesThroughItsListeners)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    Canvas& canvas = CameraCanvas(camera, 50.0f);
    Material& first = UIMaterial();
    Material& second = UIMaterial();
    Drawn("A", &TransformOf(canvas), first);
    Drawn("B", &TransformOf(canvas), second);
    RunCanvasFrame();
    GetCanvasManager()->EmitGeometryForCamera(camera);
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = CanvasRenderersOf(camera);
    ASSERT_EQ(renderers.size(), 2u);
    RenderNodeQueue queue(kMemRenderer);
    CullResults results;
    camera.Cull(results);
    // The nodes are made while the canvas is alive, so they hold references to renderers that lose
    // their geometry below.
    PrepareRenderNodeQueue(results, 0, queue);
    ASSERT_EQ(CanvasNodeCount(queue), 2u);

    // Tells the listeners at once. The renderers themselves stay in the camera's list, which is
    // why they can still be inspected below.
    DestroyObjectHighLevel(&canvas.GetGameObject());
    for (CanvasBatchIntermediateRenderer* renderer : renderers)
    {
        EXPECT_EQ(renderer->GetGeometry(), nullptr);
        EXPECT_TRUE(renderer->GetSubBatches().empty());
        EXPECT_FALSE(renderer->IsListening());
    }
    m_GLES->drawnIndexBuffers.clear();
    // Calls the draws directly, with no material pass applied: the point is that each callback
    // notices the released geometry and returns without drawing.
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
        if (queue.GetNode(i).drawCallback != nullptr)
            queue.GetNode(i).drawCallback(queue, static_cast<uint32_t>(i), 0, 0);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty()) << "the nodes of a destroyed canvas draw nothing";
    // The nodes are cleared first and then the renderers they came from. Both clean-ups run after
    // the canvas has already released its part.
    queue.Clear();
    ClearAllIntermediateRenderers();
}

// With no batches the root has no placeholders to mark where its nested canvases belong, so they
// are queued in the order of its nested list.
TEST_F(CanvasNodeTest, ACameraCanvasWithoutBatchesQueuesItsNestedCanvasesInOrder)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    Canvas& root = CameraCanvas(camera, 50.0f);
    Material& material = UIMaterial();
    Canvas& a = MakeCanvas("A", CanvasRenderMode::ScreenSpaceCamera, &TransformOf(root));
    Canvas& b = MakeCanvas("B", CanvasRenderMode::ScreenSpaceCamera, &TransformOf(root));
    Drawn("InA", &TransformOf(a), material);
    Drawn("InB", &TransformOf(b), material);
    RunCanvasFrame();
    RunCanvasFrame();
    WaitForCanvasJobs(root);
    ASSERT_TRUE(root.GetBatchData().batches.empty());
    GetCanvasManager()->EmitGeometryForCamera(camera);
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = CanvasRenderersOf(camera);
    const dynamic_array<Canvas*>& nested = root.GetNestedCanvases();
    ASSERT_EQ(nested.size(), 2u);
    ASSERT_EQ(renderers.size(), 2u);
    // Compared with the nested list rather than with a and b, so the test holds whichever of them
    // the list puts first.
    EXPECT_EQ(renderers[0]->GetGeometry(), nested[0]->GetBatchData().geometry);
    EXPECT_EQ(renderers[1]->GetGeometry(), nested[1]->GetBatchData().geometry);
    // One counter runs on through all the nested canvases. If each started again at 1, their draws
    // could not be put in order.
    EXPECT_EQ(renderers[0]->GetOrder(), 1u);
    EXPECT_EQ(renderers[1]->GetOrder(), 2u);
}
