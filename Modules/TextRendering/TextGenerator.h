#pragma once
// TextGenerator: the native object behind the script class of that name. A populate call finds the
// font size (a best-fit search between a minimum and a maximum when asked), lays the text out
// (TextLayout) and keeps the result in the script-facing forms: vertices, characters and lines with y
// up, placed by the anchor and pivot in the generation rectangle, whose extents it also keeps. The
// result stays until the next populate. Made and destroyed by the script bindings.
//
// Threads: main thread.
#include "Modules/TextRendering/GlyphAnswers.h"
#include "Modules/TextRendering/TextLayout.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

namespace TextRendering
{
// Error flags of a populate call.
constexpr uint32_t kTextGeneratorSizeUnavailable = 1 << 0;  // a size asked of a font that is not dynamic
constexpr uint32_t kTextGeneratorStyleUnavailable = 1 << 1; // a style asked of such a font
constexpr uint32_t kTextGeneratorNoFont = 1 << 2;

// Overflow mode that lifts the limit on its axis; any other value limits the axis by the extents.
constexpr int32_t kTextOverflowUnlimited = 1;

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector2f uv2;
    Vector2f uv3;
};

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};

// What a populate call takes besides the text, in the order the script side passes it.
struct TextGenerationParameters
{
    Font* font = nullptr;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t fontSize = 0; // 0: a dynamic font's own size
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    int32_t minSize = 0;
    int32_t maxSize = 0;
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool boundsFromText = false;
    int32_t anchor = 0; // TextAnchor: 0 to 8, upper-left to lower-right by rows
    Vector2f extents;
    Vector2f pivot;
    bool keepOverflowingLines = false;
    bool alignByGeometry = false;
};

class TextGenerator
{
public:
    // Clears the error word; true when the arrays hold the new result (false only without a font,
    // the arrays then keep the earlier result).
    bool Populate(const core::string& text, const TextGenerationParameters& parameters, uint32_t& errors);
    // The same from UTF-16 units (well formed: an unpaired surrogate is laid out as it is).
    bool Populate(const uint16_t* text, int32_t length, const TextGenerationParameters& parameters, uint32_t& errors);

    // Made from the placed vertices at the first call after a populate.
    const dynamic_array<UIVertex>& GetVertices() const;
    // The vertices as placed (positions, colours, first texture coordinates), what GetVertices makes
    // its records from: a reader of those fields alone takes them without the records.
    const TextLayoutVertexList& GetPlacedVertices() const;
    // The vertices as they lie and, when true, the placement they still want (a reader that copies
    // them places each as it copies, TextLayoutPlacement::Placed): the populate leaves a placement
    // without gathering to the first reader. False when they are placed already.
    bool GetVerticesToPlace(const TextLayoutVertexList*& vertices, TextLayoutPlacement& placement) const;
    // Made from the laid-out carets and advances at the first call after a populate.
    const dynamic_array<UICharInfo>& GetCharacters() const;
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    int32_t GetCharacterCount() const { return m_Populated ? static_cast<int32_t>(m_Carets.size()) : 0; }
    int32_t GetLineCount() const { return m_Populated ? static_cast<int32_t>(m_Lines.size()) : 0; }
    Rectf GetRectExtents() const { return Rectf(0.0f, 0.0f, m_RectWidth, m_RectHeight); }
    int32_t GetSizeUsed() const { return m_SizeUsed; }

    // Called after every layout attempt with its size and whether it fitted (tests count attempts).
    using AttemptHook = void (*)(int32_t size, bool fitted);
    static void SetAttemptHook(AttemptHook hook);

private:
    // Made by GetVertices alone, which leaves the fields every vertex shares in the records it keeps.
    mutable dynamic_array<UIVertex> m_Vertices;
    mutable bool m_VerticesMade = true;
    // Made by GetCharacters alone, from the layout's carets and advances kept as laid out (they move by
    // the placement's offset, y mirrored).
    mutable dynamic_array<UICharInfo> m_Characters;
    mutable bool m_CharactersMade = true;
    dynamic_array<Vector2f> m_Carets;
    dynamic_array<float> m_Advances;
    Vector2f m_CharacterOffset;
    dynamic_array<UILineInfo> m_Lines;
    // The layout's vertices, placed by the anchor and pivot once laid out (by the first reader when
    // m_PlacementPending); kept from one populate to the next: a new array would construct every
    // vertex only for the layout to write it.
    mutable TextLayoutVertexList m_LayoutVertices;
    TextLayoutPlacement m_PendingPlacement;
    mutable bool m_PlacementPending = false;
    // The font's answers for the glyphs laid out last: a text laid out again with the same font,
    // size and atlas asks the font for none of them.
    GlyphAnswers m_GlyphAnswers;
    // The layouts' working arrays, kept so that a populate takes no fresh memory for them.
    TextLayoutWorkArrays m_LayoutWork;
    bool m_Populated = false;
    float m_RectWidth = 0.0f;
    float m_RectHeight = 0.0f;
    int32_t m_SizeUsed = 0;
};
} // namespace TextRendering
