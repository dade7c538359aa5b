// The deferred shading loop on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe):
// a perspective camera draws "Diffuse" quads under ambient light, a directional and two point lights on
// the forward path and on the deferred shading path, and the two pictures agree within 2 of 255; the
// G-buffer holds the encodings the test works out, with a fifth target starting at one for a
// shadow-mask light; one and four render jobs draw the same G-buffer and picture; bad input draws what
// it can without throwing.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightVolumeMeshes.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredGLESTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace DeferredShadingGLESTestsCpp
{
using namespace DeferredGLESTestSupport;

// A colour texture read back as RGBA8, bottom row first.
struct TextureImage
{
    // Four bytes per pixel in red, green, blue, alpha order, rows packed without padding. It stays
    // empty, with both sizes zero, when there was no texture to read.
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
    // Compares the bytes and both sizes exactly, with no tolerance; two images that were never
    // filled are equal.
    bool operator==(const TextureImage&) const = default;
    // Packs a pixel as 0xRRGGBBAA. With a width of 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4
    // = 36. The coordinates must lie inside the image, so a caller first checks that the slot was
    // made. Red is widened to unsigned before its shift by 24, because it lands on the top bit.
    uint32_t At(int32_t x, int32_t y) const
    {
        const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
};

// Copies a whole target to the CPU. A null texture gives an empty image, which lets the capture
// below pass every slot through here whether or not the loop made it.
TextureImage ReadTexture(const RenderTexture* texture)
{
    TextureImage image;
    if (texture == nullptr)
        return image;
    image.width = texture->GetWidth();
    image.height = texture->GetHeight();
    // The buffer must have its full size before the read, which writes through a bare pointer.
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    ReadRenderTexture(*texture, 0, 0, image.width, image.height, image.rgba.data());
    return image;
}

// The G-buffer as the loop left it, read while the camera renders.
struct CapturedGBuffer
{
    TextureImage slots[kGBufferSlotCount];
    // Tells a target that was not there from one that was read back as zeros.
    bool made[kGBufferSlotCount] = {};
    size_t forwardCount = 0;
    int32_t stencil = -1; // the bound target's at its centre once the loop returned
};
// The hook that fills this is a free function with no fixture to write to, so the capture lives at
// namespace scope. Each run of the deferred loop overwrites it; a test that compares two frames
// has to copy the first capture before rendering the second.
CapturedGBuffer s_Captured;

// The stencil of the target bound for drawing, at the viewport's centre (-1 when it cannot be read).
int32_t ReadStencilAtCentre()
{
    // The viewport gives the pixel to sample: origin (0, 0) and size 640 x 360 would read (320,
    // 180).
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint draw = 0, previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    // Older errors are drained first, so that the check after the read reports on the bind and the
    // read alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // glReadPixels takes its data from the read framebuffer, while the loop's target is bound for
    // drawing, so that target is bound for reading for the length of one call and the previous
    // binding is put back.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(draw));
    uint8_t stencil = 0;
    // Core OpenGL ES does not promise stencil reads through glReadPixels; where the format is
    // refused, the error turns the result into -1, which no 8-bit stencil value can equal.
    glReadPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_STENCIL_INDEX,
                 GL_UNSIGNED_BYTE, &stencil);
    const bool readable = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return readable ? stencil : -1;
}


// Takes the place of the deferred loop in the render loop phases: it runs the real loop with the
// same arguments, then records what that left behind. The capture has to happen in here, while the
// camera's stack state still hands out the G-buffer targets by kind.
void RenderAndCaptureGBuffer(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& forward,
                             CullResults& cullResults, DeferredOutputs& outputs)
{
    DoDeferredRenderLoop(context, opaque, forward, cullResults, outputs);
    s_Captured = CapturedGBuffer();
    s_Captured.forwardCount = forward.size();
    // Read ahead of the textures, because it depends on the draw framebuffer and the viewport the
    // loop left bound.
    s_Captured.stencil = ReadStencilAtCentre();


    CameraStackRenderingState* stack = GetRenderManagerPtr()->GetCurrentStackState();
    // The position in this table is the G-buffer slot number, so the order has to follow the
    // slots; the tests index the capture by slot.
    const int32_t kinds[kGBufferSlotCount] = {kBuiltinTextureGBuffer0, kBuiltinTextureGBuffer1, kBuiltinTextureGBuffer2,
                                              kBuiltinTextureGBuffer3, kBuiltinTextureGBuffer4};
    for (int32_t slot = 0; slot < kGBufferSlotCount; ++slot)
    {
        // With no current stack state every slot counts as not made and its image stays empty.
        RenderTexture* texture = stack != nullptr ? stack->GetBuiltinRenderTexture(kinds[slot]) : nullptr;
        s_Captured.made[slot] = texture != nullptr;
        s_Captured.slots[slot] = ReadTexture(texture);
    }
}

// Takes a pixel packed as 0xRRGGBBAA and a channel from 0 (red) to 3 (alpha). For 0xCC9966FF,
// channel 1 shifts by 16 and gives 0x99, or 153.
int Channel(uint32_t pixel, int channel)
{
    return static_cast<int>((pixel >> (24 - 8 * channel)) & 0xFF);
}

class DeferredShadingGLESTest : public DeferredGLESTest
{
protected:
    // Hooks the capture in after the base fixture is up. A fatal assertion in the base SetUp
    // returns from that function alone, so the failure is tested here before going on. Clearing
    // the capture keeps a test from reading the previous test's frame.
    void SetUp() override
    {
        DeferredGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderLoopPhases().deferred = &RenderAndCaptureGBuffer;
        s_Captured = CapturedGBuffer();
    }

    // A back plane, two quads before it, ambient light, a directional light and two point lights.
    void MakeLitScene()
    {
        // At depth 6 a 60 degree view reaches 6 * tan(30 degrees) = 3.46 units up and down, so the
        // plane's 3.5 covers the full height. The three quads are also the three objects that the
        // refused G-buffer test expects in the forward list.
        AddQuad(*m_Diffuse, QuadShape{-6.0f, -3.5f, 6.0f, 3.5f, 6.0f});
        AddQuad(*m_Diffuse, QuadShape{-1.5f, -1.0f, -0.3f, 0.5f, 4.0f});
        AddQuad(*m_Diffuse, QuadShape{0.4f, -0.2f, 1.4f, 1.2f, 4.5f});
        MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), Normalize(Vector3f(0.3f, -0.4f, 1.0f)),
                  ColorRGBAf(1.0f, 0.9f, 0.8f, 1.0f), 0.5f);
        // The lamp is 3 units in front of the back plane with a range of 4, and the next one 2
        // units in front with a range of 3, so both reach the plane.
        MakeLight(LightType::kPoint, Vector3f(-1.0f, 0.5f, 3.0f), Vector3f(0, 0, 1), ColorRGBAf(1.0f, 0.5f, 0.2f, 1.0f),
                  1.2f, 4.0f);
        MakeLight(LightType::kPoint, Vector3f(1.5f, -0.5f, 4.0f), Vector3f(0, 0, 1), ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f),
                  1.0f, 3.0f);
    }

    // The fraction of the picture's width a world x at view depth z falls on.
    float ScreenX(float x, float z) const
    {
        // Half of the 60 degree vertical view is pi / 6, so the visible half width at depth z is z
        // * tan(pi / 6) * aspect. World x = 0 falls on 0.5 and the right border on 1. With an
        // aspect of 1, x = -0.5 at depth 4 gives 0.5 - 0.25 / 2.31 = 0.39. The angle must match
        // the one MakePerspectiveCamera sets.
        const float aspect = m_BackBufferSize.x / m_BackBufferSize.y;
        return 0.5f + 0.5f * x / (z * std::tan(3.14159265f / 6.0f) * aspect);
    }

    // Pixels that differ by more than the tolerance in a colour channel.
    static int CountDifferences(const BackBufferImage& a, const BackBufferImage& b, int tolerance = kTolerance)
    {
        // The count goes up once per colour channel: a pixel that is off in red and green adds 2.
        // Every fourth byte is alpha and is skipped, and the comparison ends with the shorter
        // picture.
        int count = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            if (i % 4 != 3 && std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i])) > tolerance)
                ++count;
        return count;
    }
};

// Renders one scene on three paths and takes the forward picture as the reference for the other
// two. The reference is drawn again for LDR and for HDR, so each comparison stays within one mode.
TEST_F(DeferredShadingGLESTest, ForwardDeferredShadingAndLegacyDeferredDrawTheSameLitScene)
{
    ScopedActiveColorSpace space(0);
    MakeLitScene();
    ASSERT_TRUE(GetGraphicsCaps().m_SupportsDeferredLighting);
    InstallPrePassRenderLoop();
    Camera& camera = MakePerspectiveCamera(false);
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        camera.SetAllowHDR(hdr);
        camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::Forward));
        RenderFrame();
        const BackBufferImage forward = ReadBack();
        camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
        // The back buffer still holds the forward picture here; without the magenta over it, a
        // deferred frame that drew nothing would compare equal.
        ClearBackBuffer();
        RenderFrame();
        const BackBufferImage deferred = ReadBack();
        ASSERT_TRUE(s_Captured.made[0]) << "the deferred loop ran";
        EXPECT_EQ(CountDifferences(forward, deferred), 0);
        camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::LightPrePass));
        // Asks which path the camera settles on, since a fall back to another one would let the
        // comparison below pass without the legacy loop having run.
        ASSERT_EQ(camera.CalculateRenderingPath(), static_cast<int32_t>(RenderingPath::LightPrePass));
        ClearBackBuffer();
        RenderFrame();
        // The legacy path multiplies the albedo once into the summed light, where the forward passes
        // each round a light's share to 8 bits: its picture may stray one step further.
        EXPECT_EQ(CountDifferences(forward, ReadBack(), kTolerance + 1), 0) << "the legacy deferred picture";
        // The point lights lit something beyond the ambient and the sun.
        int brighter = 0;
        // Ambient and sun together give red at most 0.8 * (0.3 + 0.5) = 0.64, which is 163 of 255.
        // A pixel above 173 must therefore have light from a point lamp, and more than 100 such
        // pixels show that the lamps take part in the comparison.
        for (size_t i = 0; i + 3 < forward.pixels.size(); i += 4)
            brighter += forward.pixels[i] > Byte(kAlbedo.r * (kAmbient + 0.5f)) + 10 ? 1 : 0;
        EXPECT_GT(brighter, 100);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("deferred frames", __FILE__, __LINE__));
}

// Uses a single quad and no lights, so each target's value at the centre can be worked out by hand
// from the albedo, the facing and the ambient light.
TEST_F(DeferredShadingGLESTest, TheGBufferHoldsAlbedoNormalAndAmbientAtItsPixels)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-1.0f, -1.0f, 1.0f, 1.0f, 4.0f});
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    RenderFrame();
    // Asserted before any pixel is read, as a slot that was not made has no bytes to index.
    ASSERT_TRUE(s_Captured.made[0] && s_Captured.made[1] && s_Captured.made[2] && s_Captured.made[3]);
    EXPECT_FALSE(s_Captured.made[4]) << "no shadowmask: four targets";
    const TextureImage& albedo = s_Captured.slots[0];
    const int32_t cx = albedo.width / 2, cy = albedo.height / 2;
    const uint32_t a = albedo.At(cx, cy);
    EXPECT_NEAR(Channel(a, 0), Byte(kAlbedo.r), 1);
    EXPECT_NEAR(Channel(a, 1), Byte(kAlbedo.g), 1);
    EXPECT_NEAR(Channel(a, 2), Byte(kAlbedo.b), 1);
    // The quad faces the camera: normal (0, 0, -1) mapped to 0..1.
    const uint32_t n = s_Captured.slots[2].At(cx, cy);
    // A normal component c is stored as (c + 1) / 2: 0 becomes 0.5, or 127.5 of 255, which may
    // round either way, hence the tolerance of 1; -1 becomes 0.
    EXPECT_NEAR(Channel(n, 0), 128, 1);
    EXPECT_NEAR(Channel(n, 1), 128, 1);
    EXPECT_NEAR(Channel(n, 2), 0, 1);
    // LDR light buffer: exp2(-albedo x ambient) before the lights.
    const uint32_t light = s_Captured.slots[3].At(cx, cy);
    // Red is 2^-(0.8 * 0.3) = 2^-0.24 = 0.847, about 216, and blue 2^-(0.4 * 0.3) = 2^-0.12 =
    // 0.920, about 235. More light gives a smaller stored value in this encoding.
    EXPECT_NEAR(Channel(light, 0), Byte(std::exp2(-kAlbedo.r * kAmbient)), 1);
    EXPECT_NEAR(Channel(light, 2), Byte(std::exp2(-kAlbedo.b * kAmbient)), 1);
    // Outside the quad the targets keep their clear to zero.
    EXPECT_EQ(albedo.At(2, 2), 0u);
    // The mask drops alpha, so this looks at the three normal channels; the albedo check above
    // includes alpha.
    EXPECT_EQ(s_Captured.slots[2].At(2, 2) & 0xFFFFFF00u, 0u);
    // The picture: albedo x ambient on the quad, the clear colour around it.
    const uint32_t centre = Pixel(0.5f, 0.5f);
    // Red is 0.8 * 0.3 = 0.24, about 61, and green 0.6 * 0.3 = 0.18, about 46: the exponential
    // encoding is undone by the time the picture reaches the back buffer.
    EXPECT_NEAR(Channel(centre, 0), Byte(kAlbedo.r * kAmbient), kTolerance);
    EXPECT_NEAR(Channel(centre, 1), Byte(kAlbedo.g * kAmbient), kTolerance);
    EXPECT_EQ(Pixel(0.02f, 0.02f) & 0xFFFFFF00u, 0u);
}

// A mixed shadow-mask light asks for the fifth target: it starts at (1, 1, 1, 1), so a pixel no
// surface wrote there reads unshadowed, while the other targets start at zero.
TEST_F(DeferredShadingGLESTest, AShadowmaskLightAddsAFifthTargetThatStartsUnshadowed)
{
    ScopedActiveColorSpace space(0);
    // The shadow mask is written along with the other four targets, so the device must be able to
    // bind all five at once.
    ASSERT_GE(GetGraphicsCaps().m_SupportedRenderTargetCount, kGBufferSlotCount);
    AddQuad(*m_Diffuse, QuadShape{-1.0f, -1.0f, 1.0f, 1.0f, 4.0f});
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1), 0.5f);
    LightBakingOutput baking;
    baking.isBaked = true;
    baking.occlusionMaskChannel = 0;
    baking.lightmapBakeMode.lightmapBakeType = LightBakeType::kMixed;
    baking.lightmapBakeMode.mixedLightingMode = MixedLightingMode::kShadowmask;
    sun.SetBakingOutput(baking);
    // The baking output was changed after the light was made, so the light manager has to take the
    // change in before a frame is drawn.
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        camera.SetAllowHDR(hdr);
        RenderFrame();
        ASSERT_TRUE(s_Captured.made[kGBufferShadowmaskSlot]) << "the fifth target";
        const TextureImage& mask = s_Captured.slots[kGBufferShadowmaskSlot];
        // The corner positions come from the mask's size and are also used on the albedo target,
        // so the two sizes have to agree.
        ASSERT_EQ(mask.width, s_Captured.slots[0].width);
        ASSERT_EQ(mask.height, s_Captured.slots[0].height);
        // Each corner lies two pixels in from its borders: for a width of 100, x is 2 or 100 - 3 =
        // 97. The quad covers the middle of the view and touches none of them.
        const int32_t corners[4][2] = {{2, 2}, {mask.width - 3, 2}, {2, mask.height - 3}, {mask.width - 3, mask.height - 3}};
        for (const auto& [x, y] : corners)
        {
            EXPECT_EQ(mask.At(x, y), 0xFFFFFFFFu) << "outside the quad at " << x << ", " << y;
            EXPECT_EQ(s_Captured.slots[0].At(x, y), 0u) << "the albedo target starts at zero";
        }
        // The quad's own surface leaves no occlusion either.
        EXPECT_EQ(mask.At(mask.width / 2, mask.height / 2), 0xFFFFFFFFu);
        // Shows that the quad really was drawn at the centre, so the mask value just checked
        // belongs to a covered pixel and not to the cleared background.
        EXPECT_NE(s_Captured.slots[0].At(mask.width / 2, mask.height / 2), 0u);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("shadowmask target", __FILE__, __LINE__));
}

// Draws the same scene twice, changing nothing but the job count, and compares bit for bit:
// splitting the work must change neither the draw order's outcome nor a single byte.
TEST_F(DeferredShadingGLESTest, OneAndFourRenderJobsDrawTheSameGBufferAndPicture)
{
    ScopedActiveColorSpace space(0);
    MakeLitScene();
    // Nine small quads in a row, each 0.2 wide with 0.2 between them, from x = -2.0 to 1.4. With
    // the lit scene's three they make twelve objects, enough to share among four jobs.
    for (int32_t i = 0; i < 9; ++i)
        AddQuad(*m_Diffuse, QuadShape{-2.0f + 0.4f * i, -1.8f, -1.8f + 0.4f * i, -1.5f, 5.0f});
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    // Lets even a job of one object be split off; a larger minimum could keep so short a list in
    // one piece.
    m_GLES->minItemsPerJob = 1;
    m_GLES->jobCount = 1;
    RenderFrame();
    // A full copy, since the second frame overwrites the shared capture.
    const CapturedGBuffer one = s_Captured;
    const BackBufferImage pictureOne = ReadBack();
    const int32_t jobsOfOne = m_GLES->jobsRun;
    m_GLES->jobCount = 4;
    // Reset so that the count compared below covers the second frame alone.
    m_GLES->jobsRun = 0;
    RenderFrame();
    const BackBufferImage pictureFour = ReadBack();
    EXPECT_GT(m_GLES->jobsRun, jobsOfOne) << "the G-buffer split into more jobs";
    for (int32_t slot = 0; slot < kGBufferSlotsWithoutShadowmask; ++slot)
        EXPECT_TRUE(one.slots[slot] == s_Captured.slots[slot]) << "G-buffer slot " << slot;
    EXPECT_TRUE(pictureOne == pictureFour);
}

// Puts a lit quad on the left and an unlit one on the right in one frame. The loop must leave
// exactly the unlit one in the forward list, and both must reach the picture.
TEST_F(DeferredShadingGLESTest, ObjectsWithoutADeferredPassAreDrawnForward)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-1.0f, -1.0f, 0.0f, 1.0f, 4.0f});
    Shader& unlit = LoadUnlit(false);
    AddQuad(MakeMaterial(unlit, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), QuadShape{0.2f, -0.5f, 1.0f, 0.5f, 4.0f});
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    RenderFrame();
    EXPECT_EQ(s_Captured.forwardCount, 1u);
    // Samples the middle of the unlit quad, which spans x = 0.2 to 1.0. Pure green with alpha
    // masked off is 0x00FF0000; ambient light would have dimmed it.
    EXPECT_EQ(Pixel(ScreenX(0.6f, 4.0f), 0.5f) & 0xFFFFFF00u, 0x00FF0000u) << "the unlit quad drawn forward";
    const uint32_t lit = Pixel(ScreenX(-0.5f, 4.0f), 0.5f);
    EXPECT_NEAR(Channel(lit, 0), Byte(kAlbedo.r * kAmbient), kTolerance) << "the lit quad drawn deferred";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("forward leftovers", __FILE__, __LINE__));
}

// Takes a forward picture first, makes one deferred frame fail to get its targets, and then checks
// that the following frame recovers and matches that picture.
TEST_F(DeferredShadingGLESTest, AGBufferThatCannotBeMadeHandsEveryObjectToTheForwardList)
{
    ScopedActiveColorSpace space(0);
    MakeLitScene();
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::Forward));
    RenderFrame();
    const BackBufferImage forward = ReadBack();
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    ClearBackBuffer();
    // Every surface of the G-buffer's size is refused from the camera's pre-render on, for one frame.
    bool refusing = true;
    // The callback stays registered for the later frame as well, so it looks at the flag each
    // time: once the flag is false it writes -1 and refuses nothing. Resetting the width alone
    // would be undone by the next pre-render. The flag is captured by reference and must outlive
    // the frames drawn here.
    OnMessage("deferred", "OnPreRender", [this, &refusing](Camera&) {
        m_GLES->refuseSurfacesOfWidth = refusing ? static_cast<int32_t>(m_BackBufferSize.x) : -1;
    });
    LogCapture log;
    RenderFrame();
    refusing = false;
    m_GLES->refuseSurfacesOfWidth = -1;
    EXPECT_TRUE(log.HasEntryContaining("Failed to create temporary builtin render texture"));
    EXPECT_EQ(s_Captured.forwardCount, 3u) << "every object goes to the forward list";
    EXPECT_FALSE(s_Captured.made[0]);
    // The next frame makes its G-buffer and draws deferred again.
    ClearBackBuffer();
    RenderFrame();
    EXPECT_TRUE(s_Captured.made[0]);
    EXPECT_EQ(CountDifferences(forward, ReadBack()), 0);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("refused G-buffer", __FILE__, __LINE__));
}

// Empties the deferred shading shader slot. The forward count separates this case from a refused
// G-buffer: there the objects are handed on, here the list stays empty.
TEST_F(DeferredShadingGLESTest, WithoutADeferredShadingMaterialNothingOpaqueIsDrawn)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-1.0f, -1.0f, 1.0f, 1.0f, 4.0f});
    m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredShading).m_Shader.instanceID = 0;
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    RenderFrame();
    EXPECT_EQ(s_Captured.forwardCount, 0u) << "the loop returned before filling the forward list";
    EXPECT_EQ(GetDeferredShadingMaterial(), nullptr);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("no deferred material", __FILE__, __LINE__));
}

// Renders two frames with a light whose cookie is gone, so that a message written once per frame
// would show up twice in the log.
TEST_F(DeferredShadingGLESTest, ALightWhoseCookieWasDestroyedIsDrawnWithoutItAndReportedOnce)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-6.0f, -3.5f, 6.0f, 3.5f, 6.0f});
    Light& lamp = MakeLight(LightType::kPoint, Vector3f(0.0f, 0.0f, 4.5f), Vector3f(0, 0, 1),
                            ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 4.0f);
    Texture2D* cookie = Object::Produce<Texture2D>();
    cookie->Reset();
    cookie->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1);
    cookie->UploadTexture();
    lamp.SetCookie(cookie);
    // The light is brought up to date while the cookie still exists and the cookie is destroyed
    // afterwards; that order gives the frames a light whose cookie vanished after it was set.
    GetLightManagerPtr()->EnsureLightUpToDate(lamp);
    DestroySingleObject(cookie);
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    LogCapture log;
    RenderFrame();
    RenderFrame();
    EXPECT_LE(CountLogEntries(log, "cookie texture no longer exists"), 1u);
    const uint32_t centre = Pixel(0.5f, 0.5f);
    // Ambient alone gives red about 61, so a value above 71 has to come from the lamp, which hangs
    // 1.5 units in front of the plane with a range of 4.
    EXPECT_GT(Channel(centre, 0), Byte(kAlbedo.r * kAmbient) + 10) << "the lamp still lights the plane";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("destroyed cookie", __FILE__, __LINE__));
}

// A shadowed sun over a plane with a caster in front: both deferred paths take the sun's shadow as the
// forward passes do, so the pictures agree away from the shadow's edges, and the shadow is there.
TEST_F(DeferredShadingGLESTest, ShadowedSunlightAgreesWithForwardAwayFromShadowEdges)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-8.0f, -5.0f, 8.0f, 5.0f, 6.0f});
    // The caster is 2.5 units before the plane, so the sun's direction moves its shadow by 0.875
    // in x and -0.625 in y: it covers x from 0.475 to 1.275. From the camera the caster hides the
    // plane out to 0.4 * 6 / 3.5 = 0.69, which leaves part of the shadow in view.
    AddQuad(*m_Diffuse, QuadShape{-0.4f, -0.4f, 0.4f, 0.4f, 3.5f});
    const Vector3f direction = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), direction, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    sun.SetShadowType(kLightShadowsHard);
    sun.SetShadowBias(0.05f);
    sun.SetShadowNormalBias(0.0f);
    // The plane lies at depth 6, so a shadow distance of 10 takes in both the caster and the
    // surface that receives the shadow.
    m_Quality->SetShadowDistance(10.0f);
    // Set on all three tiers, so the result does not depend on which of them is in use.
    for (int32_t tier = 0; tier < 3; ++tier)
        m_Graphics->GetTierSettingsForEdit(tier).useCascadedShadowMaps = true;
    BuiltinShaderSettings& collect = m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderScreenSpaceShadows);
    collect.m_Shader.instanceID = LoadBuiltin("Internal-ScreenSpaceShadows.shader").GetInstanceID();
    InstallPrePassRenderLoop();
    Camera& camera = MakePerspectiveCamera(false);
    // The legacy path's 8-bit light buffer holds 2^-light: a dimmer sun keeps its steps small.
    struct Case
    {
        const char* what;
        RenderingPath path;
        bool hdr;
        float intensity;
    };
    const Case cases[] = {
        {"deferred shading", RenderingPath::DeferredShading, false, 0.8f},
        {"light pre-pass", RenderingPath::LightPrePass, false, 0.4f},
        {"light pre-pass, HDR", RenderingPath::LightPrePass, true, 0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both the intensity and the HDR switch change from case to case, so the light is brought
        // up to date and the forward reference drawn again each time.
        sun.SetIntensity(c.intensity);
        GetLightManagerPtr()->EnsureLightUpToDate(sun);
        camera.SetAllowHDR(c.hdr);
        camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::Forward));
        RenderFrame();
        const BackBufferImage forward = ReadBack();
        camera.SetRenderingPath(static_cast<int32_t>(c.path));
        ClearBackBuffer();
        // Drops the sections recorded by the forward frame and by earlier cases; otherwise the
        // search below could find a name that this frame never began.
        m_GLES->gpuSections.clear();
        RenderFrame();
        const char* finalPass = c.path == RenderingPath::LightPrePass ? "begin:RenderPrePass.FinalPass"
                                                                      : "begin:RenderDeferred.GBuffer";
        EXPECT_NE(std::find(m_GLES->gpuSections.begin(), m_GLES->gpuSections.end(), finalPass), m_GLES->gpuSections.end());
        // In full shadow the ambient light alone remains, about 61 in red, so with the tolerance a
        // pixel of 63 or less counts as dark.
        const EdgeFreeComparison comparison =
            CompareAwayFromEdges(forward, ReadBack(), kTolerance, Byte(kAlbedo.r * kAmbient) + kTolerance);
        // Requires more than half the picture to be compared, since zero differences would mean
        // little if most pixels had been skipped as edges.
        EXPECT_GT(comparison.compared, forward.width * forward.height / 2);
        EXPECT_GT(comparison.dark, 100) << "the caster's shadow lies on the plane";
        EXPECT_EQ(comparison.differing, 0) << "of " << comparison.compared << " pixels away from edges";
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("shadowed deferred frames", __FILE__, __LINE__));
}

// The null entry ends the list.
const char* const kProbeComponents[] = {"Transform", "ReflectionProbe", nullptr};
const ColorRGBAf kProbeColour(0.25f, 0.5f, 0.75f, 1.0f);
const ColorRGBAf kSkyColour(0.6f, 0.3f, 0.1f, 1.0f);
constexpr float kPlaneDepth = 6.0f;
// The probe box's side nearest the view axis, in world x.
constexpr float kBoxInnerX = -0.5f;

class DeferredReflectionsGLESTest : public DeferredShadingGLESTest
{
protected:
    // Adds what the reflections pass needs to the deferred setup: its shader in the built-in slot
    // and a unit cube mesh for the probe boxes. The default reflection is shared state, so its
    // current value is kept for TearDown.
    void SetUp() override
    {
        DeferredShadingGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        BuiltinShaderSettings& entry = m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredReflections);
        entry.m_Mode = 1;
        entry.m_Shader.instanceID = LoadBuiltin("Internal-DeferredReflections.shader").GetInstanceID();
        Mesh* box = Object::Produce<Mesh>();
        box->Reset();
        BuildUnitCubeMesh(*box);
        m_Made.push_back(box->GetInstanceID());
        ReflectionProbeBoxMeshID() = box->GetInstanceID();
        m_PreviousSky = GetReflectionProbes()->GetDefaultReflection();
        m_PreviousSkyIntensity = GetReflectionProbes()->GetDefaultReflectionIntensity();
    }
    // Works back from SetUp: the remaining probes go first, then the default reflection and the
    // box mesh id are put back, and the base fixture is torn down last.
    void TearDown() override
    {
        if (ReflectionProbes* probes = GetReflectionProbes())
        {
            for (GameObject* probe : m_Probes)
                DestroyObjectHighLevel(probe);
            probes->SetDefaultReflection(m_PreviousSky, m_PreviousSkyIntensity);
        }
        m_Probes.clear();
        ReflectionProbeBoxMeshID() = 0;
        DeferredShadingGLESTest::TearDown();
    }
    // An 8 x 8 cube of one colour on every face.
    Cubemap& MakeCube(const ColorRGBAf& colour)
    {
        constexpr int32_t kSize = 8;
        Cubemap* cube = Object::Produce<Cubemap>();
        cube->Reset();
        EXPECT_TRUE(cube->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
        cube->SetIsReadable(true);
        m_Made.push_back(cube->GetInstanceID());
        // One face's worth of pixels, 8 * 8 = 64, is reused for all six faces; Apply follows once
        // every face has been written.
        const std::vector<ColorRGBAf> pixels(kSize * kSize, colour);
        for (int32_t face = 0; face < 6; ++face)
            cube->SetPixels(0, 0, kSize, kSize, pixels.data(), static_cast<int32_t>(pixels.size()), 0, face);
        cube->Apply(false, false);
        return *cube;
    }
    // Makes a probe that shows the given cube inside an axis-aligned box. The blend distance of
    // zero gives the box a hard border, so a pixel takes either the probe's colour or the default.
    // UpdateProbeData comes last to take in all the settings above it.
    ReflectionProbe& MakeProbe(const Vector3f& centre, const Vector3f& size, Cubemap& cube)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("probe", kProbeComponents);
        m_Probes.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(centre);
        ReflectionProbe& probe = *gameObject.QueryComponent<ReflectionProbe>();
        probe.SetMode(static_cast<int32_t>(ReflectionProbeMode::kCustom));
        probe.SetCustomBakedTexture(&cube);
        probe.SetBoxSize(size);
        probe.SetBlendDistance(0.0f);
        GetReflectionProbes()->UpdateProbeData();
        return probe;
    }

    // TearDown destroys every probe still listed, so a test that destroys one early must also
    // remove it from here.
    std::vector<GameObject*> m_Probes;
    int32_t m_PreviousSky = 0;
    float m_PreviousSkyIntensity = 1.0f;
};

// The albedo lit by the ambient light and reflecting the cube's colour.
uint32_t Reflecting(const ColorRGBAf& cube)
{
    // Ambient and reflection are summed before the albedo is applied. The probe's cube gives 0.8 *
    // (0.3 + 0.25) = 0.44, 0.6 * 0.8 = 0.48 and 0.4 * 1.05 = 0.42; the sky's gives 0.72, 0.36 and
    // 0.16. None reaches 1, so nothing clips, and the two results are far apart in every channel.
    return static_cast<uint32_t>(Byte(kAlbedo.r * (kAmbient + cube.r))) << 24 |
           static_cast<uint32_t>(Byte(kAlbedo.g * (kAmbient + cube.g))) << 16 |
           static_cast<uint32_t>(Byte(kAlbedo.b * (kAmbient + cube.b))) << 8 | 0xFFu;
}

// A probe box around the left half of a back plane: the pixels inside reflect the probe's cube, those
// outside the default reflection, for each way the box can be drawn and in LDR and HDR.
TEST_F(DeferredReflectionsGLESTest, PixelsInsideAProbeBoxReflectItsCubeAndTheRestTheDefault)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-6.0f, -3.5f, 6.0f, 3.5f, kPlaneDepth});
    GetReflectionProbes()->SetDefaultReflection(MakeCube(kSkyColour).GetInstanceID(), 1.0f);
    Cubemap& cube = MakeCube(kProbeColour);
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    struct BoxCase
    {
        const char* name;
        float nearZ, farZ;
        ProbeBoxDraw draw;
    };
    // The x and y extent is the same in each case and the depth range alone varies, so the
    // expected picture stays the same while the box is drawn in a different way.
    const BoxCase cases[] = {
        {"between the planes", kPlaneDepth - 1.0f, kPlaneDepth + 1.0f, ProbeBoxDraw::MarkedBox},
        {"reaching the camera", -1.0f, kPlaneDepth + 1.0f, ProbeBoxDraw::BackFacesInside},
        {"past the far plane", kPlaneDepth - 1.0f, 2000.0f, ProbeBoxDraw::FrontFaces},
        {"across both planes", -2000.0f, 2000.0f, ProbeBoxDraw::Quad},
    };
    const float leftX = -4.0f;
    // At the plane's depth the view reaches 3.46 up and down, so a half height of 4 covers it and
    // x alone decides whether a pixel is inside.
    const float halfHeight = 4.0f;
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the first case the centre is (-2.25, 0, 6) and the size (3.5, 8, 2), which spans x
        // from -4 to -0.5 and z from 5 to 7.
        const Vector3f centre(0.5f * (leftX + kBoxInnerX), 0.0f, 0.5f * (c.nearZ + c.farZ));
        const Vector3f size(kBoxInnerX - leftX, 2.0f * halfHeight, c.farZ - c.nearZ);
        const ProbeBoxFacts facts =
            GetProbeBoxFacts(centre, size * 0.5f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1), camera.GetNear(), camera.GetFar());
        // Makes sure that the box really falls into the draw method the case is named for, given
        // this camera's near and far planes.
        ASSERT_EQ(facts.draw, c.draw);
        MakeProbe(centre, size, cube);
        for (bool hdr : {false, true})
        {
            SCOPED_TRACE(hdr ? "HDR" : "LDR");
            camera.SetAllowHDR(hdr);
            ClearBackBuffer();
            RenderFrame();
            const BackBufferImage frame = ReadBack();
            const float innerEdge = ScreenX(kBoxInnerX, kPlaneDepth);
            const float outerEdge = ScreenX(leftX, kPlaneDepth);
            // Three pixels either side of a box border are left out, where rounding may put a
            // pixel on either side.
            const float margin = 3.0f / m_BackBufferSize.x;
            int32_t inside = 0, outside = 0;
            // A 15 x 15 grid of samples at multiples of 1/16, which keeps clear of the picture's
            // borders.
            for (int32_t iy = 1; iy < 16; ++iy)
                for (int32_t ix = 1; ix < 16; ++ix)
                {
                    const float fx = static_cast<float>(ix) / 16.0f;
                    const float fy = static_cast<float>(iy) / 16.0f;
                    if (std::fabs(fx - innerEdge) < margin || std::fabs(fx - outerEdge) < margin)
                        continue;
                    const bool inBox = outerEdge < fx && fx < innerEdge;
                    const uint32_t expected = Reflecting(inBox ? kProbeColour : kSkyColour);
                    const uint32_t pixel = PixelOf(frame, fx, fy);
                    EXPECT_TRUE(PixelsWithin(pixel, expected, kTolerance, false))
                        << (inBox ? "inside" : "outside") << " at " << fx << ", " << fy << ": " << std::hex << pixel
                        << " expected " << expected;
                    (inBox ? inside : outside) += 1;
                }
            // Both regions must have been sampled well, so that a mistaken edge position cannot
            // turn the test into a check of one colour.
            EXPECT_GT(inside, 50);
            EXPECT_GT(outside, 50);
        }
        // The probe has to go before the next case, whose box covers the same part of the plane.
        // Removing the pointer as well keeps TearDown from destroying it again.
        DestroyObjectHighLevel(m_Probes.back());
        m_Probes.pop_back();
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("deferred reflections", __FILE__, __LINE__));
}

// The G-buffer marks the covered pixels in the camera's stencil, objects without lightmaps with one
// bit more; a camera that asks for it finds that stencil cleared once the lights are drawn.
TEST_F(DeferredShadingGLESTest, TheStencilIsClearedAfterLightingWhenTheCameraAsks)
{
    ScopedActiveColorSpace space(0);
    MakeLitScene();
    Camera& camera = MakePerspectiveCamera(false);
    camera.SetRenderingPath(static_cast<int32_t>(RenderingPath::DeferredShading));
    // The back plane covers the view's centre, where the stencil is sampled, and it has no
    // lightmap, so both bits are expected there.
    const int32_t covered = static_cast<int32_t>(GBufferStencil::kCovered | GBufferStencil::kNotLightmapped);
    for (bool hdr : {false, true})
        for (bool clear : {false, true})
        {
            SCOPED_TRACE(hdr ? "HDR" : "LDR");
            SCOPED_TRACE(clear ? "cleared" : "kept");
            camera.SetAllowHDR(hdr);
            camera.SetClearStencilAfterLightingPass(clear);
            // Puts the stencil back to -1, so a frame in which the loop did not run cannot pass on
            // the value of the frame before.
            s_Captured = CapturedGBuffer();
            RenderFrame();
            EXPECT_EQ(s_Captured.stencil, clear ? 0 : covered);
        }
}

// The camera's opaque sort mode orders the G-buffer and pre-pass draws: by distance, front to back,
// unless it asks for no distance sort; then the material order alone rules (the later made first).
TEST_F(DeferredShadingGLESTest, TheCameraSortModeOrdersTheDeferredDraws)
{
    ScopedActiveColorSpace space(0);
    InstallPrePassRenderLoop();
    std::vector<const QuadShape*> nearToFar;
    // The size grows with the depth, 0.2 at depth 2 and 20 at depth 200, so the three quads look
    // equally large. Each gets a material of its own, made in near to far order, which gives the
    // material order something to sort by.
    for (float z : {2.0f, 20.0f, 200.0f})
    {
        Material& material = MakeMaterial(*m_Diffuse->GetShader(), kAlbedo);
        material.SetTexture(FastPropertyName::ToID("_MainTex"), GetWhiteTexture()->GetInstanceID());
        // The shape's address serves as the quad's identity in the recorded draw order.
        nearToFar.push_back(&AddQuad(material, QuadShape{-0.1f * z, -0.1f * z, 0.1f * z, 0.1f * z, z}).m_Shape);
    }
    // Near to far is also the order in which the materials were made, so putting the later made
    // first means the reverse list.
    const std::vector<const QuadShape*> farToNear(nearToFar.rbegin(), nearToFar.rend());
    Camera& camera = MakePerspectiveCamera(false);
    struct Case
    {
        OpaqueSortMode mode;
        const std::vector<const QuadShape*>* order;
    };
    const Case cases[] = {{OpaqueSortMode::Default, &nearToFar},
                          {OpaqueSortMode::FrontToBack, &nearToFar},
                          {OpaqueSortMode::NoDistanceSort, &farToNear}};
    for (RenderingPath path : {RenderingPath::DeferredShading, RenderingPath::LightPrePass})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(path == RenderingPath::DeferredShading ? "deferred shading" : "light pre-pass");
            SCOPED_TRACE(static_cast<int32_t>(c.mode));
            camera.SetRenderingPath(static_cast<int32_t>(path));
            camera.SetOpaqueSortMode(c.mode);
            // Starts the record afresh for each frame, so the draws compared below belong to this
            // path and sort mode.
            GetQuadDrawCounts() = QuadDrawCounts();
            RenderFrame();
            // The loop's draws come last, after the camera's depth texture pass with its own order;
            // the pre-pass draws its objects twice, base and final passes, in the same order.
            std::vector<const QuadShape*> expected = *c.order;
            if (path == RenderingPath::LightPrePass)
                expected.insert(expected.end(), c.order->begin(), c.order->end());
            const std::vector<const QuadShape*>& drawn = GetQuadDrawCounts().drawOrder;
            // Must hold before the tail is taken, or the iterator would step back past the
            // beginning. With nine draws recorded and six expected, the last six are compared.
            ASSERT_GE(drawn.size(), expected.size());
            EXPECT_EQ(std::vector<const QuadShape*>(drawn.end() - static_cast<std::ptrdiff_t>(expected.size()), drawn.end()),
                      expected);
        }
}

} // namespace DeferredShadingGLESTestsCpp
