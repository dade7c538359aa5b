// Command buffers on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a
// camera's buffer at "after opaque" that draws meshes into a temporary target and blits it to the
// camera's target gives the picture of the same draws made directly; a buffer's passes, by index or
// all of them, with a bad index reported once; an instanced draw of quads gives the picture of the
// quads drawn one by one, and an indirect one as many layers as its argument buffer asks; texture
// copies read back through a blit; procedural draws counted.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// Adds to the forward loop fixture what command buffers need: a render buffer manager for
// temporaries, the blit shader, and meshes that live until the test ends.
class CommandBufferGLESTest : public ForwardLoopGLESTest
{
protected:
    CommandBufferGLESTest() = default;
    explicit CommandBufferGLESTest(GLContextLevel level) : ForwardLoopGLESTest(level) {}
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before anything is built on a half-made fixture.
        if (HasFatalFailure())
            return;
        // A manager that already exists is used as it is. The flag makes TearDown clean up only
        // one that this fixture made.
        if (GetRenderBufferManager() == nullptr)
        {
            InitializeRenderBufferManager();
            m_MadeManager = true;
        }
        LoadBuiltin("Internal-Blit.shader");
        // The capability record is final once the device is made: the engine's callback runs then.
        UpdateInstancingCaps();
    }
    // Undoes SetUp in reverse: meshes and manager go before the base fixture takes down its own
    // part. The instancing capabilities are updated after that, so they no longer describe this
    // test's device.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        if (m_MadeManager)
            CleanupRenderBufferManager();
        ForwardLoopGLESTest::TearDown();
        UpdateInstancingCaps();
    }
    // A square of side `side` around the origin, its corners coloured red, green, blue and white.
    Mesh& MakeSquare(float side)
    {
        Mesh* mesh = Mesh::CreateMesh("Square");
        // The fixture owns the mesh from here on; callers get a reference that holds until
        // TearDown.
        m_Meshes.push_back(mesh);
        // A side of 0.6 gives corners at -0.3 and 0.3 on both axes.
        const float h = side * 0.5f;
        const Vector3f positions[4] = {Vector3f(-h, -h, 0.0f), Vector3f(-h, h, 0.0f), Vector3f(h, h, 0.0f),
                                       Vector3f(h, -h, 0.0f)};
        const uint8_t colours[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        mesh->SetVertices(positions, 4);
        mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours, 4);
        // Two triangles share the diagonal from corner 0 to corner 2. The indirect draw test
        // relies on this count of 6 in its argument words.
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, MeshTopology::Triangles));
        mesh->RecalculateBounds();
        return *mesh;
    }
    // The depth is fixed at 2, so squares differ in x and y only.
    static Matrix4x4f At(float x, float y)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, y, 2.0f));
        return matrix;
    }

    // Raw pointers owned by the fixture: each mesh is destroyed once, in TearDown.
    std::vector<Mesh*> m_Meshes;
    bool m_MadeManager = false;
};

// The device at ES 3.2 rather than the player's ES 3.0: compute buffers and indirect draws exist.
class CommandBufferES32GLESTest : public CommandBufferGLESTest
{
protected:
    CommandBufferES32GLESTest() : CommandBufferGLESTest(kGfxLevelES32) {}
};

// Sizes are compared first, so the loop can index both images with one counter. The tolerance is
// inclusive: with 2, values of 100 and 102 match and 100 and 103 do not. The casts to int let the
// difference go negative instead of wrapping.
bool ImagesWithin(const BackBufferImage& a, const BackBufferImage& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i])) > tolerance)
            return false;
    return true;
}
} // namespace

// Renders two frames with one camera: the first draws through the command buffer, the second
// repeats the draws by hand in the camera's OnPostRender callback. The two pictures read back must
// agree.
TEST_F(CommandBufferGLESTest, ABufferAfterOpaqueDrawingIntoATemporaryAndBlittingGivesTheDirectDrawsPicture)
{
    Mesh& square = MakeSquare(0.6f);
    Material& tinted = MakeMaterial(LoadUnlit(false), ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    Material& plain = MakeMaterial(LoadUnlit(false), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // An opaque quad the camera draws itself: the blit covers it in both pictures.
    AddQuad(plain, QuadShape{-1.0f, -1.0f, 1.0f, 1.0f, 3.0f, 0x808080FFu});
    // The temporary gets the size of the back buffer, so that the blit does not have to scale.
    const int32_t width = static_cast<int32_t>(m_BackBufferSize.x);
    const int32_t height = static_cast<int32_t>(m_BackBufferSize.y);
    const int32_t tempName = FastPropertyName::ToID("_CommandBufferGLESTemp");

    // The buffer's picture.
    Camera& camera = MakeOrthoCamera("Cam");
    RenderingCommandBuffer buffer;
    buffer.SetName("AfterOpaque");
    // The order of the commands matters: the temporary must exist before it is set as target, and
    // the blit reads it by name, so its release comes last.
    buffer.AddGetTemporaryRT(tempName, width, height, 24, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
    RenderTargetIdentifier temporary;
    temporary.nameID = tempName;
    buffer.AddSetRenderTarget(temporary, 0, 0, 0, 0);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    buffer.AddClearRenderTarget(true, true, black, 1.0f);
    // Pass -1 asks for every pass and the next draw for pass 0 alone, so both ways of naming a
    // pass take part. The direct version applies pass 0 for both squares.
    buffer.AddDrawMesh(&square, At(-0.4f, 0.2f), &tinted, 0, -1, nullptr);
    buffer.AddDrawMesh(&square, At(0.5f, -0.3f), &plain, 0, 0, nullptr);
    RenderTargetIdentifier cameraTarget;
    cameraTarget.type = CommandTargetType::kCameraTarget;
    const float unit[2] = {1.0f, 1.0f};
    const float zero[2] = {0.0f, 0.0f};
    buffer.AddBlit(nullptr, &temporary, cameraTarget, nullptr, -1, unit, zero, 0, 0);
    buffer.AddReleaseTemporaryRT(tempName);
    camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, &buffer);
    m_Log.Clear();
    RenderFrame();
    EXPECT_EQ(buffer.GetExecutionCount(), 1u);
    // Read before the second RenderFrame, which draws over this picture.
    const BackBufferImage throughBuffer = ReadBack();
    // Without this the second frame would run the buffer as well and the comparison would prove
    // nothing.
    camera.RemoveAllCommandBuffers();
    // Any message logged during the frame fails the test, and its text is shown.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        ADD_FAILURE() << entry.message;

    // The same draws made by the test at the end of the camera's render.
    OnMessage("Cam", "OnPostRender", [&](Camera& rendering) {
        RenderTextureDescriptor desc;
        desc.width = width;
        desc.height = height;
        desc.depthFormat = kRTDepth24;
        desc.flags = 0xA2u;
        RenderTexture* temp = GetRenderBufferManager()->GetTempBuffer(desc);
        // A failed ASSERT returns from this callback only, not from the test, and it needs the
        // callback to return void.
        ASSERT_NE(temp, nullptr);
        // Kept so that the camera's own target can be made active again after the blit, which
        // binds its own destination.
        RenderTexture* previous = RenderTexture::GetActive();
        RenderTexture::SetActive(temp);
        m_GLES->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        ShaderPassContext& context = GetShaderPassContextOrFallback();
        // DrawMesh takes no material, so the pass applied last decides how it looks. Each square
        // needs its own ApplyPass directly before it.
        ASSERT_TRUE(tinted.ApplyPass(*m_GLES, 0, 0, context));
        DrawUtil::DrawMesh(0xFFFFFFFFu, square, 0, At(-0.4f, 0.2f));
        ASSERT_TRUE(plain.ApplyPass(*m_GLES, 0, 0, context));
        DrawUtil::DrawMesh(0xFFFFFFFFu, square, 0, At(0.5f, -0.3f));
        ImageFilters::BlitTexture(context, temp, rendering.GetCurrentTargetTexture(), 0, 0, Vector2f(1, 1),
                                  Vector2f(0, 0), BlitFlags::kBindDestination | BlitFlags::kSetMainTexture);
        RenderTexture::SetActive(previous);
        GetRenderBufferManager()->ReleaseTempBuffer(temp);
    });
    RenderFrame();
    const BackBufferImage direct = ReadBack();

    EXPECT_TRUE(ImagesWithin(throughBuffer, direct, 2));
    // The squares are there, on black where the camera's grey quad was.
    EXPECT_FALSE(PixelsWithin(WorldPixel(-0.4f, 0.2f), 0x000000FFu, 20)) << std::hex << WorldPixel(-0.4f, 0.2f);
    EXPECT_FALSE(PixelsWithin(WorldPixel(0.5f, -0.3f), 0x000000FFu, 20)) << std::hex << WorldPixel(0.5f, -0.3f);
    // This point lies above both squares: the first spans y from -0.1 to 0.5 and the second from
    // -0.6 to 0. Black here shows that the cleared temporary replaced the grey quad.
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.8f), 0x000000FFu));
    // GL holds an error until it is asked for, so one check at the end also catches errors raised
    // earlier in the test.
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("command buffer frame", __FILE__, __LINE__));
}

// Runs each buffer twice through ExecuteCommandBuffer without a camera, so the draw counter sees
// only the buffer's own draws.
TEST_F(CommandBufferGLESTest, AllPassesDrawForMinusOneAndAPassOutOfRangeIsReportedOnceAndDrawsNothing)
{
    BuiltinShaderSource source = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    source.resourceName = "Test-TwoPassUnlit.shader";
    source.shaderName = "Test/TwoPassUnlit";
    // The second pass is a copy of the first, which makes indices 0 and 1 valid and 7 invalid.
    // Pushing an element of the same vector is allowed: push_back copes with the reallocation.
    source.passes.push_back(source.passes[0]);
    Material& material = MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Mesh& square = MakeSquare(0.5f);
    // The draws are counted for one execution, the messages for both together.
    struct Case
    {
        int32_t pass;
        uint32_t draws;
        size_t messages;
    };
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    RenderNodeQueue queue(kMemTempAlloc);
    // Pass -1 draws both passes, so two executions give 4 draws; pass 1 gives 2. Pass 7 gives
    // none, and one message over both.
    for (const Case& c : {Case{-1, 2, 0}, Case{1, 1, 0}, Case{7, 0, 1}})
    {
        SCOPED_TRACE(c.pass);
        RenderingCommandBuffer buffer;
        buffer.AddDrawMesh(&square, At(0.0f, 0.0f), &material, 0, c.pass, nullptr);
        m_Log.Clear();
        const uint32_t before = m_GLES->GetStats().drawCalls;
        ExecuteCommandBuffer(buffer, context, queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
        // The second execution is what tests the word once: it must skip the bad pass again
        // without logging again.
        ExecuteCommandBuffer(buffer, context, queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
        // The counter runs on over the device's life, so only its growth since the reading before
        // the executions counts.
        EXPECT_EQ(m_GLES->GetStats().drawCalls - before, 2 * c.draws);
        EXPECT_EQ(CountLogEntries(m_Log, "RenderingCommandBuffer: invalid pass index 7 in DrawMesh"), c.messages);
        queue.Clear();
    }
}

// Compares a frame with one instanced draw to a frame with four single draws, by picture and by
// number of draw calls. It then runs the instanced buffer again with instancing switched off in
// the material.
TEST_F(CommandBufferGLESTest, AnInstancedDrawOfQuadsGivesThePictureOfTheQuadsDrawnOneByOne)
{
    Mesh& square = MakeSquare(0.25f);
    Material& material = MakeMaterial(LoadBuiltin("Unlit-VertexColor.shader"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    material.SetEnableInstancingVariants(true);
    // With a side of 0.25 and centres 0.5 apart in x the squares do not overlap, and the origin
    // stays uncovered, which the check for black there depends on.
    const Vector2f places[4] = {Vector2f(-0.75f, 0.5f), Vector2f(-0.25f, -0.5f), Vector2f(0.25f, 0.5f),
                                Vector2f(0.75f, -0.5f)};
    Matrix4x4f matrices[4];
    for (int i = 0; i < 4; ++i)
        matrices[i] = At(places[i].x, places[i].y);
    ShaderPropertySheet instances(kMemTempAlloc);
    // AddDrawMeshInstanced is given no instance count. This array of 4 matrices, one for each
    // square, is all that tells the instances apart.
    instances.SetArrayProperty(FastPropertyName::ToID("quarn_ObjectToWorldArray"), ShaderPropertyKind::Matrix, matrices, 4);

    Camera& camera = MakeOrthoCamera("Cam");
    RenderingCommandBuffer instanced;
    instanced.AddDrawMeshInstanced(&square, 0, &material, -1, instances);
    camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, &instanced);
    m_Log.Clear();
    // The whole frame is counted, including whatever else the camera draws. That share is the same
    // in both frames and drops out when the two counts are subtracted.
    const uint32_t before = m_GLES->GetStats().drawCalls;
    RenderFrame();
    const uint32_t instancedDraws = m_GLES->GetStats().drawCalls - before;
    const BackBufferImage once = ReadBack();
    // The camera was given the address of a local buffer, and the next frame is to run only the
    // single draws.
    camera.RemoveAllCommandBuffers();
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        ADD_FAILURE() << entry.message;

    RenderingCommandBuffer single;
    for (const Matrix4x4f& matrix : matrices)
        single.AddDrawMesh(&square, matrix, &material, 0, -1, nullptr);
    camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, &single);
    const uint32_t beforeSingle = m_GLES->GetStats().drawCalls;
    RenderFrame();
    const uint32_t singleDraws = m_GLES->GetStats().drawCalls - beforeSingle;
    const BackBufferImage oneByOne = ReadBack();
    camera.RemoveAllCommandBuffers();

    // If the rest of the frame takes n draws, the frames take n + 1 and n + 4, which leaves 3.
    EXPECT_EQ(singleDraws - instancedDraws, 3u) << "four quads in one draw";
    EXPECT_TRUE(ImagesWithin(once, oneByOne, 2));
    for (const Vector2f& place : places)
        EXPECT_FALSE(PixelsWithin(WorldPixel(place.x, place.y), 0x000000FFu, 20)) << place.x << " " << place.y;
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), 0x000000FFu));

    // A material without instancing draws nothing and says why, once.
    material.SetEnableInstancingVariants(false);
    material.SetName("NotInstanced");
    // The same buffer, recorded while instancing was on, is refused now, so the material is
    // examined when the buffer is executed and not when it is recorded.
    camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, &instanced);
    m_Log.Clear();
    RenderFrame();
    // The second frame shows that the message is not repeated.
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(WorldPixel(places[0].x, places[0].y), 0x000000FFu));
    EXPECT_EQ(CountLogEntries(m_Log, "CommandBuffer: material 'NotInstanced' cannot be used with DrawMeshInstanced "
                                     "because it doesn't enable instancing."),
              1u);
    camera.RemoveAllCommandBuffers();
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("instanced command buffer", __FILE__, __LINE__));
}

// Additive and without a depth test, so that every instance drawn adds its colour: the picture
// tells how many instances the argument buffer's count gave.
TEST_F(CommandBufferES32GLESTest, AnIndirectInstancedDrawDrawsAsManyInstancesAsItsArgumentBufferSays)
{
    // Without these two capabilities nothing below could work, so the test stops here instead of
    // failing in every case.
    ASSERT_TRUE(GetGraphicsCaps().m_HasComputeShaders);
    ASSERT_TRUE(m_GLES->GetApi().GetCaps().hasIndirectDraw);
    BuiltinShaderSource source = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    source.resourceName = "Test-AdditiveIndirect.shader";
    source.shaderName = "Test/AdditiveIndirect";
    source.passes[0].depthTest = 8.0f; // always
    source.passes[0].depthWrite = false;
    Shader& shader = LoadShader(source, [](Shader& written) {
        SerializedShaderRTBlendState& blend = written.GetParsedForm()->m_SubShaders[0].m_Passes[0].m_State.rtBlend[0];
        blend.srcBlend.val = 1.0f;  // one
        blend.destBlend.val = 1.0f; // one
    });
    // The most layers drawn in any case are 2 + 2 = 4, and 4 times 0.25 just reaches 1.0. A
    // brighter tint would saturate, and one layer more would no longer change the picture.
    Material& material = MakeMaterial(shader, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
    material.SetEnableInstancingVariants(true);
    Mesh& square = MakeSquare(0.5f);
    Camera& camera = MakeOrthoCamera("Cam");
    // The count of 0 checks that an indirect draw may add nothing: only the direct draw before it
    // is then seen.
    for (const uint32_t instances : {2u, 0u, 1u})
    {
        SCOPED_TRACE(instances);
        // Five elements of 4 bytes match the 20 bytes of words. The buffer has to outlive
        // RenderFrame, since that is when the draw reads it.
        ComputeBuffer arguments(5, 4, kComputeBufferIndirectArguments, 0);
        ASSERT_TRUE(arguments.HasDeviceBuffer());
        // This is the layout of an indexed indirect draw: 6 indices for the square's two
        // triangles, then the instance count, then the start offsets, which are all 0.
        const uint32_t words[5] = {6, instances, 0, 0, 0};
        arguments.SetData(words, sizeof(words), 0);

        // The direct draw before the indirect one sets the object matrix the instances share.
        RenderingCommandBuffer indirect;
        indirect.SetName("Indirect");
        indirect.AddDrawMesh(&square, At(0.0f, 0.0f), &material, 0, -1, nullptr);
        indirect.AddDrawMeshInstancedIndirect(&square, 0, &material, 0, arguments, 0, nullptr);
        camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, &indirect);
        m_Log.Clear();
        RenderFrame();
        const BackBufferImage fromArguments = ReadBack();
        // Sampled now, because the frames that layered renders below replace this picture.
        const uint32_t centre = WorldPixel(0.0f, 0.0f);
        camera.RemoveAllCommandBuffers();
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            ADD_FAILURE() << entry.message;

        // One layer more and one fewer than the arguments ask for give other pictures.
        auto layered = [&](uint32_t layers) {
            // Local to the lambda, so it must be taken off the camera again before the lambda
            // returns. With 0 layers it is an empty buffer and the frame shows no square.
            RenderingCommandBuffer direct;
            for (uint32_t i = 0; i < layers; ++i)
                direct.AddDrawMesh(&square, At(0.0f, 0.0f), &material, 0, -1, nullptr);
            camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, &direct);
            RenderFrame();
            camera.RemoveAllCommandBuffers();
            return ReadBack();
        };
        // The extra layer is the direct draw recorded before the indirect one. For 2 instances the
        // picture must equal 3 layers and differ from 4 and from 2.
        EXPECT_TRUE(ImagesWithin(fromArguments, layered(instances + 1), 2));
        EXPECT_FALSE(ImagesWithin(fromArguments, layered(instances + 2), 2));
        EXPECT_FALSE(ImagesWithin(fromArguments, layered(instances), 2));
        EXPECT_FALSE(PixelsWithin(centre, 0x000000FFu, 20)) << "the square is drawn";
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("indirect command buffer", __FILE__, __LINE__));
}

// Clears one temporary to red and another to blue, copies red over blue, and blits only the blue
// one to the camera's target. Red on the screen can therefore have come only through the copy.
TEST_F(CommandBufferGLESTest, CopiesOfATemporaryReadBackThroughABlitWholeOrAsARegion)
{
    const int32_t width = static_cast<int32_t>(m_BackBufferSize.x);
    const int32_t height = static_cast<int32_t>(m_BackBufferSize.y);
    const int32_t red = FastPropertyName::ToID("_CommandBufferCopyRed");
    const int32_t blue = FastPropertyName::ToID("_CommandBufferCopyBlue");
    RenderTargetIdentifier redTarget, blueTarget, cameraTarget;
    redTarget.nameID = red;
    blueTarget.nameID = blue;
    cameraTarget.type = CommandTargetType::kCameraTarget;
    // The expected colours are those of the left and the right half of the picture, written as
    // RGBA bytes: 0xFF0000FF is red and 0x0000FFFF is blue.
    struct Case
    {
        const char* what;
        bool region;
        uint32_t left, right;
    };
    Camera& camera = MakeOrthoCamera("Cam");
    for (const Case& c : {Case{"whole", false, 0xFF0000FFu, 0xFF0000FFu}, Case{"left half", true, 0xFF0000FFu, 0x0000FFFFu}})
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer buffer;
        const float redColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        const float blueColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // Each target is created, bound and cleared before the next, as a clear acts on the target
        // that is bound. The tuples hold the colours as pointers, so the two arrays must outlive
        // the loop.
        for (const auto& [name, target, colour] : {std::tuple{red, redTarget, redColor}, std::tuple{blue, blueTarget, blueColor}})
        {
            buffer.AddGetTemporaryRT(name, width, height, 0, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
            buffer.AddSetRenderTarget(target, 0, 0, 0, 0);
            // Only colour is cleared: these temporaries were asked for with 0 depth bits.
            buffer.AddClearRenderTarget(false, true, colour, 1.0f);
        }
        // The region starts at 0, 0 in both textures and covers half the width. At a width of 200,
        // columns 0 to 99 turn red and the rest stay blue.
        if (c.region)
            buffer.AddCopyTexture(redTarget, 0, 0, 0, 0, width / 2, height, blueTarget, 0, 0, 0, 0);
        else
            buffer.AddCopyTexture(redTarget, blueTarget);
        const float unit[2] = {1.0f, 1.0f};
        const float zero[2] = {0.0f, 0.0f};
        buffer.AddBlit(nullptr, &blueTarget, cameraTarget, nullptr, -1, unit, zero, 0, 0);
        camera.AddCommandBuffer(kCameraEventAfterEverything, &buffer);
        m_Log.Clear();
        RenderFrame();
        camera.RemoveAllCommandBuffers();
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            ADD_FAILURE() << entry.message;
        // The samples are taken at a quarter and three quarters of the width, well away from the
        // edge of the copied region in the middle.
        EXPECT_TRUE(PixelsWithin(Pixel(0.25f, 0.5f), c.left)) << std::hex << Pixel(0.25f, 0.5f);
        EXPECT_TRUE(PixelsWithin(Pixel(0.75f, 0.5f), c.right)) << std::hex << Pixel(0.75f, 0.5f);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("copy command buffer", __FILE__, __LINE__));
}

// Two tables share one material with two passes: the first counts draws and messages of plain and
// indexed procedural draws, the second checks that refused indirect draws leave the draw counter
// alone.
TEST_F(CommandBufferGLESTest, ProceduralDrawsDrawEveryPassOrTheOneGivenAndReportABadPassOnce)
{
    BuiltinShaderSource source = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    source.resourceName = "Test-TwoPassProcedural.shader";
    source.shaderName = "Test/TwoPassProcedural";
    source.passes.push_back(source.passes[0]);
    Material& material = MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The draws are counted for one execution. A null message means that the log must stay empty.
    struct Case
    {
        const char* what;
        bool indexed;
        int32_t pass;
        uint32_t draws;
        const char* message;
    };
    // The indexed rows pass no index buffer, and with valid passes they are still expected to
    // draw, just like the plain ones.
    const Case cases[] = {
        {"procedural, every pass", false, -1, 2, nullptr},
        {"procedural, pass 1", false, 1, 1, nullptr},
        {"procedural, pass 7", false, 7, 0, "RenderingCommandBuffer: invalid pass index 7 in DrawProcedural"},
        {"indexed without indices, every pass", true, -1, 2, nullptr},
        {"indexed, pass 5", true, 5, 0, "RenderingCommandBuffer: invalid pass index 5 in DrawProceduralIndexed"},
    };
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    RenderNodeQueue queue(kMemTempAlloc);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer buffer;
        if (c.indexed)
            buffer.AddDrawProceduralIndexed(nullptr, At(0.0f, 0.0f), &material, c.pass, 0, 6, 2, nullptr);
        else
            buffer.AddDrawProcedural(At(0.0f, 0.0f), &material, c.pass, 0, 6, 2, nullptr);
        m_Log.Clear();
        const uint32_t before = m_GLES->GetStats().drawCalls;
        ExecuteCommandBuffer(buffer, context, queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
        ExecuteCommandBuffer(buffer, context, queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
        // For every pass this means 2 executions times 2 passes, so 4 draw calls.
        EXPECT_EQ(m_GLES->GetStats().drawCalls - before, 2 * c.draws);
        if (c.message != nullptr)
            EXPECT_EQ(CountLogEntries(m_Log, c.message), 1u);
        else
            for (const CapturedLogEntry& entry : m_Log.GetEntries())
                ADD_FAILURE() << entry.message;
    }

    // Indirect draws whose argument buffer the device cannot use are refused with a message and draw
    // nothing: a procedural draw by the draw layer's check, an instanced mesh draw whose buffer is gone
    // by the executor.
    ComputeBuffer arguments(5, 4, kComputeBufferIndirectArguments, 0);
    Mesh& square = MakeSquare(0.5f);
    // Switched on so that the instanced mesh draw is refused for its argument buffer and not
    // already for a material without instancing.
    material.SetEnableInstancingVariants(true);
    // The recorder is a plain function pointer, which only a lambda without captures converts to.
    // That is why the material, mesh and argument buffer come in as parameters. The messages are
    // counted over both executions.
    struct IndirectCase
    {
        const char* what;
        void (*record)(RenderingCommandBuffer&, Material&, Mesh&, const ComputeBuffer&);
        const char* message;
        size_t messages;
    };
    // The draw layer refuses each pass each time: 2 passes times 2 executions make the 4. The
    // executor reports the missing buffer once over both, which makes the 1.
    const IndirectCase indirect[] = {
        {"procedural indirect",
         [](RenderingCommandBuffer& b, Material& m, Mesh&, const ComputeBuffer& a) {
             b.AddDrawProceduralIndirect(Matrix4x4f::Identity, &m, -1, 0, a, 0, nullptr);
         },
         "Graphics.DrawProcedural", 4},
        {"instanced mesh indirect from a released buffer",
         [](RenderingCommandBuffer& b, Material& m, Mesh& mesh, const ComputeBuffer&) {
             // This buffer is destroyed when the lambda returns, after the draw is recorded and
             // before it is executed, so the execution meets a command whose argument buffer no
             // longer exists.
             const ComputeBuffer released(5, 4, kComputeBufferIndirectArguments, 0);
             b.AddDrawMeshInstancedIndirect(&mesh, 0, &m, 0, released, 0, nullptr);
         },
         "DrawMeshInstancedIndirect argument buffer", 1},
    };
    for (const IndirectCase& c : indirect)
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer buffer;
        buffer.SetName(c.what);
        c.record(buffer, material, square, arguments);
        m_Log.Clear();
        // Read before both executions and compared unchanged after them: a refused draw must not
        // reach the device.
        const uint32_t before = m_GLES->GetStats().drawCalls;
        ExecuteCommandBuffer(buffer, context, queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
        ExecuteCommandBuffer(buffer, context, queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
        queue.Clear();
        EXPECT_EQ(m_GLES->GetStats().drawCalls, before);
        size_t found = 0;
        // The expected text is only a fragment of the logged message, so it is searched for
        // anywhere in each entry.
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            found += std::strstr(entry.message.c_str(), c.message) != nullptr ? 1 : 0;
        EXPECT_EQ(found, c.messages) << "the draw layer's refusal each pass and time, the executor's once";
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("procedural command buffer", __FILE__, __LINE__));
}
