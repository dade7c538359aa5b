#pragma once
// What the text layout, markup and generator tests share: a fixed "box" font whose every letter is
// 10 units wide with a 7-unit glyph 1 unit in, a 5-unit space, ascent 8, descent -2 and line
// spacing 12 at size 10, and one layout run with its arrays copied out.
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextLayout.h"

#include <string>
#include <vector>

class TimeManager;

namespace TextTests
{
constexpr float kBoxAdvance = 10.0f;
constexpr float kBoxSpace = 5.0f;
constexpr float kBoxAscent = 8.0f;
constexpr float kBoxDescent = -2.0f;
constexpr float kBoxLineSpacing = 12.0f;
constexpr int32_t kBoxSize = 10;

struct LayoutResult
{
    bool fitted = false;
    std::vector<TextRendering::TextLayoutVertex> vertices; // gathered when gather is asked
    std::vector<Vector2f> carets;
    std::vector<float> advances;
    std::vector<TextRendering::UILineInfo> lines;
    std::vector<int32_t> hidden;
    std::vector<std::vector<int32_t>> subMeshes;
    Rectf bounds;
};

std::vector<uint16_t> Utf16(const std::u16string& text);

LayoutResult LayOut(TextRendering::Font& font, const std::u16string& text,
                    const TextRendering::TextLayoutSettings& settings, bool gather = false);
// The same run with its drawn quads written in place (TextLayout::WriteDrawnQuadsInPlace), gathered
// when it fitted, as a text generator gathers.
LayoutResult LayOutDrawnInPlace(TextRendering::Font& font, const std::u16string& text,
                                const TextRendering::TextLayoutSettings& settings);

// Makes a reset font the box font, awakened; for fixtures that make their fonts themselves.
void FillBoxFont(TextRendering::Font& font, const std::vector<TextRendering::KerningPair>& kerning = {});

class TextTest : public FontTests::FontTest
{
protected:
    // Letters a-z, A-Z, the markup punctuation <>/=#'".- and the space; kerning pairs (left, right, offset) in stored order.
    TextRendering::Font& MakeBoxFont(const std::vector<TextRendering::KerningPair>& kerning = {});
    TextRendering::Font& MakeDejaVu(int32_t size);
};

// The generated-text cache's tests: a time manager whose frames the test advances, the recording
// device's dynamic vertex buffer, and the cache flushed before the fonts go.
class TextCacheTest : public TextTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The next frame (the time manager's frame count plus one).
    void NextFrame();
    int32_t Frame() const;

private:
    TimeManager* m_Time = nullptr;
};
} // namespace TextTests
