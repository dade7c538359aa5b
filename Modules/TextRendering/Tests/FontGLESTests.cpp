// A dynamic font's atlas on the OpenGL ES device (sub-image uploads into the device's texture), read
// back through the GL stand-in's real context.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Tests/DynamicFontSetup.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Graphics/Texture2D.h"
#include "StandIns/CoreText/CoreText.h"

#include <cmath>
#include <memory>
#include <utility>

using namespace FontTests;

// Runs the atlas upload on a started GLES device, so the bytes compared are those in the device's
// own texture. The test adds each font and texture to m_Made, and TearDown destroys them while the
// device is still running.
class FontGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(m_PlayerDevice.Start());
        m_Device = m_PlayerDevice.Get();
        m_Readback = std::make_unique<GLTextureReadback>();
        // With the font search pointed at a folder meant not to exist, the face has to come from
        // the bytes the test passes in. TearDown sets the folders back to an empty list.
        CoreText::SetFontFolders({"/nonexistent/fonts"});
    }
    void TearDown() override
    {
        // The order matters: fonts and textures go first, while the device that holds their
        // textures is still up, then the reader, then the device. The test framework calls this
        // even after a failed assertion in SetUp, so m_Made may be empty and m_Readback null.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Readback.reset();
        m_PlayerDevice.Stop();
        m_Device = nullptr;
        CoreText::SetFontFolders({});
    }

    PlayerGLESDevice m_PlayerDevice;
    GfxDeviceGLES* m_Device = nullptr;
    std::unique_ptr<GLTextureReadback> m_Readback;
    std::vector<Object*> m_Made;
};

TEST_F(FontGLES, GlyphsReadBackFromTheDeviceTextureAsFreeTypeRendersThem)
{
    // Guards the premise of the test: on a device that updates textures through an image, the
    // sub-image path would not be the one checked.
    ASSERT_FALSE(GetGraphicsCaps().m_UpdatesTexturesThroughImage);
    const std::string path = DejaVuPath("DejaVuSans.ttf");
    // Monochrome glyphs come with rows padded past their width: the upload must take tight rows.
    const std::pair<int32_t, ReferenceStyle> modes[] = {{0, ReferenceStyle::Plain}, {2, ReferenceStyle::Mono}};
    for (const auto& [mode, reference] : modes)
    {
        SCOPED_TRACE(testing::Message() << "rendering mode " << mode);
        TextRendering::Font* font = Object::Produce<TextRendering::Font>();
        font->Reset();
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(font);
        m_Made.push_back(texture);
        AwakeAsDynamicFont(*font, *texture, {16, {"DejaVu Sans"}, ReadBytes(path), mode});
        TextRendering::FontImpl& impl = font->GetImpl();
        const uint16_t text[] = {'A', 'g', '-', 0xDF};
        ASSERT_TRUE(impl.CacheFontForText(text, 4, 0, 0, 1.0f));

        const GLuint name = static_cast<GLuint>(
            reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(texture->GetTextureID())));
        // Four bytes per texel, rows of 256. The offsets below use the same 256, so they hold only
        // for an atlas of that size.
        const std::vector<uint8_t> rgba = m_Readback->Read(name, 0, 256, 256);
        // The single channel reads back in red (R8, alpha always 255) or alpha (an alpha texture, red
        // always 0): an alpha below 255 says which.
        bool inAlpha = false;
        for (size_t i = 0; i < rgba.size(); i += 4)
            inAlpha = inAlpha || (rgba[i] == 0 && rgba[i + 3] != 255);
        for (uint16_t code : text)
        {
            SCOPED_TRACE(code);
            TextRendering::CharacterInfo key = impl.MakeLookupKey(code, 0, 0, nullptr, 1.0f);
            const TextRendering::CharacterInfo* info = impl.FindCharacter(key);
            ASSERT_NE(info, nullptr);
            ReferenceGlyph expected = RenderReference(path, code, 16, reference);
            // Converts uv to texels and steps over the one-texel border: uv.x 0.125 gives 32, so
            // the glyph starts at 33. The uv height is negative, so y plus height is the first
            // row: 0.125 - 0.0625 gives 16, then 17. Rounding absorbs float error.
            const int32_t x = static_cast<int32_t>(std::lround(info->uv.x * 256)) + 1;
            const int32_t top = static_cast<int32_t>(std::lround((info->uv.y + info->uv.height) * 256)) + 1;
            const uint32_t width = info->flipped ? expected.rows : expected.width;
            const uint32_t rows = info->flipped ? expected.width : expected.rows;
            std::vector<uint8_t> stored;
            for (uint32_t j = 0; j < rows; ++j)
                for (uint32_t i = 0; i < width; ++i)
                    stored.push_back(rgba[((size_t(top) + j) * 256 + x + i) * 4 + (inAlpha ? 3 : 0)]);
            std::vector<uint8_t> source = stored;
            // Undoes the transposed storage. For a glyph 3 wide and 2 high, source byte 0 comes
            // from stored[2 * 2 + 1], the last one, and source byte 5 from stored[0].
            if (info->flipped)
                for (uint32_t i = 0; i < expected.width; ++i)
                    for (uint32_t j = 0; j < expected.rows; ++j)
                        source[j * expected.width + i] =
                            stored[(expected.width - 1 - i) * expected.rows + (expected.rows - 1 - j)];
            EXPECT_EQ(source, expected.bytes);
        }
    }
}
