// A cached text drawn on the OpenGL ES device (over the GL stand-in's real context) into a 256 x 64
// target, once streamed through the dynamic vertex buffer and once through the entry's own buffers:
// inside each glyph quad the pixel is the atlas texel under it times the text's colour, outside the
// clear colour.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Tests/DynamicFontSetup.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "StandIns/CoreText/CoreText.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace FontTests;
using namespace TextRendering;

namespace TextMeshGeneratorGLESTests
{
// The vertex shader in TextProgram divides by half of each size, 128 and 32, written as literals,
// so a change here needs the same change there.
constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 64;
// Gap in pixels between the target's left edge and layout x 0. The shader adds it and the expected
// image subtracts it, so both must use this constant.
constexpr float kLeft = 8.0f;

// Layout units are pixels: x from the left, y down from the top, moved by the offset.
std::string TextProgram(float offsetY, bool coverageInAlpha)
{
    // One source holds both stages, selected by the VERTEX and FRAGMENT defines. Layout x 0
    // becomes 8 / 128 - 1 = -0.9375 in clip space, and y is subtracted from 1 because it grows
    // downwards. std::to_string writes 8 as 8.000000, which matters since GLSL ES does not convert
    // integer literals to float. The sampled channel scales the whole colour, alpha included.
    return "#version 300 es\n"
           "#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "in highp vec4 _glesColor;\n"
           "in highp vec2 _glesMultiTexCoord0;\n"
           "out highp vec4 vColor;\n"
           "out highp vec2 uv;\n"
           "void main() {\n"
           "  vColor = _glesColor;\n"
           "  uv = _glesMultiTexCoord0;\n"
           "  gl_Position = vec4((_glesVertex.x + " +
           std::to_string(kLeft) + ") / 128.0 - 1.0, 1.0 - (_glesVertex.y + " + std::to_string(offsetY) +
           ") / 32.0, 0.0, 1.0);\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D _MainTex;\n"
           "in highp vec4 vColor;\n"
           "in highp vec2 uv;\n"
           "out highp vec4 fragColor;\n"
           "void main() { fragColor = vColor * texture(_MainTex, uv)." +
           (coverageInAlpha ? "a" : "r") +
           "; }\n"
           "#endif\n";
}

// Lets a unique_ptr give the sheet back through Release instead of delete.
struct SheetDeleter
{
    void operator()(ShaderPropertySheet* sheet) const { sheet->Release(); }
};
} // namespace TextMeshGeneratorGLESTests
using namespace TextMeshGeneratorGLESTests;

// Owns the device, the programs and the engine objects of one test. TearDown takes them apart by
// hand, because the order of the member destructors would not do: GL resources have to go while
// the context still exists.
class TextMeshGeneratorGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(m_PlayerDevice.Start());
        // Stays null if the device did not start. GoogleTest runs TearDown even then, which is why
        // that method tests the pointer.
        m_Device = m_PlayerDevice.Get();
        StartGlslProgramTests();
        m_Readback = std::make_unique<GLTextureReadback>();
        // The glyphs are meant to come from the file bytes MakeDejaVu passes in, not from fonts
        // installed on the machine, so the lookup is pointed at a folder that is not expected to
        // exist.
        CoreText::SetFontFolders({"/nonexistent/fonts"});
    }
    void TearDown() override
    {
        // The lookup goes before the font it returns is destroyed, so that no later request can be
        // handed a dead pointer.
        SetDefaultFontLookup(nullptr);
        s_BuiltinFont = nullptr;
        // Entries go before the font they were laid out with, and while the device runs, since a
        // drawn entry may own a vertex and an index buffer.
        FlushTextMeshGenerators();
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Readback.reset();
        // Needs the live device, so it has to come before Stop.
        if (m_Device != nullptr)
            m_Programs.DestroyAll(*m_Device);
        m_PlayerDevice.Stop();
        m_Device = nullptr;
        EndGlslProgramTests();
        CoreText::SetFontFolders({});
    }

    // Makes a dynamic font of size 16 from the DejaVu Sans file, with a fresh texture as its
    // atlas, and hands the texture out through the reference so that the test can read it back.
    // Both objects are noted in m_Made for TearDown. The list is replaced, not extended, so call
    // this once a test.
    Font& MakeDejaVu(Texture2D*& texture)
    {
        Font* font = Object::Produce<Font>();
        font->Reset();
        texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made = {font, texture};
        return AwakeAsDynamicFont(*font, *texture, {16, {"DejaVu Sans"}, ReadBytes(DejaVuPath("DejaVuSans.ttf"))});
    }

    // Rows from the top of the target.
    std::vector<uint8_t> Draw(TextMeshGenerator& entry, GpuProgram* program, const GpuProgramParameters* params,
                              const ShaderPropertySheet& sheet, const ColorRGBAf& clear)
    {
        // Each call draws into a surface of its own and frees it before returning, so the second
        // pass cannot pass on pixels left by the first.
        const TextureID colorID = m_Device->AllocTextureID();
        RenderSurfaceHandle color =
            m_Device->CreateColorRenderSurface(colorID, kWidth, kHeight, 1, 1, -1, kTexDim2D, 0);
        RenderTargetSetup setup;
        setup.color[0] = color.object;
        setup.colorCount = 1;
        setup.depth = m_Device->GetBackBufferDepthSurface().object;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        DepthStateDesc depth;
        // The depth surface is borrowed from the back buffer. With the comparison at Always and
        // writes off, whatever it holds can neither reject a glyph nor be changed by one.
        depth.depthWrite = false;
        depth.depthFunc = CompareFunction::Always;
        m_Device->SetDepthState(m_Device->CreateDepthState(depth));
        // The expected pixels inside a quad carry no share of the clear colour, so the quads have
        // to overwrite the target, not blend with it.
        m_Device->SetBlendState(m_Device->CreateBlendState(BlendStateDesc()));
        RasterStateDesc raster;
        // The vertex shader flips y, which reverses the winding of the quads; without culling
        // either winding is drawn.
        raster.cullMode = CullMode::Off;
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        m_Device->Clear(kGfxClearColor, clear, 1.0f, 0);
        BindGlslTestProgram(*m_Device, program, params, *GetShaderPropertySheetLookup(sheet));
        // The mask names the channels the vertex shader reads: position, colour and the first
        // texture coordinate. The program has to be bound by now.
        RenderTextMeshGenerator(entry, *m_Device, 0x19, 0);

        // The filler differs from all four clear bytes, so a pixel the read leaves untouched
        // outside the quads is counted as wrong.
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = kWidth;
        image.height = kHeight;
        image.rowPitch = kWidth * 4;
        image.data = bottomUp.data();
        EXPECT_TRUE(m_Device->ReadPixels(image, 0, 0, kWidth, kHeight, 0, 0));
        // Binds the back buffer again before the surface is released, so that the device is not
        // left with a freed surface as its target.
        RenderTargetSetup back;
        back.color[0] = m_Device->GetBackBufferColorSurface().object;
        back.colorCount = 1;
        back.depth = m_Device->GetBackBufferDepthSurface().object;
        m_Device->SetRenderTargets(back);
        m_Device->ReleaseRenderSurfaceData(color);
        m_Device->FreeTextureID(colorID);
        std::vector<uint8_t> topDown(bottomUp.size());
        // GL returns the bottom row first while the expected image starts at the top, so row 0
        // moves to row 63.
        for (int32_t row = 0; row < kHeight; ++row)
            std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(row) * kWidth * 4, kWidth * 4,
                        topDown.begin() + static_cast<ptrdiff_t>(kHeight - 1 - row) * kWidth * 4);
        return topDown;
    }

    // The lookup lambda captures nothing and can therefore reach the font only through a static.
    static inline Font* s_BuiltinFont = nullptr;
    PlayerGLESDevice m_PlayerDevice;
    GfxDeviceGLES* m_Device = nullptr;
    std::unique_ptr<GLTextureReadback> m_Readback;
    GlslTestPrograms m_Programs;
    std::vector<Object*> m_Made;
};

// Works out the expected image on the CPU from the entry's vertices and the atlas as GL holds it,
// then draws the same entry twice and compares. The atlas is read after the entry is made, when
// the glyphs of its text are in it.
TEST_F(TextMeshGeneratorGLES, GlyphQuadsShowTheAtlasCoverageTimesTheColourStreamedAndFromTheirOwnBuffers)
{
    // The text asks for no font: the entry takes the built-in one, here the player's own configuration
    // of it (a dynamic DejaVu Sans of size 16) installed as the built-in resource lookup would.
    Texture2D* texture = nullptr;
    s_BuiltinFont = &MakeDejaVu(texture);
    SetDefaultFontLookup([] { return s_BuiltinFont; });
    const std::vector<uint16_t> text = {'Q', 'u', 'a', 'r', 'n', ' ', 'g', 'l', 'y', 'p', 'h', 's', '!'};
    const ColorRGBA32 tint(250, 128, 40, 255);
    TextMeshGenerator* entry =
        GetTextMeshGenerator(text.data(), static_cast<int32_t>(text.size()), nullptr, 0, 0, false, true, tint, 0, 0.0f,
                             4.0f, 1.0f, 1.0f, 0, 5);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetQuadCount(), 12) << "a quad a visible character";
    // Moves the top of the text's bounds to pixel row 8: with a bounds.y of -3 the offset is 11,
    // and -3 + 11 = 8.
    const float offsetY = 8.0f - entry->bounds.y;

    const int32_t atlasWidth = texture->GetDataWidth();
    const int32_t atlasHeight = texture->GetDataHeight();
    const GLuint name =
        static_cast<GLuint>(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(texture->GetTextureID())));
    const std::vector<uint8_t> atlas = m_Readback->Read(name, 0, atlasWidth, atlasHeight);
    // The single channel reads back in red (R8) or alpha (an alpha texture): whichever is lit.
    bool inAlpha = false;
    // A red-only texture reads back with alpha 255 throughout and so never matches. Partly covered
    // glyph edges give an alpha strictly between 0 and 255 over a red of 0, which happens only
    // when the coverage is in alpha.
    for (size_t i = 0; i < atlas.size(); i += 4)
        inAlpha = inAlpha || (atlas[i] == 0 && atlas[i + 3] != 0 && atlas[i + 3] != 255);

    GlslGpuProgramGLES& program = m_Programs.Make(TextProgram(offsetY, inAlpha), "Text");
    ASSERT_TRUE(program.IsSupported());
    std::unique_ptr<ShaderPropertySheet, SheetDeleter> sheet(QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader));
    sheet->SetLookupSource(ShaderPropertySource::Global);
    sheet->SetTextureWithDimension(FastPropertyName::ToID("_MainTex"), texture->GetTextureID(), kTexDim2D, 0);

    // The expected target: each quad's pixels (centres inside it) sample the texel under their centre.
    const ColorRGBAf clear(0.0f, 0.25f, 0.5f, 1.0f);
    // The clear colour as bytes: 0.25 x 255 = 63.75 rounds to 64, and 0.5 x 255 = 127.5 to 128.
    // These are compared exactly, while pixels inside the quads get a tolerance.
    const uint8_t clearBytes[4] = {0, 64, 128, 255};
    // -1 marks a channel that no quad covers. It needs a signed type wider than a byte, as 0 is a
    // valid expected value.
    std::vector<int32_t> expected(static_cast<size_t>(kWidth) * kHeight * 4, -1);
    size_t inside = 0;
    for (size_t q = 0; q + 4 <= entry->vertices.size(); q += 4)
    {
        const TextLayoutVertex* v = &entry->vertices[q];
        // Takes the box over all four corners, so nothing here depends on the order in which the
        // layout writes them.
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (int32_t k = 1; k < 4; ++k)
        {
            x0 = std::min(x0, v[k].position.x), x1 = std::max(x1, v[k].position.x);
            y0 = std::min(y0, v[k].position.y), y1 = std::max(y1, v[k].position.y);
        }
        // The texture coordinate at a point: bilinear over the corners found by position.
        const auto corner = [&](bool right, bool bottom) {
            // Exact comparison of floats works because the box edges are copies of these same
            // positions. Looking up each corner's coordinate keeps the result right for a glyph
            // that lies flipped or turned in the atlas.
            for (int32_t k = 0; k < 4; ++k)
                if ((v[k].position.x == (right ? x1 : x0)) && (v[k].position.y == (bottom ? y1 : y0)))
                    return v[k].uv;
            return Vector2f();
        };
        const Vector2f tl = corner(false, false), tr = corner(true, false), bl = corner(false, true),
                       br = corner(true, true);
        for (int32_t py = 0; py < kHeight; ++py)
            for (int32_t px = 0; px < kWidth; ++px)
            {
                const float cx = px + 0.5f - kLeft, cy = py + 0.5f - offsetY;
                // Half-open, so a centre on an edge shared by two quads belongs to one of them.
                // With x0 = 0 and x1 = 8, columns 8 to 15 are inside: column 8 has cx = 0.5 and
                // column 16 has 8.5.
                if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1)
                    continue;
                const float s = (cx - x0) / (x1 - x0), t = (cy - y0) / (y1 - y0);
                const float u = (tl.x * (1 - s) + tr.x * s) * (1 - t) + (bl.x * (1 - s) + br.x * s) * t;
                const float w = (tl.y * (1 - s) + tr.y * s) * (1 - t) + (bl.y * (1 - s) + br.y * s) * t;
                // Takes the texel that contains the point. In an atlas 256 wide, u = 0.5 gives
                // column 128, and u = 1 would give 256, one past the end, but for the clamp.
                const int32_t tx = std::clamp(static_cast<int32_t>(std::floor(u * atlasWidth)), 0, atlasWidth - 1);
                const int32_t ty = std::clamp(static_cast<int32_t>(std::floor(w * atlasHeight)), 0, atlasHeight - 1);
                const int32_t coverage = atlas[(static_cast<size_t>(ty) * atlasWidth + tx) * 4 + (inAlpha ? 3 : 0)];
                const uint8_t channels[4] = {tint.r, tint.g, tint.b, tint.a};
                // The division truncates: a tint of 250 at coverage 128 gives 32000 / 255 = 125.
                // The tolerance of 2 further down absorbs the difference from the GPU's rounding.
                for (int32_t c = 0; c < 4; ++c)
                    expected[(static_cast<size_t>(py) * kWidth + px) * 4 + c] = channels[c] * coverage / 255;
                ++inside;
            }
    }
    // Without quads in the target, the comparison below would shrink to checking the clear colour.
    ASSERT_GT(inside, 200u) << "the quads lie in the target";

    // The strings only label the passes. It is the entry that streams on its first draw and
    // switches to its own buffers on the second, so nothing may draw it before this loop.
    for (const char* pass : {"streamed", "from its own buffers"})
    {
        SCOPED_TRACE(pass);
        const std::vector<uint8_t> pixels = Draw(*entry, &program, m_Programs.programs.back().record->params, *sheet,
                                                 clear);
        int32_t worst = 0;
        size_t outsideWrong = 0, lit = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            if (expected[i] < 0)
                outsideWrong += pixels[i] != clearBytes[i % 4];
            else
            {
                worst = std::max(worst, std::abs(pixels[i] - expected[i]));
                // Counted once a pixel, on red, to show that the expected image holds real glyph
                // coverage; an atlas of zeros would otherwise agree with a black drawing.
                lit += i % 4 == 0 && expected[i] > 0;
            }
        }
        EXPECT_LE(worst, 2) << "coverage times the colour";
        EXPECT_EQ(outsideWrong, 0u) << "the clear colour outside the quads";
        EXPECT_GT(lit, 100u);
    }
    EXPECT_NE(entry->staticVertexBuffer, nullptr) << "the second draw went through the entry's own buffers";
}
