// The driver's frame on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): two
// overlapping opaque quads and a blended quad over both, the blended one first in the scene. The
// driver draws the opaque list before the transparent one, so the blended quad lies over both.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

#include <algorithm>

TEST_F(ForwardLoopGLESTest, TheDriverDrawsTheTransparentQuadLastBlendedOverBothOpaqueQuads)
{
    MakeOrthoCamera("Ortho");
    Shader& opaque = LoadUnlit(false);
    Shader& transparent = LoadUnlit(true);
    // Without depth writes, a blended quad drawn before the opaque ones would be painted over.
    const QuadRenderer& blue = AddQuad(MakeMaterial(transparent, ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f)),
                                       QuadShape{-0.4f, -0.2f, 0.4f, 0.2f, 4.0f});
    AddQuad(MakeMaterial(opaque, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-0.6f, -0.5f, 0.2f, 0.5f, 5.0f});
    AddQuad(MakeMaterial(opaque, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), QuadShape{-0.2f, -0.5f, 0.6f, 0.5f, 6.0f});
    RenderFrame();

    const std::vector<const QuadShape*>& order = GetQuadDrawCounts().drawOrder;
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), &blue.m_Shape) << "the transparent quad is drawn last";
    struct Case
    {
        const char* where;
        float x, y;
        uint32_t expected; // 0xRRGGBB
    };
    const Case cases[] = {
        {"red alone", -0.5f, 0.4f, 0xFF0000},
        {"red over green where they overlap", 0.0f, 0.4f, 0xFF0000},
        {"green alone", 0.5f, 0.4f, 0x00FF00},
        {"blue over red", -0.3f, 0.0f, 0x800080},
        {"blue over the overlap: over red", 0.0f, 0.0f, 0x800080},
        {"blue over green", 0.3f, 0.0f, 0x008080},
        {"the clear colour", 0.8f, 0.0f, 0x000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        const uint32_t pixel = WorldPixel(c.x, c.y) >> 8;
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << std::hex << pixel;
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("driver frame", __FILE__, __LINE__));
}
