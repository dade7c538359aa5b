#pragma once
// TextLayout: lays out one UTF-16 string with one font into glyph quads (four vertices a character),
// one caret record a character (plus one for the virtual line end) and one record a line: line breaks
// at spaces and tabs, tab stops, kerning, rich-text formats, line alignment, line metrics, vertical
// overflow and the block's bounds. Layout units, y down. One layout serves one attempt: construct,
// SetUp, Run, then GetBounds and GatherBySubMesh (or GatherAndPlace). Its own arrays live under the
// label given at construction (callers pass the temporary label) and are sized once.
// Threads: main thread (it asks the font to cache glyphs).
#include "Modules/TextRendering/GlyphAnswers.h"
#include "Modules/TextRendering/TextFormat.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace TextRendering
{
class Font;

// Horizontal alignment of each line; any other value leaves lines where they were laid.
constexpr int32_t kTextAlignLeft = 0;
constexpr int32_t kTextAlignCenter = 1;
constexpr int32_t kTextAlignRight = 2;

// The largest number of sub-meshes (materials) a text may use.
constexpr int32_t kMaxTextMaterials = 8;

struct TextLayoutVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
using TextLayoutVertexList = dynamic_array<TextLayoutVertex>;

// One laid-out line: its first character, its height (the scaled line spacing), its top y and the
// leading above the next line.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
};

// The layout's working arrays a caller keeps for the next layout (see TextLayout::KeepWorkArraysIn).
struct TextLayoutWorkArrays
{
    dynamic_array<int32_t> quadStarts;
    dynamic_array<UILineInfo> lines;
};

struct TextLayoutSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;                // 0: the font's own size
    float widthLimit = FLT_MAX;      // 0 or less: no wrapping
    float heightLimit = FLT_MAX;
    bool richText = false;
    int32_t style = 0;               // bits 1 bold, 2 italic
    float sizeScale = 1.0f;          // multiplies the sizes of markup
    float lineSpacing = 1.0f;        // factor on the distance between baselines after the first line
    float pixelGrid = 1.0f;          // pixels a layout unit
    float sizeRatio = 1.0f;          // best fit's ratio on the base size
    int32_t alignment = kTextAlignLeft;
    int32_t tabSize = 4;             // in spaces
    bool roundToPixels = true;
    bool keepOverflowingLines = false;
    bool alignByGeometry = false;
};

// Where GatherAndPlace moves every vertex: by the offset, then y mirrored when asked (a caller whose
// y goes up); the quads gathered by sub-mesh in the same pass when asked.
struct TextLayoutPlacement
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool mirrorY = false;
    bool gather = true;

    // The one vertex's move GatherAndPlace makes: x and y moved, then y mirrored when asked (x + 0 is
    // not x for x = -0, so a zero offset is still added).
    Vector3f Placed(const Vector3f& position) const
    {
        const float y = position.y + offsetY;
        return Vector3f(position.x + offsetX, mirrorY ? -y : y, position.z);
    }
};

class TextLayout
{
public:
    // Reads the text where it lies (it outlives the layout); errorFlags (may be null) receives the
    // font's lookup flags.
    TextLayout(const uint16_t* text, int32_t length, Font& font, const TextLayoutSettings& settings,
               TextLayoutVertexList& vertices, MemLabelId label, uint32_t* errorFlags = nullptr);

    // The glyph answers to ask into instead of the layout's own (called before SetUp): answers the
    // caller kept from an earlier layout are used while their source is still the same.
    void KeepGlyphAnswersIn(GlyphAnswers& answers) { m_Answers = &answers; }
    // The caret and advance arrays to write into instead of the layout's own (called before SetUp):
    // the layout works in them and leaves its result there when it goes.
    void KeepCaretsIn(dynamic_array<Vector2f>& carets, dynamic_array<float>& advances);
    // Arrays the layout works in whose buffers a caller keeps from one layout to the next (called
    // before SetUp), so that a layout again takes no fresh memory for them; their contents are the
    // layout's own while it lives.
    void KeepWorkArraysIn(TextLayoutWorkArrays& arrays);
    // Writes each drawn quad at its place in the gathered list as the run goes (called before SetUp),
    // for a text of one sub-mesh, without formats, not aligned by geometry: when its run fits, Run
    // leaves the gathered quads alone (no quad of a space or a line end, no gathering after). A run
    // that does not fit is run again with every character's quad at its own place.
    void WriteDrawnQuadsInPlace() { m_AskedInPlace = true; }
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    // Parses markup, prepares the formats, caches the glyphs and sizes the arrays. True.
    bool SetUp();
    // True when everything fitted; false when the text was cut or did not fit. The vertices of the
    // characters a cut run did not reach are the default ones (the array may hold an earlier layout's).
    bool Run();
    // Replaces the vertices by the quads of glyphs and images, grouped by sub-mesh.
    void GatherBySubMesh();
    // The same gathering (when asked) with every vertex placed in the one pass.
    void GatherAndPlace(const TextLayoutPlacement& placement);
    // Whether GatherAndPlace would only move each vertex where it lies (no quad gathered): a caller may
    // then leave the placement to whoever reads the vertices, with PlaceVertices or its own copy.
    bool PlacesWhereTheyLie(const TextLayoutPlacement& placement) const { return !placement.gather || m_InPlace; }
    // Each of count vertices moved as TextLayoutPlacement::Placed moves it, x and y alone written.
    static void PlaceVertices(TextLayoutVertex* vertices, size_t count, const TextLayoutPlacement& placement);
    Rectf GetBounds() const;

    int32_t GetEffectiveSize() const { return m_EffectiveSize; }
    const dynamic_array<Vector2f>& GetCaretPositions() const { return m_Carets; }
    const dynamic_array<float>& GetAdvances() const { return m_Advances; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    const dynamic_array<int32_t>& GetHiddenCharacters() const { return m_Hidden; }
    const LinkRangeList& GetLinks() const { return m_Links; }
    const FormatChangeList& GetFormats() const { return m_Formats; }
    const dynamic_array<dynamic_array<int32_t>>& GetSubMeshes() const { return m_SubMeshes; }

private:
    // Rounds to the pixel grid when asked (called several times a character: kept inline).
    float Round(float value) const { return RoundTo(value, m_Settings.roundToPixels, m_Settings.pixelGrid); }
    static float RoundTo(float value, bool roundToPixels, float pixelGrid)
    {
        if (!roundToPixels)
            return value;
        // A grid of one pixel a unit scales by exactly one: the divide (most of a rounding) is skipped.
        if (pixelGrid == 1.0f)
            return std::floor(value + 0.5f);
        return std::floor(value * pixelGrid + 0.5f) / pixelGrid;
    }
    float Scaled(float metric, int32_t size) const;
    const TextFormat& Top() const { return m_Stack.back(); }
    int32_t FontSizeInForce() const;
    float AscentInForce();

    // The run's state as it starts (called again before a run in the other form).
    void StartRun();
    bool RunCharacters();
    // RunCharacters for a text without formats whose drawn quads are written in place: the walk's
    // state in locals, handed to the members around the steps that read them (tab, line end, wrap).
    bool RunPlainCharacters();
    // Where the quad of a character at or before the one being placed lies (its first when drawn in
    // place, one past the last drawn before it otherwise), or one past the last quad for the next.
    size_t QuadSlot(int32_t index) const
    {
        if (!m_InPlace)
            return static_cast<size_t>(index);
        return static_cast<size_t>(index <= m_Index ? m_QuadStarts[index] : static_cast<int32_t>(m_DrawnCount));
    }
    bool ApplyDueFormats();
    bool PlaceImage(const FormatChange& record);
    void HideCharacter();
    bool PlaceGlyph(uint16_t c);
    void PlaceSpace();
    bool PlaceTab();
    bool EndLine();
    bool Wrap();
    void AlignLine(int32_t first, int32_t measuredLast, int32_t last);
    bool FinishLine(int32_t first, int32_t end, float& offset);
    // The rounded distance from the last line's baseline (the block's top for the first) to the next.
    float LineOffset(float ascent, float leading) const;
    // Moves the pen down by the next line's offset when it is known before the line's characters.
    void PreAdvanceLine();
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    void SetQuad(int32_t index, const Vector2f corners[4], const Vector2f uvs[4]);
    void SetPointQuad(int32_t index, float x, float y);
    void TakePendingBreak();
    // The kept answers' placement for the base size and style under the font's current lookup.
    GlyphAnswers::Placement CurrentPlacement() const;
    // Marks the glyphs of a text without formats used, through the kept entry positions; false (the
    // caching pass then runs) when a code's position is not known or the atlas texture is gone.
    bool StampKeptGlyphs();
    // After a caching pass, keeps the positions of the text's glyphs for the next layout.
    void NoteKeptGlyphs();
    // Lists a drawn quad in its sub-mesh: a text of one sub-mesh writes its list where it lies, sized
    // for every character at set-up and cut to what was listed when the run ends.
    void ListDrawn(int32_t index)
    {
        if (m_DrawnWrite != nullptr)
        {
            m_DrawnWrite[m_DrawnCount++] = index;
            return;
        }
        m_SubMeshes[static_cast<size_t>(Top().material)].push_back(index);
    }

    using GlyphMetrics = GlyphAnswers::Metrics;
    // The font's answer for the code at the size and style in force; codes below GlyphAnswers::kCodes
    // are asked once per size and style (a layout adds no glyphs while it runs, so answers stay).
    const GlyphMetrics& LookUpGlyph(uint16_t code, int32_t size, int32_t style)
    {
        // Inline for the answer already known (nearly every character of a text).
        if (size == m_GlyphSize && style == m_GlyphStyle && m_Answers->Knows(code))
            return m_Answers->Get(code);
        return AskFontForGlyph(code, size, style);
    }
    const GlyphMetrics& AskFontForGlyph(uint16_t code, int32_t size, int32_t style);

    const uint16_t* m_Text;
    int32_t m_Length;
    Font& m_Font;
    TextLayoutSettings m_Settings;
    TextLayoutVertexList& m_Vertices;
    MemLabelId m_Label;
    uint32_t* m_ErrorFlags;
    int32_t m_EffectiveSize = 0;

    dynamic_array<Vector2f> m_Carets;
    dynamic_array<float> m_Advances;
    // The caller's arrays whose buffers m_Carets and m_Advances hold until the layout goes, or null.
    dynamic_array<Vector2f>* m_KeptCarets = nullptr;
    dynamic_array<float>* m_KeptAdvances = nullptr;
    TextLayoutWorkArrays* m_KeptWork = nullptr;
    dynamic_array<float> m_LineSizes; // noted only for a text with formats
    dynamic_array<dynamic_array<int32_t>> m_SubMeshes;
    int32_t* m_DrawnWrite = nullptr; // the one sub-mesh's list, or null with several
    size_t m_DrawnCount = 0;
    // Drawn quads written in place: asked, and granted for this run; the drawn count as each
    // character was reached.
    bool m_AskedInPlace = false;
    bool m_InPlace = false;
    dynamic_array<int32_t> m_QuadStarts;
    dynamic_array<int32_t> m_Hidden;
    dynamic_array<UILineInfo> m_Lines;
    FormatChangeList m_Formats;
    LinkRangeList m_Links;
    FormatStack m_Stack;

    float m_TabWidth = 0.0f;
    // A font without padding grows each glyph quad by half a texel of its atlas (its size once cached).
    // The rounded ascent at the size in force, kept for the size it was scaled to (one per character).
    int32_t m_AscentSize = -1;
    float m_Ascent = 0.0f;
    bool m_GrowGlyphs = false;
    float m_TexelX = 0.0f;
    float m_TexelY = 0.0f;
    int32_t m_Index = 0;
    int32_t m_QuadsWritten = 0; // one past the last character whose quad was written
    int32_t m_PreviousGlyph = -1;
    int32_t m_LineStart = 0;
    int32_t m_BreakIndex = 0;
    int32_t m_LastContent = 0;
    int32_t m_SpaceCount = 0;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_BreakX = 0.0f;
    float m_WidestLine = 0.0f;
    float m_MinY = FLT_MAX;
    float m_MaxY = 0.0f;
    float m_PreviousDescent = 0.0f;
    Vector3f m_Cursor;
    bool m_Success = true;
    size_t m_NextFormat = 0;
    bool m_Formatted = false;
    // Lines placed at their offset from their start (one size, whole pixels): the base size's ascent
    // and leading, and what the current line was moved by in advance.
    bool m_PreAdvanceLines = false;
    bool m_LinePreAdvanced = false;
    float m_LineAdvance = 0.0f;
    float m_BaseAscent = 0.0f;
    float m_BaseLeading = 0.0f;

    // The answers asked into: those a caller keeps across layouts, or the layout's own, made at set-up
    // only when it has none to ask into (256 codes' records, too many bytes to clear at every layout).
    GlyphAnswers* m_OwnAnswers = nullptr;
    GlyphAnswers* m_Answers = nullptr;
    int32_t m_GlyphSize = -1;
    int32_t m_GlyphStyle = -1;
    GlyphMetrics m_UncachedGlyph;
};
} // namespace TextRendering
