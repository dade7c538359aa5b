// Script drawing read back on the OpenGL ES device over Mesa's llvmpipe, at 256 x 256: a GL quad
// between PushMatrix, LoadOrtho and PopMatrix fills its rectangle with the colours of its corners,
// Graphics.Blit through an inverting material writes the inverted pixels of its source, and a sprite
// made by Sprite.Create over a test texture is drawn by a sprite renderer as its rectangle.
#include "Runtime/Export/Tests/ScriptGLESFixture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GL.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace GraphicsScriptGLESTests
{
using QuarnEngine::GL;
using QuarnEngine::Graphics;
using ScriptRuntime::Ref;
using ScriptMaterial = QuarnEngine::Material;
using ScriptRenderTexture = QuarnEngine::RenderTexture;

// The side of the targets made by MakeTarget and the row length At uses to find a pixel, so the
// two must stay the same number. The pixel positions in the tests are worked out for 256: the edge
// 0.25 falls at 64 and the edge 0.75 at 192, which makes 191 the last pixel covered. Another side
// would need new positions.
constexpr int32_t kSide = 256;

// The vertex colour, through the matrices.
const char* const kVertexColourSource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nout mediump vec4 vColor;\n"
    "void main() { vColor = _glesColor; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nin mediump vec4 vColor;\nout highp vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n#endif\n";

// One minus the source's colour over the blit's quad.
const char* const kInvertSource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nin highp vec2 vUV;\nout highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0 - texture(_MainTex, vUV).rgb, 1.0); }\n#endif\n";

// Drawing state such as the active target and the matrices belongs to the device and not to a
// test, so each test sets the target it draws into and clears it before it draws. The native
// object behind a script object made here is handed to Keep as soon as it exists.
class GraphicsScriptGLESTest : public ScriptAPIFixtures::ScriptGLESFixture
{
protected:
    // Compiles the program text into a native shader, wraps that as a script Shader and runs the
    // script Material constructor on it, so the material comes about the way a script would make
    // it. The callers pass true for sampled with the inverting and sprite programs and false with
    // the vertex colour one.
    Ref<ScriptMaterial> MakeMaterial(const char* name, const char* programs, bool sampled)
    {
        ::Shader& shader = LoadProgramShader(name, programs, sampled);
        Ref<ScriptMaterial> material =
            ScriptRuntime::New<ScriptMaterial>(WrapperOf<QuarnEngine::Shader>(&shader));
        // Keep takes the native material behind the wrapper, not the script reference, which the
        // caller gets back and holds itself.
        Keep(&GetNativeOfScriptObject<::Material>(material.Get()));
        return material;
    }
    Ref<ScriptRenderTexture> MakeTarget()
    {
        // The 24 depth bits give the target a depth buffer, which the tests clear together with
        // the colour.
        Ref<ScriptRenderTexture> target = ScriptRuntime::New<ScriptRenderTexture>(kSide, kSide, 24);
        Keep(&GetNativeOfScriptObject<::RenderTexture>(target.Get()));
        return target;
    }
    std::vector<uint8_t> ReadBack(Ref<ScriptRenderTexture> target) { return ScriptGLESFixture::ReadBack(target, kSide, kSide); }
    // Gives the red, green and blue bytes of one pixel and leaves alpha out. Rows run from the
    // bottom up, and x and y must lie in 0 .. 255, since nothing checks them. Pixel (64, 64)
    // starts at byte (64 * 256 + 64) * 4 = 65792.
    static std::vector<int> At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kSide + x) * 4;
        return {p[0], p[1], p[2]};
    }
    // Compares in bytes, not in floats: each expected channel is scaled by 255 and rounded to the
    // nearest whole number, so 0.5 becomes 128 and 0.2 becomes 51. A pixel passes when each of its
    // three channels is within the tolerance, which leaves room for rounding in interpolation and
    // in the shader.
    static bool Near(const std::vector<int>& pixel, float r, float g, float b, int tolerance = 3)
    {
        const float expected[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            if (std::abs(pixel[c] - static_cast<int>(expected[c] * 255.0f + 0.5f)) > tolerance)
                return false;
        return true;
    }
};

::testing::AssertionResult Pixel(const std::vector<int>& pixel, bool near)
{
    // The caller has already compared the pixel. This step only turns the answer into a gtest
    // result that carries the actual bytes, which a plain bool under EXPECT_TRUE would not show.
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << pixel[0] << ", " << pixel[1] << ", " << pixel[2];
}

// LoadOrtho maps 0 .. 1 on both axes onto the whole target, so corners at 0.25 and 0.75 become
// pixel edges 64 and 192. Colours that vary over the quad show that both the positions and the
// interpolation are right.
TEST_F(GraphicsScriptGLESTest, AGLQuadUnderTheOrthographicMatrixFillsItsRectangleWithItsCornersColours)
{
    Ref<ScriptRenderTexture> target = MakeTarget();
    Ref<ScriptMaterial> material = MakeMaterial("Test/VertexColours", kVertexColourSource, false);
    // The target has to be active before the clear, because GL.Clear and the quad after it go to
    // whatever is active at that moment.
    ScriptRenderTexture::set_active(target);
    GL::Clear(true, true, QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    // A copy, not a reference, taken before PushMatrix and LoadOrtho change the projection. The
    // comparison after PopMatrix would prove nothing without it.
    const Matrix4x4f projectionBefore = m_GLES->GetProjectionMatrix();

    GL::PushMatrix();
    GL::LoadOrtho();
    // The pass supplies the program the quad is drawn with, so it comes before Begin. If it is
    // refused the test stops here, as the pixels below would then say nothing about the quad.
    ASSERT_TRUE(material->SetPass(0));
    GL::Begin(GL::QUADS);
    // The corners run round the outline from the lower left. In a crossed order the four vertices
    // would describe a bow tie and not the full square.
    const float corners[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    for (const auto& corner : corners)
    {
        // Corner colours (u, v, 1 - u) with u = 2 x - 0.5: affine, so the two triangles interpolate it exactly.
        const float u = corner[0] * 2.0f - 0.5f;
        // The colour is set before its vertex, because a vertex takes the colour that is current
        // when it is issued. Corner (0.75, 0.25) gives u = 1 and v = 0, so it is pure red, and
        // corner (0.25, 0.25) is pure blue.
        GL::Color(QuarnEngine::Color{u, corner[1] * 2.0f - 0.5f, 1.0f - u, 1.0f});
        GL::Vertex3(corner[0], corner[1], 0.0f);
    }
    GL::End();
    GL::PopMatrix();
    // Compares all the bytes of the matrix, so PopMatrix has to bring back the saved values
    // themselves and not a result that is merely close.
    EXPECT_EQ(std::memcmp(&projectionBefore, &m_GLES->GetProjectionMatrix(), sizeof(Matrix4x4f)), 0)
        << "PopMatrix puts the projection back";
    // Asked before the read back, so that an error reported here belongs to the drawing and not to
    // the calls that fetch the pixels.
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("GL quad", __FILE__, __LINE__));

    const std::vector<uint8_t> pixels = ReadBack(target);
    // Pixel centres (x + 0.5) / 256 inside 0.25 .. 0.75 are 64 .. 191; u = 2 x - 0.5 there.
    auto u = [](int32_t x) { return (static_cast<float>(x) + 0.5f) / kSide * 2.0f - 0.5f; };
    struct Probe
    {
        int32_t x, y;
    };
    // The four corner pixels of the quad and one inner pixel whose x and y differ, which would
    // expose swapped axes. At (128, 100) u is 128.5 / 128 - 0.5 = 0.504 and v is 0.285, so about
    // (128, 73, 127) is expected.
    for (const Probe probe : {Probe{64, 64}, Probe{191, 64}, Probe{191, 191}, Probe{64, 191}, Probe{128, 100}})
    {
        SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
        // The same function serves both axes because the target and the rectangle are square. Blue
        // falls as red rises, so a mirrored quad fails as well.
        EXPECT_TRUE(Pixel(At(pixels, probe.x, probe.y), Near(At(pixels, probe.x, probe.y), u(probe.x), u(probe.y), 1.0f - u(probe.x))));
    }
    // The first pixels beyond each edge and two far corners. The centre of pixel 63 lies at 63.5 /
    // 256 = 0.248, just below 0.25, and that of 192 at 0.752, just above 0.75. They must hold the
    // clear colour exactly, with no tolerance.
    for (const Probe probe : {Probe{63, 128}, Probe{192, 128}, Probe{128, 63}, Probe{128, 192}, Probe{0, 0}, Probe{255, 255}})
    {
        SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
        EXPECT_EQ(At(pixels, probe.x, probe.y), (std::vector<int>{0, 0, 0})) << "outside the quad";
    }
}

// One flat colour keeps interpolation out of this test, so that a wrong pixel points to coverage
// alone.
TEST_F(GraphicsScriptGLESTest, AGLTriangleCoversThePixelsBelowItsDiagonalOnly)
{
    Ref<ScriptRenderTexture> target = MakeTarget();
    Ref<ScriptMaterial> material = MakeMaterial("Test/VertexColours", kVertexColourSource, false);
    ScriptRenderTexture::set_active(target);
    GL::Clear(true, true, QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});

    GL::PushMatrix();
    GL::LoadOrtho();
    ASSERT_TRUE(material->SetPass(0));
    GL::Begin(GL::TRIANGLES);
    // The lower right half of the square 0.25 .. 0.75, in one colour: x - 64 >= y - 64 in pixels.
    const float corners[3][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}};
    // Three vertices make exactly one triangle. The missing fourth corner, the upper left, is what
    // leaves the other half of the square black.
    for (const auto& corner : corners)
    {
        GL::Color(QuarnEngine::Color{1.0f, 0.5f, 0.0f, 1.0f});
        GL::Vertex3(corner[0], corner[1], 0.0f);
    }
    GL::End();
    GL::PopMatrix();
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("GL triangle", __FILE__, __LINE__));

    const std::vector<uint8_t> pixels = ReadBack(target);
    struct Probe
    {
        int32_t x, y;
        bool inside;
    };
    // Probes near the diagonal stay four pixels away from it, as (70, 66) and (66, 70) do, so the
    // result does not hang on which side the rasteriser gives the pixels lying on the line. The
    // points (200, 200) and (30, 30) lie on the diagonal's extension but outside the square.
    for (const Probe probe : {Probe{70, 66, true}, Probe{188, 66, true}, Probe{188, 180, true}, Probe{150, 100, true},
                              Probe{66, 70, false}, Probe{100, 150, false}, Probe{66, 188, false}, Probe{200, 200, false},
                              Probe{30, 30, false}})
    {
        SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
        const std::vector<int> pixel = At(pixels, probe.x, probe.y);
        if (probe.inside)
            EXPECT_TRUE(Pixel(pixel, Near(pixel, 1.0f, 0.5f, 0.0f)));
        else
            EXPECT_EQ(pixel, (std::vector<int>{0, 0, 0}));
    }
}

// The source is one flat colour, so each destination pixel has the same expected value, one minus
// the source: 0.2, 0.4, 0.6 become 0.8, 0.6, 0.4.
TEST_F(GraphicsScriptGLESTest, BlitThroughAnInvertingMaterialWritesTheInvertedPixels)
{
    Ref<ScriptRenderTexture> source = MakeTarget();
    Ref<ScriptRenderTexture> destination = MakeTarget();
    ScriptRenderTexture::set_active(source);
    GL::Clear(true, true, QuarnEngine::Color{0.2f, 0.4f, 0.6f, 1.0f});
    // Black is not the expected result, so a blit that draws nothing cannot pass.
    ScriptRenderTexture::set_active(destination);
    GL::Clear(true, true, QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    // No target is left active, so the pixels can reach the destination only through the argument
    // given to Blit.
    ScriptRenderTexture::set_active(Ref<ScriptRenderTexture>());

    Graphics::Blit(source, destination, MakeMaterial("Test/Invert", kInvertSource, true), 0);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("inverting blit", __FILE__, __LINE__));

    const std::vector<uint8_t> pixels = ReadBack(destination);
    // Positions 0 and 255 are the outermost rows and columns, so the blit's quad has to reach all
    // four edges of the destination and not just its middle.
    for (int32_t y : {0, 128, 255})
        for (int32_t x : {0, 128, 255})
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_TRUE(Pixel(At(pixels, x, y), Near(At(pixels, x, y), 0.8f, 0.6f, 0.4f)));
        }
    // Reading the source again shows that the blit only sampled it. Its bytes should still be
    // about (51, 102, 153).
    const std::vector<uint8_t> untouched = ReadBack(source);
    EXPECT_TRUE(Pixel(At(untouched, 128, 128), Near(At(untouched, 128, 128), 0.2f, 0.4f, 0.6f))) << "the source kept";
}
TEST_F(GraphicsScriptGLESTest, BlitOfAnImageTextureCopiesItsPixelsThroughTheCopyMaterial)
{
    // The Blit below is given no material and so relies on the built-in copy shader, which must be
    // loaded before the call.
    LoadBuiltin("Internal-Blit.shader");
    Ref<QuarnEngine::Texture2D> texture =
        ScriptRuntime::New<QuarnEngine::Texture2D>(8, 8, QuarnEngine::TextureFormat::RGBA32, false);
    Keep(&GetNativeOfScriptObject<::Texture2D>(texture.Get()));
    auto colours = System::Array<QuarnEngine::Color32>::New(8 * 8);
    // All texels are alike, so stretching 8 x 8 texels over 256 x 256 pixels cannot change the
    // colour, whatever the filtering. The bytes 51, 204 and 102 are 0.2, 0.8 and 0.4 of 255, the
    // values checked at the end.
    for (int32_t i = 0; i < 8 * 8; ++i)
        (*colours)[i] = QuarnEngine::Color32{51, 204, 102, 255};
    texture->SetPixels32(colours, 0);
    // SetPixels32 fills the texture's pixels and Apply hands them on for drawing, so it has to
    // come between that call and the blit.
    texture->Apply();
    Ref<ScriptRenderTexture> destination = MakeTarget();
    ScriptRenderTexture::set_active(destination);
    GL::Clear(true, true, QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    ScriptRenderTexture::set_active(Ref<ScriptRenderTexture>());

    Graphics::Blit(texture, destination);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("image blit", __FILE__, __LINE__));
    const std::vector<uint8_t> pixels = ReadBack(destination);
    for (int32_t y : {0, 128, 255})
        for (int32_t x : {0, 128, 255})
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_TRUE(Pixel(At(pixels, x, y), Near(At(pixels, x, y), 0.2f, 0.8f, 0.4f)));
        }
}

TEST_F(GraphicsScriptGLESTest, AScriptMadeSpriteIsDrawnAsItsRectangleByASpriteRenderer)
{
    // The camera renders through an intermediate target, copied into its own by the blit shader.
    LoadBuiltin("Internal-Blit.shader");
    Ref<QuarnEngine::Texture2D> texture =
        ScriptRuntime::New<QuarnEngine::Texture2D>(64, 64, QuarnEngine::TextureFormat::RGBA32, false);
    Keep(&GetNativeOfScriptObject<::Texture2D>(texture.Get()));
    auto colours = System::Array<QuarnEngine::Color32>::New(64 * 64);
    for (int32_t i = 0; i < 64 * 64; ++i)
        (*colours)[i] = QuarnEngine::Color32{51, 204, 102, 255};
    texture->SetPixels32(colours, 0);
    texture->Apply();
    // 64 pixels at 32 a unit: two units square about its centre.
    Ref<QuarnEngine::Sprite> sprite = QuarnEngine::Sprite::Create(texture, QuarnEngine::Rect{0, 0, 64, 64},
                                                                  QuarnEngine::Vector2{0.5f, 0.5f}, 32.0f);
    // A hard stop, since the lines below dereference the sprite.
    ASSERT_FALSE(sprite.IsNull());
    Keep(&GetNativeOfScriptObject<::Sprite>(sprite.Get()));

    Ref<QuarnEngine::GameObject> drawn = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("sprite"));
    Keep(&GetNativeOfScriptObject<::GameObject>(drawn.Get()));
    Ref<QuarnEngine::SpriteRenderer> renderer = drawn->AddComponent<QuarnEngine::SpriteRenderer>();
    // The sprite goes in through the native renderer and is read back through the script property
    // further down, so the two sides have to agree on the same object.
    GetNativeOfScriptObject<::SpriteRenderer>(renderer.Get()).SetSprite(&GetNativeOfScriptObject<::Sprite>(sprite.Get()));
    renderer->set_sharedMaterial(MakeMaterial("Test/Sprite", ScriptAPIFixtures::kSpriteShaderSource, true));
    // Compares the script objects themselves: the getter has to give back the wrapper that
    // Sprite.Create returned, not a second one for the same native sprite.
    EXPECT_EQ(renderer->get_sprite().Get(), sprite.Get());

    Ref<ScriptRenderTexture> target = MakeTarget();
    Ref<QuarnEngine::GameObject> eye = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("camera"));
    Keep(&GetNativeOfScriptObject<::GameObject>(eye.Get()));
    // The sprite's object is left at the origin, so the camera is moved back along z to have it in
    // front.
    eye->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
    Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(2.0f); // four units across 256 pixels: 64 a unit
    camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    // The target is set for this one frame and taken off after Render, so the camera no longer
    // refers to it when the pixels are read.
    camera->set_targetTexture(target);
    camera->Render();
    camera->set_targetTexture(Ref<ScriptRenderTexture>());
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("sprite frame", __FILE__, __LINE__));

    const std::vector<uint8_t> pixels = ReadBack(target);
    // The sprite covers -1 .. 1 units: pixels 64 .. 191.
    for (int32_t y : {64, 128, 191})
        for (int32_t x : {64, 128, 191})
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_EQ(At(pixels, x, y), (std::vector<int>{51, 204, 102})) << "the sprite's texture";
        }
    // Positions 62 and 193 lie two pixels outside the covered range 64 .. 191, and 10 and 250 lie
    // far out. Each is used once as a column and once as a row through the centre, which tests all
    // four sides.
    for (int32_t at : {10, 62, 193, 250})
    {
        SCOPED_TRACE(at);
        EXPECT_EQ(At(pixels, at, 128), (std::vector<int>{0, 0, 0})) << "beside the sprite";
        EXPECT_EQ(At(pixels, 128, at), (std::vector<int>{0, 0, 0})) << "above or below the sprite";
    }
}

// The same three commands, a clear, a blit and a mesh, are recorded once through script and once
// through the engine's own recorder. Each recording is played by the same camera into a fresh
// target, so a difference in the pixels can only come from the recording.
TEST_F(GraphicsScriptGLESTest, ACommandBufferBuiltThroughTheNativesDrawsWhatTheEngineRecordersDraw)
{
    LoadBuiltin("Internal-Blit.shader");
    Ref<QuarnEngine::Texture2D> texture =
        ScriptRuntime::New<QuarnEngine::Texture2D>(8, 8, QuarnEngine::TextureFormat::RGBA32, false);
    ::Texture2D& nativeTexture = GetNativeOfScriptObject<::Texture2D>(texture.Get());
    Keep(&nativeTexture);
    auto colours = System::Array<QuarnEngine::Color32>::New(8 * 8);
    for (int32_t i = 0; i < 8 * 8; ++i)
        (*colours)[i] = QuarnEngine::Color32{51, 204, 102, 255};
    texture->SetPixels32(colours, 0);
    texture->Apply();
    Ref<ScriptMaterial> material = MakeMaterial("Test/VertexColours", kVertexColourSource, false);
    ::Material& nativeMaterial = GetNativeOfScriptObject<::Material>(material.Get());

    // One triangle over the lower right half of the units -1 .. 1, in red.
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    ::Mesh& nativeMesh = GetNativeOfScriptObject<::Mesh>(mesh.Get());
    Keep(&nativeMesh);
    auto vertices = System::Array<QuarnEngine::Vector3>::New(3);
    (*vertices)[0] = QuarnEngine::Vector3{-1.0f, -1.0f, 0.0f};
    (*vertices)[1] = QuarnEngine::Vector3{1.0f, -1.0f, 0.0f};
    (*vertices)[2] = QuarnEngine::Vector3{1.0f, 1.0f, 0.0f};
    // Vertices go in before the triangle, whose indices 0, 1 and 2 refer to them. The colour array
    // has one entry for each vertex.
    mesh->set_vertices(vertices);
    auto meshColours = System::Array<QuarnEngine::Color>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*meshColours)[i] = QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    mesh->set_colors(meshColours);
    auto triangle = System::Array<int32_t>::New(3);
    (*triangle)[0] = 0; // clockwise as the camera sees it
    (*triangle)[1] = 2;
    (*triangle)[2] = 1;
    mesh->SetTriangles(triangle, 0);

    Ref<QuarnEngine::GameObject> eye = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("camera"));
    Keep(&GetNativeOfScriptObject<::GameObject>(eye.Get()));
    eye->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
    Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
    ::Camera& nativeCamera = GetNativeOfScriptObject<::Camera>(camera.Get());
    camera->set_orthographic(true);
    camera->set_orthographicSize(2.0f); // 64 pixels a unit
    camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    const auto event = QuarnEngine::Rendering::CameraEvent::AfterEverything;
    // Renders one frame into the given target and returns its pixels. The camera is detached again
    // before the read back, so the next call starts from the same state.
    auto render = [&](Ref<ScriptRenderTexture> target)
    {
        camera->set_targetTexture(target);
        camera->Render();
        camera->set_targetTexture(Ref<ScriptRenderTexture>());
        EXPECT_TRUE(m_GLES->GetApi().CheckErrors("command buffer frame", __FILE__, __LINE__));
        return ReadBack(target);
    };

    using ScriptBuffer = QuarnEngine::Rendering::CommandBuffer;
    Ref<ScriptBuffer> scripted = ScriptRuntime::New<ScriptBuffer>();
    QuarnEngine::Rendering::RenderTargetIdentifier cameraTarget;
    // The script constructor is the separate method Ctor, so the declaration above does not choose
    // a target yet. CurrentActive stands for whatever the camera is drawing into when the buffer
    // is played.
    cameraTarget.Ctor(QuarnEngine::Rendering::BuiltinRenderTextureType::CurrentActive);
    // Blue appears in neither the texture nor the mesh, so any of it left in the frame would mean
    // that the blit did not cover the target.
    scripted->ClearRenderTarget(true, true, QuarnEngine::Color{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
    scripted->Blit(texture, cameraTarget);
    QuarnEngine::Matrix4x4 identity{};
    // Copies the engine's matrix byte for byte into the script struct, which relies on both
    // holding sixteen floats. An identity matrix reads the same by rows or by columns, so the
    // storage order does not matter here.
    std::memcpy(&identity, &Matrix4x4f::Identity, sizeof(identity));
    scripted->DrawMesh(mesh, identity, material);
    camera->AddCommandBuffer(event, scripted);
    const std::vector<uint8_t> fromScript = render(MakeTarget());
    // Removed before the second recording is added. Otherwise the second frame would play both
    // buffers and the comparison would prove nothing.
    camera->RemoveCommandBuffer(event, scripted);

    RenderingCommandBuffer* recorded = RenderingCommandBuffer::Create(kMemRenderer);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    recorded->AddClearRenderTarget(true, true, blue, 1.0f);
    const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
    RenderTargetIdentifier engineTarget;
    engineTarget.type = static_cast<int32_t>(QuarnEngine::Rendering::BuiltinRenderTextureType::CurrentActive);
    // No material is passed, as in the scripted two-argument Blit. A scale of 1 and an offset of 0
    // take the whole texture as it is.
    recorded->AddBlit(&nativeTexture, nullptr, engineTarget, nullptr, -1, scale, offset, 0, 0);
    recorded->AddDrawMesh(&nativeMesh, Matrix4x4f::Identity, &nativeMaterial, 0, -1, nullptr);
    nativeCamera.AddCommandBuffer(static_cast<int32_t>(event), recorded);
    const std::vector<uint8_t> fromEngine = render(MakeTarget());
    // The camera lets go of the buffer before the test releases the reference it got from Create.
    nativeCamera.RemoveCommandBuffer(static_cast<int32_t>(event), recorded);
    recorded->Release();

    // Pixel (180, 70) is at about (0.82, -0.90) units, below the diagonal and so inside the
    // triangle. Its mirror (70, 180) is above the diagonal, where the blit must show.
    EXPECT_EQ(At(fromScript, 180, 70), (std::vector<int>{255, 0, 0})) << "the mesh over the blit";
    EXPECT_EQ(At(fromScript, 70, 180), (std::vector<int>{51, 204, 102})) << "the blit beside the mesh";
    // Compares the whole frames, alpha included, which the two probes above leave out.
    EXPECT_TRUE(fromScript == fromEngine) << "the same pixels from both recordings";
}

// Graphics.DrawTexture in GUI pixels (y down) into the active target: a white texture times the
// default colour (128 grey) fills exactly the rectangle; rows are read back bottom first.
TEST_F(GraphicsScriptGLESTest, DrawTextureOfAWhiteTextureCoversExactlyTheRectanglesPixels)
{
    Ref<QuarnEngine::Texture2D> texture =
        ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
    Keep(&GetNativeOfScriptObject<::Texture2D>(texture.Get()));
    auto colours = System::Array<QuarnEngine::Color32>::New(4 * 4);
    for (int32_t i = 0; i < 4 * 4; ++i)
        (*colours)[i] = QuarnEngine::Color32{255, 255, 255, 255};
    texture->SetPixels32(colours, 0);
    texture->Apply();
    Ref<ScriptMaterial> material = MakeMaterial("Test/TexturedTimesColour", ScriptAPIFixtures::kSpriteShaderSource, true);
    Ref<ScriptRenderTexture> target = MakeTarget();
    ScriptRenderTexture::set_active(target);
    GL::Clear(true, true, QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    Matrix4x4f guiToClip;
    // Bottom is 256 and top is 0, so y grows downwards as in GUI coordinates: row 30 lands at clip
    // height 1 - 2 * 30 / 256 = 0.77, near the top.
    guiToClip.SetOrtho(0.0f, static_cast<float>(kSide), static_cast<float>(kSide), 0.0f, -1.0f, 100.0f);
    m_GLES->SetProjectionMatrix(guiToClip);
    m_GLES->SetViewMatrix(Matrix4x4f::Identity);
    // The world matrix is set after the view matrix, because setting the view resets the world.
    m_GLES->SetWorldMatrix(Matrix4x4f::Identity);

    Graphics::DrawTexture(QuarnEngine::Rect{40.0f, 30.0f, 100.0f, 60.0f}, texture, material);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("draw texture", __FILE__, __LINE__));

    const std::vector<uint8_t> pixels = ReadBack(target);
    // Wrong pixels are counted and reported once, which spares the log up to 65536 separate
    // failures.
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            // Turns a row read from the bottom into a GUI row: y = 225 is GUI row 30, the
            // rectangle's first, and y = 166 is row 89, its last.
            const int32_t guiRow = kSide - 1 - y;
            const bool inside = x >= 40 && x < 140 && guiRow >= 30 && guiRow < 90;
            const std::vector<int> pixel = At(pixels, x, y);
            // Inside, 0.50196 is 128 / 255 and one step either way is accepted. Outside, the pixel
            // must be exactly black, so a rectangle one pixel too large or shifted is counted.
            if (inside ? !Near(pixel, 0.501960814f, 0.501960814f, 0.501960814f, 1) : pixel != std::vector<int>{0, 0, 0})
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    const std::vector<uint8_t>& p = pixels;
    // Checks one known corner by itself, because the count above does not say which pixel was
    // wrong or what it held.
    EXPECT_TRUE(Pixel(At(p, 40, kSide - 1 - 30), Near(At(p, 40, kSide - 1 - 30), 0.5f, 0.5f, 0.5f, 2)))
        << "the rectangle's top left pixel";
}
} // namespace GraphicsScriptGLESTests
