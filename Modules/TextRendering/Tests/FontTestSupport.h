#pragma once
// What the font tests share: the object model once per binary, a recording device as the main-thread
// device with a capability record that updates textures through their CPU images (as the null
// device does), a font catalogue over a test folder (empty unless a test copies fonts into it), the
// installed-font registry emptied around each test, loose fonts and textures destroyed after it, and
// FreeType opened by the test itself for the reference renderings.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Tests/GlyphUploadDeviceScope.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Texture2D;

namespace FontTests
{
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
std::string DejaVuPath(const char* file); // a file of kDejaVuFolder
std::vector<uint8_t> ReadBytes(const std::string& path); // fails the test naming a missing or empty file

// A glyph as the test's own FreeType renders it (unhinted, 72 dpi).
struct ReferenceGlyph
{
    int32_t left = 0, top = 0;
    uint32_t width = 0, rows = 0;
    float advance = 0.0f; // pixels, unrounded
    std::vector<uint8_t> bytes; // tight rows
};
enum class ReferenceStyle
{
    Plain,
    Embolden,
    Shear,
    Mono,
};
ReferenceGlyph RenderReference(const std::string& path, uint32_t code, int32_t size, ReferenceStyle style);
// Ascender and height times pixels per em over units per em at the pixel size.
void ReferenceMetrics(const std::string& path, int32_t size, float& ascent, float& lineSpacing);

class FontTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A reset font made in code, destroyed after the test.
    TextRendering::Font& MakeFont();
    // A dynamic font of the size and names (bytes embedded when given) with an atlas texture,
    // awakened (mode 0).
    TextRendering::Font& MakeDynamicFont(int32_t size, const std::vector<std::string>& names,
                                         const std::vector<uint8_t>& bytes = {});
    Texture2D& MakeTexture();
    // Copies a DejaVu file into the catalogue folder (under another name when given).
    void AddToCatalogue(const char* file, const char* as = nullptr);
    std::string CatalogueFolder() const { return m_Folder; }
    // The atlas pixels under a glyph's uv rectangle, rows from the rectangle's top.
    std::vector<uint8_t> AtlasRegion(TextRendering::Font& font, const TextRendering::CharacterInfo& info,
                                     uint32_t& width, uint32_t& rows);
    const TextRendering::CharacterInfo* Find(TextRendering::Font& font, uint32_t code, int32_t size,
                                             int32_t style = 0, float scale = 1.0f);

    RecordingGfxDevice m_Device;
    LogCapture m_Log;

private:
    void Keep(Object* object) { m_Made.push_back(object->GetInstanceID()); }
    std::vector<int32_t> m_Made;
    std::optional<GlyphUploadDeviceScope> m_GlyphUploads;
    std::string m_Folder;
};
} // namespace FontTests
