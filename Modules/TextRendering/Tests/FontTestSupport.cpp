/*
 * Supplies the fixture and helpers with which font tests compare engine output against glyphs and
 * metrics taken directly from FreeType. One start-up stage runs for the whole binary; around each
 * test, SetUp points CoreText at its own folder and empties the font registry, and TearDown undoes
 * this. Fonts and textures made through the fixture are remembered by instance ID and destroyed in
 * TearDown. AtlasRegion and Find fetch the engine's side of a comparison, RenderReference and
 * ReferenceMetrics the expected side.
 */
#include "Modules/TextRendering/Tests/FontTestSupport.h"

#include "Modules/TextRendering/FontFaces.h"
#include "Modules/TextRendering/Tests/DynamicFontSetup.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "StandIns/CoreText/CoreText.h"
#include "Tests/FixtureFiles.h"
#include "Tests/TestFolders.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace FontTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions{})); }
};
// Registered during static initialisation, so it is in place before the tests run; googletest owns
// the object and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

std::string DejaVuPath(const char* file)
{
    return std::string(kDejaVuFolder) + "/" + file;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    return FixtureFiles::Read(path);
}

ReferenceGlyph RenderReference(const std::string& path, uint32_t code, int32_t size, ReferenceStyle style)
{
    ReferenceGlyph out;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        ADD_FAILURE() << "cannot open " << path;
        FT_Done_FreeType(library);
        return out;
    }
    // 16.16 fixed point: 0x10000 is 1.0 and 0x4000 is 0.25, so a sheared point 8 pixels above the
    // baseline moves 2 pixels right. It has to be set before FT_Load_Glyph, which applies it.
    FT_Matrix matrix = {0x10000, style == ReferenceStyle::Shear ? 0x4000 : 0, 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    // The size is in 1/64 points; at 72 dpi a point is a pixel, so size 16 passes 1024 and gives
    // 16 pixels per em.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    const FT_Int32 flags = style == ReferenceStyle::Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING;
    FT_Load_Glyph(face, FT_Get_Char_Index(face, code), flags);
    FT_Render_Glyph(face->glyph, style == ReferenceStyle::Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    FT_Bitmap* bitmap = &face->glyph->bitmap;
    int32_t raise = 0;
    if (style == ReferenceStyle::Embolden)
    {
        // At least one pixel: size 16 gives 1.0 (64 units), size 110 gives 2.0 (128 units).
        // Emboldening changes the bitmap but not bitmap_top, so the whole pixels are added to the
        // top separately.
        const float strength = std::max(static_cast<float>(size) / 55.0f, 1.0f);
        FT_Bitmap_Embolden(library, bitmap, static_cast<FT_Pos>(strength * 64.0f), static_cast<FT_Pos>(strength * 64.0f));
        raise = static_cast<int32_t>(strength);
    }
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        // Mono bitmaps pack eight pixels into a byte. The conversion yields one byte per pixel
        // holding 0 or 1, which the loop widens to 0 or 255 to match full grey coverage.
        FT_Bitmap_Convert(library, bitmap, &converted, 4);
        for (uint32_t i = 0; i < converted.rows * static_cast<uint32_t>(converted.pitch); ++i)
            converted.buffer[i] = converted.buffer[i] != 0 ? 255 : 0;
        bitmap = &converted;
    }
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top + raise;
    out.width = bitmap->width;
    out.rows = bitmap->rows;
    out.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    // Copies only width bytes of each row, dropping the padding that pitch adds: a 9-pixel row
    // with pitch 12 loses 3 bytes.
    for (uint32_t j = 0; j < bitmap->rows; ++j)
        out.bytes.insert(out.bytes.end(), bitmap->buffer + j * bitmap->pitch,
                         bitmap->buffer + j * bitmap->pitch + bitmap->width);
    FT_Bitmap_Done(library, &converted);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

void ReferenceMetrics(const std::string& path, int32_t size, float& ascent, float& lineSpacing)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        ADD_FAILURE() << "cannot open " << path;
        ascent = lineSpacing = 0.0f;
        FT_Done_FreeType(library);
        return;
    }
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(size), 0);
    const float ppem = static_cast<float>(face->size->metrics.y_ppem);
    // Uses the unscaled design values, because FreeType rounds the scaled ones in size->metrics to
    // whole pixels. 1536 units of 2048 at 16 pixels per em give 12.
    ascent = static_cast<float>(face->ascender) * ppem / static_cast<float>(face->units_per_EM);
    lineSpacing = static_cast<float>(face->height) * ppem / static_cast<float>(face->units_per_EM);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void FontTest::SetUp()
{
    m_GlyphUploads.emplace(m_Device);
    m_Folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "fonts");
    CoreText::SetFontFolders({m_Folder});
    TextRendering::DestroyOSFontRegistry();
}

void FontTest::TearDown()
{
    // An object the test already destroyed no longer resolves and is skipped. The loop runs before
    // m_GlyphUploads is reset, so the objects go while the upload scope still exists.
    for (int32_t instanceID : m_Made)
        if (Object* object = InstanceIDToObject(instanceID))
            DestroySingleObject(object);
    m_Made.clear();
    TextRendering::DestroyOSFontRegistry();
    TextRendering::SetDefaultFontLookup(nullptr);
    TextRendering::SetFontTextureRebuiltScriptCallback(nullptr);
    CoreText::SetFontFolders({});
    TestFolders::RemoveFolder(m_Folder);
    m_GlyphUploads.reset();
}

TextRendering::Font& FontTest::MakeFont()
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>();
    font->Reset();
    Keep(font);
    return *font;
}

Texture2D& FontTest::MakeTexture()
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    Keep(texture);
    return *texture;
}

TextRendering::Font& FontTest::MakeDynamicFont(int32_t size, const std::vector<std::string>& names,
                                               const std::vector<uint8_t>& bytes)
{
    TextRendering::Font& font = MakeFont();
    return AwakeAsDynamicFont(font, MakeTexture(), {size, names, bytes});
}

void FontTest::AddToCatalogue(const char* file, const char* as)
{
    std::error_code error;
    // No overwrite option is passed, so copying to a name already in the folder fails the test.
    std::filesystem::copy_file(DejaVuPath(file), m_Folder + "/" + (as != nullptr ? as : file), error);
    if (error)
        ADD_FAILURE() << "cannot copy the font file " << DejaVuPath(file) << ": " << error.message();
    CoreText::SetFontFolders({m_Folder});
}

std::vector<uint8_t> FontTest::AtlasRegion(TextRendering::Font& font, const TextRendering::CharacterInfo& info,
                                           uint32_t& width, uint32_t& rows)
{
    // Without a texture or image the result is empty and width and rows keep the caller's values.
    std::vector<uint8_t> out;
    Texture2D* texture = DynamicObjectCast<Texture2D>(InstanceIDToObject(font.GetTexture()));
    ImageReference image;
    if (texture == nullptr || !texture->GetImageReference(0, 0, image))
        return out;
    const float aw = static_cast<float>(image.width), ah = static_cast<float>(image.height);
    const int32_t x = static_cast<int32_t>(std::lround(info.uv.x * aw));
    // uv.height is negative, so y + height gives the smaller row. With uv.y 0.5, height -0.0625
    // and a 256-row atlas, top is 112 and rows is 16.
    const int32_t top = static_cast<int32_t>(std::lround((info.uv.y + info.uv.height) * ah));
    width = static_cast<uint32_t>(std::lround(info.uv.width * aw));
    rows = static_cast<uint32_t>(std::lround(-info.uv.height * ah));
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t i = 0; i < width; ++i)
            out.push_back(image.data[static_cast<size_t>(top + static_cast<int32_t>(j)) * image.rowPitch + x + i]);
    return out;
}

const TextRendering::CharacterInfo* FontTest::Find(TextRendering::Font& font, uint32_t code, int32_t size,
                                                   int32_t style, float scale)
{
    TextRendering::CharacterInfo key;
    key.index = font.GetImpl().ConvertCharacter(static_cast<int32_t>(code));
    key.size = size;
    key.style = style;
    key.scale = scale;
    return font.GetImpl().FindCharacter(key);
}
} // namespace FontTests
