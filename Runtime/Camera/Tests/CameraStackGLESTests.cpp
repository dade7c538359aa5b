// A camera stack on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): two HDR
// cameras on the back buffer form one stack that renders into a half-float intermediate; the last
// camera copies it to the back buffer with the copy shader, which then holds both cameras'
// pictures, upright; an intermediate of the target texture's format reaches it by the device's copy.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"

#include <string>
#include <vector>

namespace
{
bool TierWithHDR()
{
    return true;
}

// The graphics tier's HDR switch on for the scope.
class ScopedTierHDR
{
public:
    ScopedTierHDR() { SetTierHDRSource(&TierWithHDR); }
    ~ScopedTierHDR() { SetTierHDRSource(nullptr); }
};
} // namespace

TEST_F(ForwardLoopGLESTest, TwoHDRCamerasOfOneStackReachTheBackBufferThroughTheIntermediate)
{
    ScopedTierHDR tierHDR;
    LoadBuiltin("Internal-Blit.shader");
    Camera& first = MakeOrthoCamera("First");
    first.SetAllowHDR(true);
    first.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
    first.SetCullingMask(1u << 0);
    Camera& second = MakeOrthoCamera("Second");
    second.SetAllowHDR(true);
    second.SetClearFlags(kCameraClearDepthOnly);
    second.SetCullingMask(1u << 1);
    second.SetDepth(1.0f);
    Shader& unlit = LoadUnlit(false);
    // Red at the top left for the first camera, green at the bottom right for the second.
    AddQuad(MakeMaterial(unlit, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-0.8f, 0.2f, -0.2f, 0.8f, 5.0f});
    AddQuad(MakeMaterial(unlit, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), QuadShape{0.2f, -0.8f, 0.8f, -0.2f, 5.0f})
        .SetLayer(1);

    struct Seen
    {
        int32_t targetType = -1;
        RenderTexture* active = nullptr;
        int32_t format = 0;
    };
    Seen seen[2];
    int index = 0;
    for (const char* name : {"First", "Second"})
    {
        OnMessage(name, "OnPostRender", [&seen, i = index](Camera&) {
            const CameraStackRenderingState* state = GetRenderManagerPtr()->GetCurrentStackState();
            seen[i].targetType = state != nullptr ? state->targetType : -1;
            seen[i].active = RenderTexture::GetActive();
            seen[i].format = seen[i].active != nullptr ? seen[i].active->GetColorFormat() : 0;
        });
        ++index;
    }
    const uint32_t liveBefore = GetTemporaryRenderTextureLiveCount();
    RenderFrame();

    for (const Seen& s : seen)
    {
        EXPECT_EQ(s.targetType, kCameraStackTargetIntermediate);
        ASSERT_NE(s.active, nullptr) << "the cameras draw into the intermediate, not the back buffer";
        EXPECT_TRUE(IsHDRFormat(s.format));
    }
    EXPECT_EQ(seen[0].active, seen[1].active) << "one intermediate for the stack";
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), liveBefore);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(WorldPixel(-0.5f, 0.5f), 0xFF0000FFu) << "the first camera's quad";
    EXPECT_EQ(WorldPixel(0.5f, -0.5f), 0x00FF00FFu) << "the second camera's quad";
    EXPECT_EQ(WorldPixel(0.5f, 0.5f), 0x000040FFu) << "the first camera's clear colour";
    EXPECT_EQ(WorldPixel(-0.5f, -0.5f), 0x000040FFu);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("HDR stack frame", __FILE__, __LINE__));
}

// Command-buffer image effects put a camera with a target texture on an intermediate; no camera
// here has them, so the state is set up as such a stack's.
TEST_F(ForwardLoopGLESTest, AnIntermediateOfTheTargetsFormatReachesTheTargetTextureByTheDevicesCopy)
{
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    m_Made.push_back(target->GetInstanceID());
    target->SetWidth(64);
    target->SetHeight(32);
    // The intermediate's format without HDR (a 10-bit format where it renders).
    target->SetColorFormat(GetIntermediateColorFormat(false, false, false));
    ASSERT_TRUE(target->Create());
    Camera& camera = MakeOrthoCamera("Alone");
    camera.SetTargetTexture(target);
    CameraStackRenderingState state;
    state.InitForSingleCamera(camera);
    state.hasCommandBufferImageEffects = true;
    state.targetType = CalculateTargetType(state);
    ASSERT_EQ(state.targetType, kCameraStackTargetIntermediate);
    RenderTexture* intermediate = state.GetOrCreateStackTarget();
    ASSERT_NE(intermediate, nullptr);
    ASSERT_EQ(intermediate->GetWidth(), 64);
    ASSERT_EQ(intermediate->GetColorFormat(), target->GetColorFormat());
    RenderTexture::SetActive(intermediate);
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);

    state.CopyIntermediateToFinalTarget(nullptr);

    EXPECT_EQ(m_GLES->textureCopies, 1);
    EXPECT_EQ(RenderTexture::GetActive(), target);
    uint8_t pixel[4] = {};
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = 1;
    image.height = 1;
    image.rowPitch = 4;
    image.data = pixel;
    ASSERT_TRUE(m_GLES->ReadPixels(image, 32, 16, 1, 1, 0, 0));
    RenderTexture::SetActive(nullptr);
    state.ReleaseTextures();
    EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("copied intermediate", __FILE__, __LINE__));
}
