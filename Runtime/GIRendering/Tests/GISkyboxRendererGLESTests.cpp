// The GI environment's skybox capture on the OpenGL ES device through Mesa's llvmpipe: a six-sided
// sky of solid faces rendered into the environment cube's six faces (each face's pass by the
// capture's pass order), the device left as it was, and scenes without a skybox keeping the flat or
// gradient environment although the renderer is registered.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GI/GIEnvironment.h"
#include "Runtime/GIRendering/GISkyboxRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace GISkyboxRendererGLESTests
{
namespace
{
constexpr int32_t kSide = 8;

// Installs its own render settings as the context's manager and registers the skybox renderer for
// the length of one test.
class GISkyboxRendererGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // Without a GL context nothing is set up and the tests skip themselves. TearDown still
        // runs then, so its steps must also work when nothing was registered.
        if (m_GLES == nullptr)
            return;
        m_Settings = Object::Produce<RenderSettings>();
        m_Settings->Reset();
        // Nothing in this class destroys the settings; their ID goes into the base fixture's list
        // of made objects instead.
        m_Made.push_back(m_Settings->GetInstanceID());
        SetManagerInContext(kRenderSettingsSlot, m_Settings);
        RegisterGISkyboxRenderer();
    }
    void TearDown() override
    {
        // Unregistered first, so the renderer is gone before the settings leave the context and
        // the buffers are released.
        UnregisterGISkyboxRenderer();
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        ReleaseSkyboxBuffers();
        ForwardLoopGLESTest::TearDown();
    }

    // The cube's texel of a face: r, g, b, a.
    static std::vector<float> Texel(const std::vector<float>& cube, int32_t face, int32_t x, int32_t y)
    {
        // Faces follow one another, then rows, then texels. Texel (3, 3) of face 2 at side 8 is
        // number (2 * 8 + 3) * 8 + 3 = 155.
        const size_t at = ((static_cast<size_t>(face) * kSide + y) * kSide + x) * kEnvironmentTexelFloats;
        return {cube[at], cube[at + 1], cube[at + 2], cube[at + 3]};
    }
    // Red sits in the top byte, so the shifts are 24, 16 and 8. Intensity is applied before the
    // gamma conversion: a full channel at 0.5 becomes 0.5 and then about 0.214, not 0.5. The
    // packed alpha is ignored and 1 is expected.
    static std::vector<float> Linear(uint32_t rgba, float intensity)
    {
        std::vector<float> out;
        for (int c = 0; c < 3; ++c)
            out.push_back(GammaToLinearSpace(static_cast<float>((rgba >> (24 - 8 * c)) & 0xFF) / 255.0f * intensity));
        out.push_back(1.0f);
        return out;
    }

    RenderSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(GISkyboxRendererGLESTest, ASixPassSkyLandsInTheCubeFacesByThePassOrder)
{
    if (m_GLES == nullptr)
        GTEST_SKIP() << "no GL context";
    m_Settings->SetSkyboxMaterial(&MakeSixSidedSky());
    m_Settings->SetAmbientMode(AmbientMode::kSkybox);
    m_Settings->SetAmbientIntensity(0.5f);
    // The active target and the count of live temporary textures are noted before the capture, to
    // show afterwards that it restored the one and leaked none of the other.
    RenderTexture* const active = RenderTexture::GetActive();
    const uint32_t liveTextures = GetTemporaryRenderTextureLiveCount();
    // No colour is negative, so a float the capture did not write stands out.
    std::vector<float> cube(GetEnvironmentFloatCount(kSide), -1.0f);
    ASSERT_TRUE(ProcessSkybox(*m_Settings, kSide, cube.data()));

    // +X shows pass 2, -X pass 3, +Y pass 4, -Y pass 5, +Z pass 0, -Z pass 1.
    const int32_t passOfFace[6] = {2, 3, 4, 5, 0, 1};
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        const std::vector<float> expected = Linear(kSixSidedSkyColors[passOfFace[face]], 0.5f);
        // The centre and two texels near opposite corners, which catches a face that is only
        // partly covered.
        for (const auto& [x, y] : {std::pair{kSide / 2, kSide / 2}, std::pair{1, 1}, std::pair{kSide - 2, kSide - 2}})
        {
            const std::vector<float> got = Texel(cube, face, x, y);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(got[c], expected[c], 0.01f) << "texel " << x << "," << y << " channel " << c;
        }
    }
    EXPECT_EQ(RenderTexture::GetActive(), active);
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), liveTextures);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("GI skybox capture", __FILE__, __LINE__));
}

TEST_F(GISkyboxRendererGLESTest, ScenesWithoutASkyboxKeepTheFlatOrGradientEnvironment)
{
    if (m_GLES == nullptr)
        GTEST_SKIP() << "no GL context";
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 1.0f);
    const ColorRGBAf white(1, 1, 1, 1);
    const ColorRGBAf black(0, 0, 0, 1);
    struct Case
    {
        const char* name;
        AmbientMode mode;
        bool withSky;
        float sides, up;
    };
    // Grey 0.5 is 0.21404114 in linear space. Through 8 bits it becomes 128 / 255, about 0.50196,
    // and 0.21586053 in linear space, which is why the gradient's upper value differs slightly.
    const Case cases[] = {
        {"skybox mode without a skybox material", AmbientMode::kSkybox, false, 0.21404114f, 0.21404114f},
        // The gradient's faces go through 8 bits: grey is 128/255.
        {"gradient with a skybox material", AmbientMode::kTrilight, true, 1.0f, 0.21586053f},
        {"flat with a skybox material", AmbientMode::kFlat, true, 0.21404114f, 0.21404114f},
    };
    Material& sky = MakeSixSidedSky();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetSkyboxMaterial(c.withSky ? &sky : nullptr);
        // White sides set the gradient apart from its grey top. In the other modes the middle
        // colour is black, so using it by mistake would give 0 where grey is expected.
        m_Settings->SetAmbientColors(grey, c.mode == AmbientMode::kTrilight ? white : black, black);
        m_Settings->SetAmbientMode(c.mode);
        std::vector<float> cube(GetEnvironmentFloatCount(kSide), -1.0f);
        ASSERT_TRUE(ProcessSkybox(*m_Settings, kSide, cube.data()));
        // Faces 0 and 5 are sides and face 2 points up. The colours are all greys, so checking
        // green on face 5 expects the same number as red.
        EXPECT_NEAR(Texel(cube, 0, 3, 3)[0], c.sides, 1e-6f);
        EXPECT_NEAR(Texel(cube, 2, 3, 3)[0], c.up, 1e-6f);
        EXPECT_NEAR(Texel(cube, 5, 3, 3)[1], c.sides, 1e-6f);
    }
}
} // namespace GISkyboxRendererGLESTests
