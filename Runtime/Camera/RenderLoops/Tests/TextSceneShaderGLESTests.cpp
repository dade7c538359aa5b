// The text mesh package's scene shader on the OpenGL ES device over the GL stand-in's context (Mesa,
// llvmpipe), through an orthographic camera and the forward loop: a quad inside its glyph (the white
// atlas reads as deep inside every outline) shows its vertex colour; with the face-culling property at
// 2 one of a quad and its mirror image is culled and at 0 both draw; under the hard masking keyword only
// the part inside the clip rectangle (centre and half size in the text's plane) draws.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

namespace
{
using SU = Veldtype::VLD_ShaderUtilities;

class TextSceneShaderTest : public ForwardLoopGLESTest
{
protected:
    Material& TextMaterial()
    {
        MakeOrthoCamera("Ortho");
        Material& material = MakeMaterial(LoadShader(DistanceField3DShaderSource(), nullptr), ColorRGBAf(1, 1, 1, 1));
        // Orthographic: no perspective filter.
        material.SetFloat(FastPropertyName::ToID(SU::kPropertyNames[SU::kPerspectiveFilter]), 0.0f);
        return material;
    }
    static int32_t Id(int32_t property) { return FastPropertyName::ToID(SU::kPropertyNames[static_cast<size_t>(property)]); }
};
} // namespace

TEST_F(TextSceneShaderTest, FaceCullingFollowsItsPropertyAndCullsOneOfTheTwoWindings)
{
    Material& material = TextMaterial();
    const int32_t cull = FastPropertyName::ToID(SU::s_keywords[SU::kCullModeName]);
    AddQuad(material, QuadShape{-0.9f, -0.5f, -0.1f, 0.5f, 5.0f, 0xFF0000FFu});
    AddQuad(material, QuadShape{0.9f, -0.5f, 0.1f, 0.5f, 5.0f, 0xFF0000FFu}); // mirrored: the other winding
    material.SetFloat(cull, 0.0f);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(WorldPixel(-0.5f, 0.0f), 0xFF0000FFu, 2, false)) << std::hex << WorldPixel(-0.5f, 0.0f);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.5f, 0.0f), 0xFF0000FFu, 2, false)) << std::hex << WorldPixel(0.5f, 0.0f);

    material.SetFloat(cull, 2.0f);
    RenderFrame();
    const bool left = PixelsWithin(WorldPixel(-0.5f, 0.0f), 0xFF0000FFu, 2, false);
    const bool right = PixelsWithin(WorldPixel(0.5f, 0.0f), 0xFF0000FFu, 2, false);
    EXPECT_NE(left, right) << "back faces culled: one of the two windings";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("text scene shader culling", __FILE__, __LINE__));
}

TEST_F(TextSceneShaderTest, TheHardMaskDrawsOnlyInsideTheClipRectangle)
{
    Material& material = TextMaterial();
    material.SetVector(Id(SU::kClipRect), Vector4f(0.25f, 0.0f, 0.25f, 0.25f));
    AddQuad(material, QuadShape{-0.8f, -0.8f, 0.8f, 0.8f, 5.0f, 0x00FF00FFu});
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(WorldPixel(-0.5f, 0.0f), 0x00FF00FFu, 2, false)) << "no keyword: unmasked";

    material.EnableKeyword(SU::s_keywords[SU::kKeywordMaskHard]);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.25f, 0.0f), 0x00FF00FFu, 2, false)) << std::hex << WorldPixel(0.25f, 0.0f);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.4f, 0.2f), 0x00FF00FFu, 2, false));
    EXPECT_TRUE(PixelsWithin(WorldPixel(-0.5f, 0.0f), 0x000000FFu, 2, false)) << "left of the rectangle: the clear colour";
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.25f, 0.6f), 0x000000FFu, 2, false)) << "above it";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("text scene shader mask", __FILE__, __LINE__));
}
