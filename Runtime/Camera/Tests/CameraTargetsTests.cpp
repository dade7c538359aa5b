// A camera's targets on the OpenGL ES device (Mesa, llvmpipe): the rect it draws within its current
// target and the viewport the binding sets, the image below a camera that draws into an
// intermediate, the render manager's lists as target buffers change, and what cameras do when a
// render texture they draw into is released.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace CameraTargetsTestsCpp
{
// The manager's lists hold instance IDs, not pointers, so membership is a linear search for the
// camera's ID.
bool Listed(const dynamic_array<int32_t>& list, const Camera& camera)
{
    return std::find(list.begin(), list.end(), camera.GetInstanceID()) != list.end();
}

} // namespace CameraTargetsTestsCpp

using namespace CameraTargetsTestsCpp;

// Adds render textures to the forward loop fixture. A test gets references from MakeTexture and
// never destroys them; the fixture keeps the pointers and does it in TearDown.
class CameraTargetsTest : public ForwardLoopGLESTest
{
protected:
    void TearDown() override
    {
        // Textures go before the base fixture takes down what it set up.
        for (RenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        m_Textures.clear();
        ForwardLoopGLESTest::TearDown();
    }
    // Makes a colour texture with a depth buffer and creates its surfaces at once, so a test can
    // ask for GetColorSurface and GetDepthSurface straight away. Size and depth format must be set
    // before Create.
    RenderTexture& MakeTexture(int32_t width, int32_t height)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepthFormat(kRTDepth24);
        // Recorded before Create, so a texture whose creation fails is still destroyed in
        // TearDown.
        m_Textures.push_back(texture);
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    std::vector<RenderTexture*> m_Textures;
};

// The rect depends on where the camera draws now. In the back buffer or its own target texture the
// normalized rect is scaled to that surface; in any other texture, an intermediate, the camera
// fills all of it.
TEST_F(CameraTargetsTest, TheRectWithinTheCurrentTargetAndTheViewportItBinds)
{
    // The camera fills the right half of the screen.
    const Vector2f screen = GetCameraScreenSize();
    Camera& camera = MakeCamera("Half");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    RenderTexture& intermediate = MakeTexture(400, 600);
    RenderTexture& target = MakeTexture(200, 100);
    struct Case
    {
        const char* what;
        RenderTexture* targetTexture;
        RenderTexture* current;
        Rectf rect;
    };
    // With the right half of the 200 x 100 target, x = 0.5 * 200 = 100, width = 0.5 * 200 = 100
    // and height = 1 * 100. The 400 x 600 intermediate gives its full size whether or not the
    // camera has a target texture.
    const Case cases[] = {
        {"the back buffer: the pixel rect", nullptr, nullptr, Rectf(screen.x / 2, 0.0f, screen.x / 2, screen.y)},
        {"an intermediate: the whole texture", nullptr, &intermediate, Rectf(0.0f, 0.0f, 400.0f, 600.0f)},
        {"the target texture: the pixel rect within it", &target, &target, Rectf(100.0f, 0.0f, 100.0f, 100.0f)},
        {"an intermediate of a camera with a target texture", &target, &intermediate,
         Rectf(0.0f, 0.0f, 400.0f, 600.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Two separate settings: the target texture is where the camera's image ends up, the
        // current target is what it draws into at this moment. The rect follows from comparing
        // them.
        camera.SetTargetTexture(c.targetTexture);
        camera.SetCurrentTargetTexture(c.current);
        EXPECT_EQ(camera.GetRenderTargetRect(), c.rect);
        camera.SetRenderTargetAndViewport();
        const RectInt viewport = GetGfxDevice().GetViewport();
        EXPECT_EQ(viewport.x, static_cast<int32_t>(c.rect.x));
        EXPECT_EQ(viewport.y, static_cast<int32_t>(c.rect.y));
        EXPECT_EQ(viewport.width, static_cast<int32_t>(c.rect.width));
        EXPECT_EQ(viewport.height, static_cast<int32_t>(c.rect.height));
        // Binding also makes the current target the active render texture, null standing for the
        // back buffer.
        EXPECT_EQ(RenderTexture::GetActive(), c.current);
    }
    // Both references are dropped while the two textures still exist; TearDown destroys the
    // textures next.
    camera.SetTargetTexture(nullptr);
    camera.SetCurrentTargetTexture(nullptr);
}

// The manager keeps separate lists of on-screen and off-screen cameras, and each change of target
// must move the camera between them at once, without a frame being rendered.
TEST_F(CameraTargetsTest, TargetBuffersMoveTheCameraOffScreenAndTheSameTargetTwiceChangesNothing)
{
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    RenderManager& manager = *GetRenderManagerPtr();
    RenderTexture& texture = MakeTexture(64, 32);

    // Explicit buffers owned by a render texture draw off screen, without a target texture.
    RenderTexture* owner = &texture;
    const RenderSurfaceHandle color = texture.GetColorSurface();
    // The colour surfaces and their owners are parallel arrays, here of one entry each, so index 0
    // names both the surface and the texture it belongs to.
    first.SetTargetBuffers(nullptr, 1, &color, texture.GetDepthSurface(), &owner);
    EXPECT_EQ(first.GetTargetTexture(), nullptr);
    EXPECT_EQ(first.GetTargetColorBuffer(0).object, color.object);
    EXPECT_EQ(first.GetTargetBufferOwner(0), &texture);
    EXPECT_TRUE(Listed(manager.GetOffScreenCameraIDs(), first));
    EXPECT_FALSE(Listed(manager.GetOnScreenCameraIDs(), first));
    EXPECT_EQ(first.GetPixelWidth(), 64) << "the rects are measured against the owner";

    // The target texture: the second camera moves after the first among the off-screen cameras;
    // set again it stays where it is.
    second.SetTargetTexture(&texture);
    ASSERT_EQ(manager.GetOffScreenCameraIDs().size(), 2u);
    // Until here the list was first, second. A new target takes first out and adds it at the end,
    // giving second, first.
    first.SetTargetTexture(&texture);
    // A copy, not a reference: the comparison below needs the order as it was before second is set
    // again.
    const dynamic_array<int32_t> order = manager.GetOffScreenCameraIDs();
    EXPECT_EQ(order.back(), first.GetInstanceID());
    // Were this treated as a change, second would move behind first and the order would differ.
    second.SetTargetTexture(&texture);
    EXPECT_TRUE(std::equal(order.begin(), order.end(), manager.GetOffScreenCameraIDs().begin(),
                           manager.GetOffScreenCameraIDs().end()));

    // None: the back buffer's surfaces, on screen again.
    first.SetTargetTexture(nullptr);
    EXPECT_EQ(first.GetTargetColorBuffer(0).object, GetGfxDevice().GetBackBufferColorSurface().object);
    EXPECT_EQ(first.GetTargetDepthBuffer().object, GetGfxDevice().GetBackBufferDepthSurface().object);
    EXPECT_TRUE(Listed(manager.GetOnScreenCameraIDs(), first));
    second.SetTargetTexture(nullptr);
}

// Covers a camera that changes lists in the middle of a frame: it leaves the off-screen list after
// being rendered from it and joins the on-screen list before that one is walked.
TEST_F(CameraTargetsTest, ACameraWhoseTargetGoesInItsPostRenderRendersOnceThatFrameAndOnScreenAfter)
{
    Camera& mirror = MakeOrthoCamera("Mirror");
    RenderTexture& texture = MakeTexture(64, 32);
    mirror.SetTargetTexture(&texture);
    int renders = 0;
    OnMessage("Mirror", "OnPostRender",
              [&](Camera& camera)
              {
                  // Counts the renders. In the second frame the target is already null, so the
                  // call below changes nothing then.
                  ++renders;
                  camera.SetTargetTexture(nullptr);
              });
    RenderFrame();
    EXPECT_EQ(renders, 1) << "the off-screen loop rendered it; the on-screen loop of the same frame does not";
    EXPECT_TRUE(Listed(GetRenderManagerPtr()->GetOnScreenCameraIDs(), mirror));
    // Ends the frame for the render manager, so that the next RenderFrame is a new one in which
    // the camera may render again.
    GetRenderManagerPtr()->EndOfFrameCleanup();
    RenderFrame();
    EXPECT_EQ(renders, 2) << "on screen from the next frame";
}

// Releasing a texture must detach it from cameras that use it, by either way of setting it.
// Whether the camera is enabled decides only if a message is logged, not if the texture is
// dropped.
TEST_F(CameraTargetsTest, ReleasingATextureACameraDrawsIntoDropsItWithThePartsMessages)
{
    struct Case
    {
        const char* what;
        bool explicitBuffers;
        bool enabled;
        const char* message; // null: nothing logged
    };
    const Case cases[] = {
        {"enabled camera's target texture", false, true,
         "Releasing render texture that is set as Camera.targetTexture!"},
        {"disabled camera's target texture: silently", false, false, nullptr},
        {"enabled camera's target buffers", true, true,
         "Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera "
         "with name 'Released'."},
        {"disabled camera's target buffers: silently", true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The name appears in the message expected for explicit buffers, so the two have to match.
        Camera& camera = MakeCamera("Released");
        camera.SetEnabled(c.enabled);
        RenderTexture& texture = MakeTexture(32, 32);
        RenderTexture* owner = &texture;
        const RenderSurfaceHandle color = texture.GetColorSurface();
        if (c.explicitBuffers)
            camera.SetTargetBuffers(nullptr, 1, &color, texture.GetDepthSurface(), &owner);
        else
            camera.SetTargetTexture(&texture);
        // Drops whatever making the camera and texture logged, so the text read below comes from
        // the release alone.
        m_Log.Clear();
        // Frees the surfaces but not the object, which stays in m_Textures for TearDown.
        texture.Release();
        EXPECT_EQ(camera.GetTargetTexture(), nullptr);
        // Compared with the handle saved before the release, since the texture itself may no
        // longer give it.
        EXPECT_NE(camera.GetTargetColorBuffer(0).object, color.object);
        EXPECT_EQ(camera.GetTargetBufferOwner(0), nullptr);
        EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr);
        const std::string console = m_Log.GetConsoleText().c_str();
        // Both messages begin with "Releasing", so for the silent cases one search for that word
        // rules out either.
        if (c.message != nullptr)
            EXPECT_NE(console.find(c.message), std::string::npos) << console;
        else
            EXPECT_EQ(console.find("Releasing"), std::string::npos) << console;
    }
}

// An intermediate starts without the image of the cameras below. A camera that does not clear
// colour must therefore have that image copied in first, or its result would cover the lower
// camera's with something else.
TEST_F(CameraTargetsTest, ACameraClearingNothingOrDepthIntoAnIntermediateKeepsTheImageBelowIt)
{
    // Reports HDR as available whatever the device, so that SetAllowHDR takes effect. The source
    // is global and is put back at the end.
    SetTierHDRSource([] { return true; });
    LoadBuiltin("Internal-Blit.shader");
    // The shared pass context the engine's graphics start-up makes.
    const bool madeContext = GetShaderPassContext() == nullptr;
    // Made only when there is none, and remembered, so the end of the test destroys the context
    // only if this test made it.
    if (madeContext)
        CreateShaderPassContext();
    // Below: the whole screen cleared to dark red, nothing drawn.
    Camera& below = MakeOrthoCamera("Below");
    below.SetBackgroundColor(ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f));
    // An empty mask keeps the quad out of this camera; green can then come only from the camera
    // above.
    below.SetCullingMask(0);
    // Above, in the right half: an HDR camera (so its own stack draws through an intermediate of its
    // size) that clears nothing or only depth and draws a green quad at its centre.
    Camera& above = MakeOrthoCamera("Above");
    above.SetAllowHDR(true);
    above.SetClearFlags(kCameraClearNothing);
    above.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    above.SetCullingMask(1u << 0);
    // The higher depth makes it render after the camera below, whose image has to exist by then.
    above.SetDepth(1.0f);
    Shader& unlit = LoadUnlit(false);
    // The quad spans half the width and half the height of what the camera sees: from 0.625 to
    // 0.875 of the screen's width and from 0.25 to 0.75 of its height.
    AddQuad(MakeMaterial(unlit, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), QuadShape{-0.25f, -0.5f, 0.25f, 0.5f, 5.0f});
    // Stays -1 if the callback never runs or finds no stack state, which fails the check on the
    // target type.
    int32_t targetType = -1;
    bool drewIntoIntermediate = false;
    OnMessage("Above", "OnPostRender",
              [&](Camera& camera)
              {
                  // Read inside the callback, while the camera's stack is being rendered.
                  const CameraStackRenderingState* state = GetRenderManagerPtr()->GetCurrentStackState();
                  targetType = state != nullptr ? state->targetType : -1;
                  // On the back buffer the rect of this camera would start at half the screen's
                  // width, so x = 0 shows that it fills a texture of its own size.
                  drewIntoIntermediate =
                      camera.GetCurrentTargetTexture() != nullptr && camera.GetRenderTargetRect().x == 0.0f;
              });
    // Neither flag clears colour, so both must give the same pixels.
    for (uint32_t clearFlags : {kCameraClearNothing, kCameraClearDepthOnly})
    {
        SCOPED_TRACE(clearFlags);
        above.SetClearFlags(clearFlags);
        RenderFrame();
        EXPECT_EQ(targetType, kCameraStackTargetIntermediate);
        EXPECT_TRUE(drewIntoIntermediate) << "the intermediate is the camera's size: it fills all of it";
        // The camera sees x in [-0.5, 0.5] and y in [-1, 1] over the right half.
        const struct
        {
            // In the right half, fx maps to camera x = 2 * fx - 1.5: 0.55 gives -0.4, 0.75 gives 0
            // and 0.95 gives 0.4, while the quad ends at 0.25 on either side.
            const char* what;
            float fx, fy;
            uint32_t rgba;
        } probes[] = {
            {"left half: below only", 0.25f, 0.5f, 0x800000FFu},
            {"right half, no quad: the image below, copied", 0.55f, 0.9f, 0x800000FFu},
            {"right half, the quad", 0.75f, 0.5f, 0x00FF00FFu},
            {"right half, beside the quad", 0.95f, 0.5f, 0x800000FFu},
        };
        // A red of 0.5 is 127.5 of 255 and may be stored as 127 or 128; the tolerance of 2 takes
        // either.
        for (const auto& probe : probes)
            EXPECT_TRUE(PixelsWithin(Pixel(probe.fx, probe.fy), probe.rgba, 2, false))
                << probe.what << ": " << std::hex << Pixel(probe.fx, probe.fy);
    }
    SetTierHDRSource(nullptr);
    if (madeContext)
        DestroyShaderPassContext();
    // Pixels can look right although a GL call failed, so the error state is checked as well.
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("previous image", __FILE__, __LINE__));
}
