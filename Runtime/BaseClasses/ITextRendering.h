#pragma once
// The text rendering module as the code above and beside it sees it: the immediate-mode GUI lays
// out, measures, hit-tests and copies its text through this interface without linking the module.
// The module publishes it when it starts and null when it stops. Entries are the module's cached
// generated texts (TextMeshGenerator): callers never own them and keep them no longer than the
// lifetime they asked for. Main thread only.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class Texture;

namespace TextRendering
{
class Font;
struct TextMeshGenerator;

class ITextRendering
{
public:
    virtual ~ITextRendering();

    // The cached entry for all these inputs, laid out on a miss. A null font is the built-in one;
    // anchor 9 matches an entry of any anchor and alignment; alignment 3 is the anchor's column.
    virtual TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                                    int32_t alignment, bool richText, bool pixelCorrect,
                                                    ColorRGBA32 color, int32_t fontSize, float wrapWidth,
                                                    float tabSize, float lineSpacing, float pixelScale,
                                                    int32_t style, int32_t lifetime) = 0;
    // The caret of the character index (clamped) placed in the rectangle.
    virtual Vector2f GetCursorPosition(TextMeshGenerator& entry, const Rectf& rect, int32_t index) = 0;
    // The character index nearest the point in the rectangle.
    virtual int32_t GetCursorIndex(TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point) = 0;
    virtual void FlushTextMeshGenerators() = 0;
    // The first character whose running advance passes the width; the length when all fit; -1 (as
    // unsigned) at a character without advance.
    virtual uint32_t GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                              int32_t style, float width) = 0;
    // The characters in [min(a, b), max(a, b)) without markup, as UTF-8.
    virtual core::string GetSelectedText(TextMeshGenerator& entry, int32_t a, int32_t b) = 0;
    // The entry's link rectangles placed in the rectangle.
    virtual dynamic_array<Rectf> GetLinkRects(TextMeshGenerator& entry, const Rectf& rect) = 0;

    // The entry's size, the font it was made with (instance ID) and where its layout origin lies in
    // the rectangle for its anchor.
    virtual Vector2f GetTextSize(TextMeshGenerator& entry) = 0;
    virtual int32_t GetTextFont(TextMeshGenerator& entry) = 0;
    virtual Vector2f GetTextAnchorPoint(TextMeshGenerator& entry, const Rectf& rect) = 0;
    // Draws every sub-mesh of the entry with the device's current pass and matrices.
    virtual void RenderText(TextMeshGenerator& entry, GfxDevice& device) = 0;

    // The font of the instance ID, null when it is none or not a font.
    virtual Font* FindFont(int32_t instanceID) = 0;
    // The built-in default font's instance ID, 0 when there is none.
    virtual int32_t GetDefaultFontID() = 0;
    virtual float GetFontLineSpacing(Font& font) = 0;
    virtual int32_t GetFontSize(Font& font) = 0;
    // The glyph texture, null when the font has none.
    virtual Texture* GetFontTexture(Font& font) = 0;
};
} // namespace TextRendering

// Null while the module is not started.
TextRendering::ITextRendering* GetTextRenderingModule();
// Null unpublishes.
void SetTextRenderingModule(TextRendering::ITextRendering* module);
