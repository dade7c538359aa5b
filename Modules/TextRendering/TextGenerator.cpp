#include "Modules/TextRendering/TextGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontTypes.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace TextGeneratorCpp
{
using namespace TextRendering;

TextGenerator::AttemptHook s_AttemptHook = nullptr;

// The limits get this slack so text exactly as wide as its rectangle still fits.
constexpr float kLimitSlack = 0.0001f;
constexpr int32_t kAnchorCount = 9;
const Vector3f kNormal(0.0f, 0.0f, -1.0f);
const Vector4f kTangent(1.0f, 0.0f, 0.0f, -1.0f);

// Truncated toward negative infinity, capped at the font size limit.
int32_t ScaledSize(float size)
{
    const float floored = std::floor(size);
    if (!(floored > -2147483648.0f))
        return floored < 0.0f ? INT32_MIN : 0;
    return static_cast<int32_t>(std::min(floored, static_cast<float>(kFontMaxSize)));
}

float RoundHalfUp(float value)
{
    return std::floor(value + 0.5f);
}
} // namespace TextGeneratorCpp

namespace TextRendering
{
using namespace TextGeneratorCpp;

const TextLayoutVertexList& TextGenerator::GetPlacedVertices() const
{
    if (m_PlacementPending)
    {
        TextLayout::PlaceVertices(m_LayoutVertices.data(), m_LayoutVertices.size(), m_PendingPlacement);
        m_PlacementPending = false;
    }
    return m_LayoutVertices;
}

bool TextGenerator::GetVerticesToPlace(const TextLayoutVertexList*& vertices, TextLayoutPlacement& placement) const
{
    vertices = &m_LayoutVertices;
    if (m_PlacementPending)
        placement = m_PendingPlacement;
    return m_PlacementPending;
}

const dynamic_array<UIVertex>& TextGenerator::GetVertices() const
{
    if (m_VerticesMade)
        return m_Vertices;
    m_VerticesMade = true;
    GetPlacedVertices();
    // The records the last conversion left already hold the normal, tangent and empty second to
    // fourth coordinates every vertex gets, most of a record's bytes: those fields are written only
    // past them, in the records the array constructs as it grows. Plain pointers: the build lets any
    // store alias, so the arrays' pointers would otherwise be read again for every element.
    const size_t vertexCount = m_LayoutVertices.size();
    const size_t withConstants = std::min(m_Vertices.size(), vertexCount);
    m_Vertices.resize_uninitialized(vertexCount);
    const TextLayoutVertex* fromVertices = m_LayoutVertices.data();
    UIVertex* toVertices = m_Vertices.data();
    for (size_t v = 0; v < withConstants; ++v)
    {
        const TextLayoutVertex& from = fromVertices[v];
        UIVertex& to = toVertices[v];
        to.position = from.position;
        to.color = from.color;
        to.uv0 = from.uv;
    }
    for (size_t v = withConstants; v < vertexCount; ++v)
    {
        const TextLayoutVertex& from = fromVertices[v];
        UIVertex& to = toVertices[v];
        to.position = from.position;
        to.normal = kNormal;
        to.tangent = kTangent;
        to.color = from.color;
        to.uv0 = from.uv;
        to.uv1 = to.uv2 = to.uv3 = Vector2f();
    }
    return m_Vertices;
}

const dynamic_array<UICharInfo>& TextGenerator::GetCharacters() const
{
    if (m_CharactersMade)
        return m_Characters;
    m_CharactersMade = true;
    const size_t characterCount = m_Carets.size();
    m_Characters.resize_uninitialized(characterCount);
    const float offsetX = m_CharacterOffset.x, offsetY = m_CharacterOffset.y;
    const Vector2f* fromCarets = m_Carets.data();
    const float* fromAdvances = m_Advances.data();
    UICharInfo* toCharacters = m_Characters.data();
    for (size_t c = 0; c < characterCount; ++c)
    {
        toCharacters[c].cursorPos = Vector2f(fromCarets[c].x + offsetX, -(fromCarets[c].y + offsetY));
        toCharacters[c].charWidth = fromAdvances[c];
    }
    return m_Characters;
}

void TextGenerator::SetAttemptHook(AttemptHook hook)
{
    s_AttemptHook = hook;
}

bool TextGenerator::Populate(const core::string& text, const TextGenerationParameters& p, uint32_t& errors)
{
    dynamic_array<uint16_t> utf16(text.size(), kMemTempAlloc);
    size_t length = 0;
    ConvertUTF8toUTF16(text.c_str(), text.size(), utf16.data(), length);
    return Populate(utf16.data(), static_cast<int32_t>(length), p, errors);
}

bool TextGenerator::Populate(const uint16_t* text, int32_t length, const TextGenerationParameters& p, uint32_t& errors)
{
    errors = 0;
    m_Populated = false;
    if (p.font == nullptr)
    {
        errors |= kTextGeneratorNoFont;
        return false;
    }
    Font& font = *p.font;

    const float width = p.extents.x * p.scaleFactor + kLimitSlack;
    const float height = p.extents.y * p.scaleFactor + kLimitSlack;
    const bool unlimitedX = p.horizontalOverflow == kTextOverflowUnlimited;
    const bool unlimitedY = p.verticalOverflow == kTextOverflowUnlimited;
    const bool bestFit = p.bestFit && !(unlimitedX && unlimitedY);

    const int32_t requested = p.fontSize != 0 ? p.fontSize : (font.IsDynamic() ? font.m_FontSize : 0);
    const int32_t size = ScaledSize(static_cast<float>(requested) * p.scaleFactor);
    int32_t low = ScaledSize(static_cast<float>(p.minSize) * p.scaleFactor);
    int32_t high = ScaledSize(static_cast<float>(std::max(p.minSize, p.maxSize)) * p.scaleFactor);
    const int32_t start = !bestFit ? size : (size < low ? low : std::min(size, high));

    TextLayoutSettings settings;
    settings.color = ToColorRGBA32(p.color);
    settings.size = start;
    settings.widthLimit = unlimitedX ? FLT_MAX : width;
    settings.heightLimit = unlimitedY ? FLT_MAX : height;
    settings.richText = p.richText;
    settings.style = p.fontStyle;
    settings.sizeScale = p.scaleFactor;
    settings.lineSpacing = p.lineSpacing;
    settings.pixelGrid = 1.0f;
    settings.alignment = p.anchor >= 0 && p.anchor < kAnchorCount ? p.anchor % 3 : kTextAlignLeft;
    settings.tabSize = 4;
    settings.roundToPixels = true;
    settings.keepOverflowingLines = p.keepOverflowingLines;
    settings.alignByGeometry = p.alignByGeometry;

    TextLayoutVertexList& vertices = m_LayoutVertices;
    int32_t attempt = start;
    for (;;)
    {
        settings.sizeRatio = start != 0 ? static_cast<float>(attempt) / static_cast<float>(start) : 1.0f;
        // The vertices are written anew: an earlier result's placement no longer applies.
        m_PlacementPending = false;
        TextLayout layout(text, length, font, settings, vertices, kMemTempAlloc, &errors);
        layout.KeepGlyphAnswersIn(m_GlyphAnswers);
        layout.KeepCaretsIn(m_Carets, m_Advances);
        layout.KeepWorkArraysIn(m_LayoutWork);
        // The attempt whose result is kept writes its drawn quads where the gathering would put them;
        // a best fit's search reads no quad.
        if (!(bestFit && low < high))
            layout.WriteDrawnQuadsInPlace();
        layout.SetUp();
        const bool fitted = layout.Run();
        if (s_AttemptHook != nullptr)
            s_AttemptHook(attempt, fitted);
        if (bestFit && low < high)
        {
            if (fitted)
                low = attempt;
            else
                high = attempt - 1;
            attempt = (low + high + 1) / 2;
            continue;
        }

        m_SizeUsed = attempt;
        const Rectf bounds = layout.GetBounds();
        m_RectWidth = unlimitedX && p.boundsFromText ? bounds.width : width;
        m_RectHeight = unlimitedY && p.boundsFromText ? bounds.height : height;

        const bool knownAnchor = p.anchor >= 0 && p.anchor < kAnchorCount;
        const int32_t column = knownAnchor ? p.anchor % 3 : 0;
        const int32_t row = knownAnchor ? p.anchor / 3 : -1;
        const float w = m_RectWidth, h = m_RectHeight;
        float ox = column == 1 ? w / 2.0f : (column == 2 ? w : 0.0f);
        ox -= p.pivot.x * w;
        float oy = 0.0f;
        if (row == 0)
            oy = -bounds.y;
        else if (row == 1)
            oy = (h - bounds.height) / 2.0f - bounds.y;
        else if (row == 2)
            oy = h - (bounds.y + bounds.height);
        oy -= (1.0f - p.pivot.y) * h;
        ox = RoundHalfUp(ox);
        oy = RoundHalfUp(oy);

        // The layout's vertices are placed where they are, as they are gathered: the script-facing
        // records (most of their bytes the same in every vertex) are made only when asked for
        // (GetVertices).
        const float offsetX = ox, offsetY = oy;
        TextLayoutPlacement placement;
        placement.offsetX = offsetX;
        placement.offsetY = offsetY;
        placement.mirrorY = true;
        placement.gather = fitted;
        // A placement that gathers nothing is left to the first reader: a mesh made from the vertices
        // places them as it copies them, in the copy's one pass.
        m_PendingPlacement = placement;
        m_PlacementPending = layout.PlacesWhereTheyLie(placement);
        if (!m_PlacementPending)
            layout.GatherAndPlace(placement);
        m_VerticesMade = false;
        m_CharacterOffset = Vector2f(offsetX, offsetY);
        m_CharactersMade = false;
        const dynamic_array<UILineInfo>& lines = layout.GetLines();
        m_Lines.resize_uninitialized(lines.size());
        for (size_t l = 0; l < lines.size(); ++l)
        {
            m_Lines[l] = lines[l];
            m_Lines[l].topY = -(lines[l].topY + oy);
        }
        m_Populated = true;
        return true;
    }
}
} // namespace TextRendering
