// Quads lit by light probes on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe),
// drawn with the built-in "Diffuse" shader: each quad's node samples the test's probe set (five
// probes with constant-term-only colours, two inner tetrahedra and cubic outer cells) at its bounds'
// centre during preparation, the forward loop blends the probes into the quad's harmonics, and the
// pixel equals albedo x the colour the test blends from its own barycentric and outer-cell weights.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/LightProbeGLESTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LightProbes/Tests/LightProbeTestSupport.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace LightProbeTestSupport;

namespace LightProbesGLESTestsLocal
{
// The three colour channels differ, so a pixel with swapped channels could not match the expected
// value.
const ColorRGBAf kProbeAlbedo(0.9f, 0.8f, 0.7f, 1.0f);
// Entry i colours the probe at m_Positions[i]: BlendedProbeColour multiplies it by weight i.
// Reordering the list moves the colours to other probes.
const std::vector<Vector3f> kProbeColours = {
    {0.9f, 0.1f, 0.1f}, {0.1f, 0.8f, 0.2f}, {0.2f, 0.2f, 0.9f}, {0.8f, 0.7f, 0.1f}, {0.1f, 0.6f, 0.7f}};

// A quad that blends the light probes (usage 1) and keeps its last cell, as a renderer does.
class ProbeQuadRenderer : public QuadRenderer
{
public:
    explicit ProbeQuadRenderer(const QuadShape& shape) : QuadRenderer(shape, false) {}
    // Lets the base class build the node first and then edits that node in the queue, so the
    // quad's other node data stays as the base set it.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override
    {
        const int32_t index = QuadRenderer::AddAsRenderNode(queue, request);
        RenderNode& node = queue.GetNode(static_cast<size_t>(index));
        // The usage bits are cleared before the new value goes in. With the OR alone, an earlier
        // usage of 2 would turn into 3 instead of 1.
        node.rendererFlags = (node.rendererFlags & ~RendererFlags::kLightProbeUsageMask) |
                             (1u << RendererFlags::kLightProbeUsageShift);
        // The hint goes in as the cell of the last frame and comes back as the cell found now. The
        // tests read m_Hint after a frame to learn which cell was used.
        FillRenderNodeProbes(0, m_Hint, -1, node);
        return index;
    }
    // -1 means that no cell has been found yet. It stays -1 when the scene has no probe asset.
    int32_t m_Hint = -1;
};

class LightProbesGLESTest : public ProbeSetGLESTest
{
protected:
    LightProbesGLESTest() : ProbeSetGLESTest(kProbeColours) {}
    void SetUp() override
    {
        ProbeSetGLESTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the outcome has
        // to be checked again before its probes and device are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_Settings = Object::Produce<RenderSettings>();
        m_Settings->Reset();
        m_Made.push_back(m_Settings->GetInstanceID());
        SetManagerInContext(kRenderSettingsSlot, m_Settings);
        m_Settings->SetAmbientMode(AmbientMode::kFlat);
        const ColorRGBAf ambient(0.5f, 0.5f, 0.5f, 1.0f);
        m_Settings->SetAmbientColors(ambient, ambient, ambient);
        m_Settings->UpdateAmbientProbe();
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        m_Made.push_back(m_Quality->GetInstanceID());
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        // Must run before GetWhiteTexture is asked for the material's texture below.
        CreateBuiltinTextures();
        m_Settings->ApplySettings();
        m_Diffuse = &MakeMaterial(LoadBuiltin("Normal-Diffuse.shader"), kProbeAlbedo);
        // A white texture multiplies by 1, which leaves albedo x light as the whole pixel.
        m_Diffuse->SetTexture(FastPropertyName::ToID("_MainTex"), GetWhiteTexture()->GetInstanceID());
    }
    void TearDown() override
    {
        // The slots are emptied before the base teardown, so by then the context no longer points
        // at this fixture's managers.
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        ResetBuiltinTextures();
        ProbeSetGLESTest::TearDown();
    }
    // A small quad drawn at (x, y) on screen whose node samples the probes at `sample`.
    ProbeQuadRenderer& AddProbeQuad(float x, float y, const Vector3f& sample)
    {
        m_Quads.push_back(std::make_unique<ProbeQuadRenderer>(QuadShape{x - 0.1f, y - 0.1f, x + 0.1f, y + 0.1f, 5.0f}));
        // The reference stays valid when more quads are added: growing the vector moves the owning
        // pointers, not the quads.
        ProbeQuadRenderer& quad = static_cast<ProbeQuadRenderer&>(*m_Quads.back());
        // The bounds are set apart from the drawn shape, so the sampled point and the place on
        // screen can be chosen independently.
        quad.SetWorldBounds(AABB(sample, Vector3f(0.01f, 0.01f, 0.01f)));
        quad.m_Materials.push_back(m_Diffuse->GetInstanceID());
        quad.AddToScene();
        return quad;
    }
    // albedo x the probes' colours blended with the test's own weights at p.
    uint32_t Expected(const Vector3f& p) const
    {
        const Vector3f colour = BlendedProbeColour(p);
        auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        // Packs red into the top byte and full alpha into the lowest. A point that takes probe 1
        // alone gives (0.09, 0.64, 0.14), so bytes 23, 163, 36 and the pixel 0x17A324FF.
        return byte(kProbeAlbedo.r * colour.x) << 24 | byte(kProbeAlbedo.g * colour.y) << 16 | byte(kProbeAlbedo.b * colour.z) << 8 | 0xFFu;
    }

    RenderSettings* m_Settings = nullptr;
    QualitySettings* m_Quality = nullptr;
    Material* m_Diffuse = nullptr;
};
} // namespace LightProbesGLESTestsLocal
using namespace LightProbesGLESTestsLocal;

TEST_F(LightProbesGLESTest, QuadsAtACornerAFaceTheCentreAnotherCellAndOutsideTheHullDrawTheBlendedProbes)
{
    // Gamma space, because Expected multiplies the colours as they stand, without any conversion.
    ScopedActiveColorSpace space(0);
    const Vector3f& corner = m_Positions[1];
    const Vector3f face = (m_Positions[0] + m_Positions[2] + m_Positions[3]) * (1.0f / 3.0f);
    const Vector3f centre = (m_Positions[0] + m_Positions[1] + m_Positions[2] + m_Positions[3]) * 0.25f;
    // The weights add up to 1 and are all different, so mixed-up probe indices would change the
    // colour. Here it is (0.21, 0.47, 0.60) before the albedo.
    const Vector3f otherCell = m_Positions[0] * 0.1f + m_Positions[1] * 0.2f + m_Positions[2] * 0.3f + m_Positions[4] * 0.4f;
    const Vector3f outside(0.3f, 0.8f, 5.2f);
    const Vector3f samples[] = {corner, face, centre, otherCell, outside};
    const float xs[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    std::vector<ProbeQuadRenderer*> quads;
    for (int i = 0; i < 5; ++i)
        quads.push_back(&AddProbeQuad(xs[i], 0.0f, samples[i]));
    MakeOrthoCamera("probes");
    RenderFrame();
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(testing::Message() << "sample " << i);
        EXPECT_TRUE(PixelsWithin(WorldPixel(xs[i], 0.0f), Expected(samples[i]), 2, false))
            << std::hex << WorldPixel(xs[i], 0.0f) << " wanted " << Expected(samples[i]);
        // The corner and the face lie on cell borders, where more than one cell is a right answer.
        // For them the test asks just that some cell was found.
        EXPECT_GE(quads[i]->m_Hint, 0);
    }
    EXPECT_EQ(quads[2]->m_Hint, 0);
    EXPECT_EQ(quads[3]->m_Hint, 1);
    EXPECT_TRUE(m_Probes->GetData().m_Tetrahedralization.m_Tetrahedra[quads[4]->m_Hint].IsOuterCell());
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("light probe frames", __FILE__, __LINE__));
}

TEST_F(LightProbesGLESTest, AQuadMovedAcrossTheSharedFaceChangesCellWithoutAJump)
{
    ScopedActiveColorSpace space(0);
    ProbeQuadRenderer& quad = AddProbeQuad(0.0f, 0.0f, Vector3f(0.0f, 0.0f, 4.8f));
    MakeOrthoCamera("probes");
    // 0 marks the first frame. A pixel that matches Expected cannot be 0, as its alpha byte is
    // 255.
    uint32_t previous = 0;
    std::vector<int32_t> cells;
    // Seventeen samples from 4.8 to 5.2. The limit lies between 5.2 and 5.225, so rounding in the
    // repeated sum neither drops the last sample nor adds one.
    for (float z = 4.8f; z <= 5.21f; z += 0.025f)
    {
        SCOPED_TRACE(testing::Message() << "z " << z);
        const Vector3f sample(0.05f, -0.05f, z);
        // Only the bounds move, so the same screen pixel is read in all frames while the quad
        // carries its hint from one frame to the next.
        quad.SetWorldBounds(AABB(sample, Vector3f(0.01f, 0.01f, 0.01f)));
        RenderFrame();
        const uint32_t pixel = WorldPixel(0.0f, 0.0f);
        EXPECT_TRUE(PixelsWithin(pixel, Expected(sample), 2, false)) << std::hex << pixel << " wanted " << Expected(sample);
        // A step of 0.025 may change the colour a little, hence the wider tolerance of 8. A wrong
        // weight at the crossing would show as a larger jump.
        if (previous != 0)
            EXPECT_TRUE(PixelsWithin(pixel, previous, 8, false)) << std::hex << pixel << " after " << previous;
        previous = pixel;
        cells.push_back(quad.m_Hint);
    }
    // Shows that the path really went from one cell to the other; without this the comparison of
    // neighbouring frames could pass inside a single cell.
    EXPECT_EQ(cells.front(), 0);
    EXPECT_EQ(cells.back(), 1);
}

TEST_F(LightProbesGLESTest, WithoutTheAssetTheSameQuadIsLitByTheAmbientProbe)
{
    ScopedActiveColorSpace space(0);
    m_Lightmaps->SetLightProbes(PPtr<Object>());
    ProbeQuadRenderer& quad = AddProbeQuad(0.0f, 0.0f, Vector3f(0.0f, 0.0f, 5.0f));
    MakeOrthoCamera("probes");
    RenderFrame();
    EXPECT_EQ(quad.m_Hint, -1);
    // Flat ambient 0.5 in gamma space.
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    // Worked out, 0.45, 0.4 and 0.35 become the bytes 115, 102 and 89, so the pixel is 0x736659FF
    // within the tolerance of 2.
    const uint32_t ambient = byte(kProbeAlbedo.r * 0.5f) << 24 | byte(kProbeAlbedo.g * 0.5f) << 16 | byte(kProbeAlbedo.b * 0.5f) << 8 | 0xFFu;
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), ambient, 2, false)) << std::hex << WorldPixel(0.0f, 0.0f);
}
