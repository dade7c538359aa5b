// The GI environment cube from the ambient settings, and the manager sending it only when it changed.
#include "Runtime/GI/GIEnvironment.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/GammaCurves.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <vector>

namespace GIEnvironmentTestsCpp
{
// Two texels a side give four on each face, so a fill that stops after the first texel or row
// shows up.
constexpr int32_t kCubeSide = 2;

// Puts a RenderSettings of its own into the manager slot for the length of a test, so code that
// fetches the settings through the context sees the values set on m_Render.
class GIEnvironmentTest : public GIRuntimeTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        m_Render = &MakeLoose<RenderSettings>();
        // Must be read before the slot is overwritten, or there would be nothing to restore.
        m_PreviousRender = GetRenderSettingsPtr();
        SetManagerInContext(kRenderSettingsSlot, m_Render);
    }
    void TearDown() override
    {
        // Restored before the base class tears down, so the slot does not go on naming this test's
        // settings afterwards.
        SetManagerInContext(kRenderSettingsSlot, m_PreviousRender);
        GIRuntimeTest::TearDown();
    }
    // The cube's texel (r, g, b, a) of a face.
    static std::vector<float> Texel(const std::vector<float>& cube, int32_t face, int32_t texel = 0)
    {
        // Faces lie one after another, each with its texels in a row. Face 2, texel 3 is texel 2 *
        // 4 + 3 = 11 of the cube, then scaled to floats.
        const size_t at = (static_cast<size_t>(face) * kCubeSide * kCubeSide + texel) * kEnvironmentTexelFloats;
        return {cube[at], cube[at + 1], cube[at + 2], cube[at + 3]};
    }

    RenderSettings* m_Render = nullptr;
    RenderSettings* m_PreviousRender = nullptr;
};
} // namespace GIEnvironmentTestsCpp
using namespace GIEnvironmentTestsCpp;

TEST_F(GIEnvironmentTest, AmbientModesGiveTheirCube)
{
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 1.0f);
    const ColorRGBAf white(1, 1, 1, 1);
    const ColorRGBAf black(0, 0, 0, 1);
    struct Case
    {
        const char* name;
        int32_t mode;
        ColorRGBAf sky, equator;
        std::vector<float> faces[kEnvironmentFaces];
    };
    // Ambient colours are given in gamma space and the cube is linear: 0.5 becomes about 0.214,
    // while 0 and 1 stay as they are. Alpha remains 1.
    const std::vector<float> g{0.21404114f, 0.21404114f, 0.21404114f, 1.0f};
    const std::vector<float> w{1, 1, 1, 1};
    const std::vector<float> b{0, 0, 0, 1};
    // In the gradient row the equator is white and the sky and ground are black, so faces 2 and 3
    // are the vertical pair and the other four the sides.
    const Case cases[] = {
        {"flat", 2, grey, black, {g, g, g, g, g, g}},
        {"gradient: equator on the sides, sky up, ground down", 1, black, white, {w, w, b, b, w, w}},
        {"skybox mode without a skybox: flat", 0, grey, black, {g, g, g, g, g, g}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Render->SetAmbientColors(c.sky, c.equator, black);
        m_Render->SetAmbientMode(static_cast<AmbientMode>(c.mode));
        // No expected value is negative, so a float that was never written still reads -1 and
        // fails.
        std::vector<float> cube(GetEnvironmentFloatCount(kCubeSide), -1.0f);
        ASSERT_TRUE(ProcessSkybox(*m_Render, kCubeSide, cube.data()));
        for (int32_t face = 0; face < static_cast<int32_t>(kEnvironmentFaces); ++face)
            for (int32_t texel = 0; texel < kCubeSide * kCubeSide; ++texel)
            {
                const std::vector<float> got = Texel(cube, face, texel);
                for (size_t i = 0; i < 4; ++i)
                    EXPECT_NEAR(got[i], c.faces[face][i], 1e-6f) << "face " << face << " texel " << texel;
            }
    }
    // A null target is refused with false instead of being written to.
    EXPECT_FALSE(ProcessSkybox(*m_Render, kCubeSide, nullptr));
}

TEST_F(GIEnvironmentTest, SkyboxFacesAreTakenToLinearWithTheIntensity)
{
    // A, R, G, B floats of linear values: taken to gamma, times the intensity, back to linear.
    const float texels[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    std::vector<float> cube(GetEnvironmentFloatCount(1), 0.0f);
    // A face of one texel, at intensity 2, written as face 4. The source order is A, R, G, B, so
    // the texel holds red 0.5, green 0 and blue 1, and must come out as r, g, b, a.
    ConvertSkyboxFace(cube.data(), 1, 2.0f, 4, {EnvironmentFaceImage::Format::ARGBFloat, texels}, true);
    const size_t at = 4 * kEnvironmentTexelFloats;
    EXPECT_FLOAT_EQ(cube[at], GammaToLinearSpace(LinearToGammaSpace(0.5f) * 2.0f));
    EXPECT_FLOAT_EQ(cube[at + 1], 0.0f);
    // Linear 1 is also gamma 1, so the doubling gives gamma 2, which is well above 2 once linear
    // again. Scaling the linear value directly would give a different result. Alpha is not scaled.
    EXPECT_FLOAT_EQ(cube[at + 2], GammaToLinearSpace(2.0f));
    EXPECT_FLOAT_EQ(cube[at + 3], 1.0f);
    EXPECT_EQ(cube[0], 0.0f) << "other faces untouched";
}

TEST_F(GIEnvironmentTest, TheEnvironmentIsSentOnlyWhenItChanged)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    m_Render->SetAmbientMode(AmbientMode::kFlat);
    // Counts the commands the kit receives during one scene update. Reading the counter just
    // before the call leaves out everything sent earlier, including the loading above.
    const auto sends = [&]
    {
        const uint64_t before = KitCommands();
        m_Manager->UpdateEnvironmentFromScene();
        return KitCommands() - before;
    };
    EXPECT_EQ(sends(), 2u) << "the cube and the mark for update";
    EXPECT_EQ(sends(), 0u) << "unchanged";
    // Nothing in the scene changed, yet the next scene update must send again. Commands sent by
    // this call itself fall outside the count.
    m_Manager->UpdateEnvironment();
    EXPECT_EQ(sends(), 2u) << "forced";
    m_Render->SetAmbientColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(sends(), 2u);
    // Full red is 1 in gamma and in linear, so the first float can be compared without a
    // conversion.
    EXPECT_NEAR(m_Manager->GetEnvironmentBuffer()[0], 1.0f, 1e-6f);

    // Baked environment lighting with baked lightmaps on: no realtime environment, cleared.
    m_Settings->GetGISettings().m_EnvironmentLightingMode = static_cast<uint32_t>(EnvironmentLightingMode::Baked);
    EXPECT_EQ(sends(), 2u) << "cleared and marked";
    // The remembered hash returns to zero along with the clearing.
    EXPECT_EQ(m_Manager->GetSentEnvironmentHash(), Hash128());

    const size_t size = GetEnvironmentFloatCount(m_Manager->GetEnvironmentResolution());
    std::vector<float> supplied(size, 0.25f);
    // The size must match exactly, and a refused buffer leaves the way open for the correct call
    // below.
    EXPECT_FALSE(m_Manager->SetEnvironmentData(supplied.data(), size - 1)) << "one float short";
    EXPECT_TRUE(m_Manager->SetEnvironmentData(supplied.data(), size));
    EXPECT_EQ(m_Manager->GetEnvironmentBuffer()[0], 0.25f);
    // The update goes by whether the scene's environment changed, not by what the buffer holds, so
    // it does not overwrite supplied data.
    EXPECT_EQ(sends(), 0u) << "the supplied cube stays while the scene's does not change";
}
