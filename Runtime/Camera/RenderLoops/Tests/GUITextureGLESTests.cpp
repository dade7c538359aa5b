// GUI textures drawn on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): the
// device matrices map GUI coordinates (y down) onto the back buffer, as the GUI sets them up.
#include "Runtime/Camera/RenderLoops/GUITexture.h"

#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

namespace
{
// Both stages live in one string and are picked by the VERTEX and FRAGMENT defines. The output is
// texel times vertex colour, so a white texture drawn with opaque white must read back as 255 in
// each channel.
const char* const kGUITextureSource =
    "#version 300 es\n#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
    "out mediump vec4 vColor;\nout highp vec2 vUV;\nvoid main() {\n"
    "vColor = _glesColor; vUV = _glesMultiTexCoord0;\n"
    "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n"
    "}\n#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\n"
    "in mediump vec4 vColor;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, vUV) * vColor; }\n#endif\n";

// Sets up the GUI-to-clip mapping on the real back buffer for each test and supplies the shader,
// texture and material makers. The GUI matrices and screen size are shared state outside the
// fixture, so TearDown sets them back.
class GUITextureGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before the device is touched.
        if (IsSkipped())
            return;
        const float w = m_BackBufferSize.x, h = m_BackBufferSize.y;
        Matrix4x4f guiToClip;
        // The bottom is given as h and the top as 0, which turns y over: GUI y 0 maps to clip +1
        // and y h to -1.
        guiToClip.SetOrtho(0.0f, w, h, 0.0f, -1.0f, 100.0f);
        Matrix4x4f clipToGUI;
        ASSERT_TRUE(InvertMatrix4x4Full(guiToClip, &clipToGUI));
        SetGUIMatrices(guiToClip, clipToGUI);
        SetGUIScreenSize(w, h);
        RenderTexture::SetActive(nullptr);
        m_GLES->SetViewport(RectInt{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)});
        // The black clear is the background that the pixel test compares against outside the
        // rectangle.
        m_GLES->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        m_GLES->SetProjectionMatrix(guiToClip);
        m_GLES->SetViewMatrix(Matrix4x4f::Identity);
        m_GLES->SetWorldMatrix(Matrix4x4f::Identity);
        // Combines the projection and view set above, so it has to follow both; the shader reads
        // the combined matrix.
        m_GLES->UpdateViewProjectionMatrix();
    }
    void TearDown() override
    {
        // Identity matrices and a zero screen size keep one test's screen from leaking into the
        // next.
        SetGUIMatrices(Matrix4x4f::Identity, Matrix4x4f::Identity);
        SetGUIScreenSize(0.0f, 0.0f);
        ForwardLoopGLESTest::TearDown();
    }

    // The GUI texture shader under the built-in GUI material's shader name, with `passes` passes.
    Shader& LoadGUIShader(int32_t passes, const char* name = "Hidden/Internal-GUITexture")
    {
        BuiltinShaderSource source{"Test-GUITexture.shader", 0, name, {}, {}, {"_MainTex"}};
        BuiltinShaderPass pass;
        pass.source = kGUITextureSource;
        // Every pass is a copy of the same one, so the number of draw calls tells how many passes
        // were drawn.
        source.passes.assign(static_cast<size_t>(passes), pass);
        return LoadShader(source, nullptr);
    }

    // Makes a 4 x 4 RGBA texture with all 64 bytes at 255, so sampling it anywhere gives opaque
    // white and the texture coordinates cannot affect the result.
    Texture2D& MakeWhiteTexture()
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
        uint8_t* pixels = texture->GetTextureDataForWrite()->GetData();
        std::fill(pixels, pixels + 4 * 4 * 4, uint8_t{255});
        // The fill only changes the CPU copy of the pixels; the upload has to come after it for
        // the device to sample white.
        texture->UploadTexture();
        return *texture;
    }

    // The material's name appears in the invalid-pass message that a test below matches, so the
    // two must change together.
    Material& MakeGUIMaterial(Shader& shader)
    {
        Material* material = Material::CreateMaterial("GUI test material", &shader);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }

    // The counter keeps running across draws, so tests take a value before drawing and compare the
    // difference.
    uint32_t DrawCalls() { return m_GLES->GetStats().drawCalls; }
};

const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);
} // namespace

// Draws with a null material, which falls back to the built-in one, and then compares the colour
// of every back-buffer pixel with the rectangle.
TEST_F(GUITextureGLESTest, AWhiteRectangleCoversExactlyItsPixelsWithTheBuiltinMaterial)
{
    LoadGUIShader(1);
    // The built-in material is found through the name of the shader just loaded; without it the
    // draw below would only log.
    ASSERT_NE(GetGUITextureMaterials().texture, nullptr);
    Texture2D& texture = MakeWhiteTexture();
    const uint32_t before = DrawCalls();

    DrawGUITexture(Rectf(10.0f, 20.0f, 100.0f, 50.0f), &texture, kOpaqueWhite, nullptr, -1);

    EXPECT_EQ(DrawCalls(), before + 1);
    const BackBufferImage back = ReadBack();
    // Mismatches are counted and checked once, so a shifted rectangle gives one failure rather
    // than thousands.
    int32_t wrong = 0;
    for (int32_t row = 0; row < back.height; ++row)
        for (int32_t column = 0; column < back.width; ++column)
        {
            // Rows from the top, as GUI y counts.
            const bool inside = column >= 10 && column < 110 && row >= 20 && row < 70;
            // Four bytes per pixel: row 20, column 10 starts at byte (20 * width + 10) * 4. The
            // widening cast comes first so the product is computed in size_t.
            const uint8_t* p = back.pixels.data() + (static_cast<size_t>(row) * back.width + column) * 4;
            const uint8_t expected = inside ? 255 : 0;
            // Alpha is left out of the comparison; only the three colour channels decide.
            if (p[0] != expected || p[1] != expected || p[2] != expected)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("GUI texture", __FILE__, __LINE__));
}

// Passes an explicit material of two passes, so the pass argument alone decides between an error,
// one draw and two draws.
TEST_F(GUITextureGLESTest, APassBeyondTheMaterialsLogsAndDrawsNothingWhileMinusOneDrawsEveryPass)
{
    Material& material = MakeGUIMaterial(LoadGUIShader(2, "Test/TwoPassGUITexture"));
    Texture2D& texture = MakeWhiteTexture();
    const Rectf rect(10.0f, 20.0f, 100.0f, 50.0f);
    struct Case
    {
        int32_t pass;
        uint32_t draws;
        bool error;
    };
    // With two passes, 0 and 1 are valid and 2 is the first index out of range; -1 means all
    // passes and so gives two draws.
    const Case cases[] = {{3, 0, true}, {2, 0, true}, {1, 1, false}, {0, 1, false}, {-1, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        // Clearing the log for each case keeps an earlier case's entries out of this one's check.
        m_Log.Clear();
        const uint32_t before = DrawCalls();
        DrawGUITexture(rect, &texture, kOpaqueWhite, &material, c.pass);
        EXPECT_EQ(DrawCalls() - before, c.draws);
        // Checked in both directions: the message must be there for a bad pass and absent for a
        // good one.
        EXPECT_EQ(m_Log.HasEntryContaining(
                      Format("Invalid pass number (%d) for Graphics.DrawTexture. Material=GUI test material, npasses=2",
                             c.pass)
                          .c_str()),
                  c.error);
    }
}

// Covers the two early exits. One draw count taken before both calls shows that neither reached
// the device.
TEST_F(GUITextureGLESTest, ANullTextureOrAMissingBuiltinMaterialLogsAndDrawsNothing)
{
    // A valid texture is needed so that the second call gets past the texture check and fails on
    // the material.
    Texture2D& texture = MakeWhiteTexture();
    const uint32_t before = DrawCalls();
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, kOpaqueWhite, nullptr, -1);
    EXPECT_TRUE(m_Log.HasEntryContaining("DrawGUITexture: texture is null"));
    // No shader of the built-in material's name is loaded here.
    ASSERT_EQ(GetGUITextureMaterials().texture, nullptr);
    DrawGUITexture(Rectf(0, 0, 10, 10), &texture, kOpaqueWhite, nullptr, -1);
    EXPECT_TRUE(m_Log.HasEntryContaining("DrawGUITexture: material is null"));
    EXPECT_EQ(DrawCalls(), before);
}
