/*
 * Turns a run of UTF-16 text into textured quads, carets, advances and line records in a space
 * whose y grows downwards. SetUp reads the markup, gets the glyphs cached and sizes the arrays, so
 * it has to come before Run, which walks a cursor over the characters and wraps, aligns and lowers
 * each line as it ends. A character's index finds its caret, its advance and, times four, its
 * quad, until gathering drops the quads that are not drawn. Text drawn in place has its quads
 * packed from the start. Arrays lent by a caller are swapped in and go back when the layout is
 * destroyed.
 */
#include "Modules/TextRendering/TextLayout.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMarkup.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FormatString.h"

#include <algorithm>
#include <cmath>

namespace TextLayoutCpp
{
using namespace TextRendering;

// Set while a layout asks its font for glyphs.
constexpr int32_t kDisallowTextLayoutCalls = 1 << 1;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kTab = 0x09;
// Also stands in for the character one past the end of the text, which closes the last line.
constexpr uint16_t kLineFeed = 0x0A;
// The tab width in units when the font has no space advance.
constexpr float kFallbackSpaceAdvance = 4.0f;

// round-half-up, negative products toward negative infinity.
int32_t RoundSize(float value)
{
    // 10 at a ratio of 1.25 is 12.5 and gives 13; -2.5 gives -2.
    return static_cast<int32_t>(std::floor(value + 0.5f));
}

// Drops the fraction, and holds values outside the range of int32_t at its ends, since converting
// such a float directly is undefined. NaN fails both comparisons of each test and gives 0.
int32_t TruncateToInt(float value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return value > 0.0f ? INT32_MAX : (value < 0.0f ? INT32_MIN : 0);
    return static_cast<int32_t>(value);
}

// Zero counts as positive, so an empty texture rectangle still grows in a definite direction.
float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}
} // namespace TextLayoutCpp

namespace TextRendering
{
using namespace TextLayoutCpp;

TextLayout::TextLayout(const uint16_t* text, int32_t length, Font& font, const TextLayoutSettings& settings,
                       TextLayoutVertexList& vertices, MemLabelId label, uint32_t* errorFlags)
    : m_Text(text)
    , m_Length(std::max(length, 0))
    , m_Font(font)
    , m_Settings(settings)
    , m_Vertices(vertices)
    , m_Label(label)
    , m_ErrorFlags(errorFlags)
    , m_Carets(label)
    , m_Advances(label)
    , m_LineSizes(label)
    , m_SubMeshes(label)
    , m_QuadStarts(label)
    , m_Hidden(label)
    , m_Lines(label)
    , m_Formats(label)
    , m_Links(label)
    , m_Stack(label)
{
    // A size of 0 means the font's own size. The ratio applies to either.
    const int32_t size = settings.size != 0 ? settings.size : font.m_FontSize;
    m_EffectiveSize = RoundSize(static_cast<float>(size) * settings.sizeRatio);
    TextFormat base;
    base.style = settings.style;
    base.color = settings.color;
    base.size = m_EffectiveSize;
    // The bottom entry of the stack is the format of unmarked text. SetUp and FinishLine read it
    // as front() for text without formats, and Top() gives it while no change lies above it.
    m_Stack.push_back(base);
}

// The caller's arrays receive the results here and not earlier, so both those arrays and the
// objects holding them must outlive the layout.
TextLayout::~TextLayout()
{
    // Answers supplied from outside belong to their supplier; only the set made in SetUp is
    // deleted.
    if (m_OwnAnswers != nullptr)
        QUARN_DELETE(m_OwnAnswers, m_Label);
    if (m_KeptCarets != nullptr)
    {
        // The swap hands over the finished carets and advances without copying them, and their
        // memory with them.
        m_Carets.swap(*m_KeptCarets);
        m_Advances.swap(*m_KeptAdvances);
    }
    if (m_KeptWork != nullptr)
    {
        m_QuadStarts.swap(m_KeptWork->quadStarts);
        m_Lines.swap(m_KeptWork->lines);
    }
}

// Borrows the memory of earlier layouts. What the arrays still contain does not matter, because
// StartRun clears the lines and quad starts are written before they are read.
void TextLayout::KeepWorkArraysIn(TextLayoutWorkArrays& arrays)
{
    // A second call is ignored: swapping again would put the first owner's arrays into the second
    // one's hands.
    if (m_KeptWork != nullptr)
        return;
    m_KeptWork = &arrays;
    m_QuadStarts.swap(arrays.quadStarts);
    m_Lines.swap(arrays.lines);
}

// Has to come before SetUp, whose StartRun sizes the carets and advances; swapped in later, the
// arrays would have the wrong length for the run.
void TextLayout::KeepCaretsIn(dynamic_array<Vector2f>& carets, dynamic_array<float>& advances)
{
    if (m_KeptCarets != nullptr)
        return;
    m_KeptCarets = &carets;
    m_KeptAdvances = &advances;
    m_Carets.swap(carets);
    m_Advances.swap(advances);
}

// Brings a metric given at the font's own size to the asked size: 15 in a font of size 20 becomes
// 30 at size 40. With either size at 0 the metric is returned unscaled, which also keeps the
// division from meeting zero.
float TextLayout::Scaled(float metric, int32_t size) const
{
    if (size == 0 || m_Font.m_FontSize == 0)
        return metric;
    return metric * static_cast<float>(std::min(size, kFontMaxSize)) / static_cast<float>(m_Font.m_FontSize);
}

// Markup can ask for more than the font can make, so the limit is applied here, where the size is
// used, and the stack keeps the size as asked.
int32_t TextLayout::FontSizeInForce() const
{
    return std::min(Top().size, kFontMaxSize);
}

// Remembers the ascent of the last size asked for, as neighbouring characters mostly share one
// size. It is rounded so that carets and baselines fall on the same grid.
float TextLayout::AscentInForce()
{
    const int32_t size = FontSizeInForce();
    if (size != m_AscentSize)
    {
        m_AscentSize = size;
        m_Ascent = Round(Scaled(m_Font.GetImpl().m_Ascent, size));
    }
    return m_Ascent;
}

// The order matters: formats decide the sub-meshes and the in-place form, caching comes before any
// glyph is measured, and StartRun comes last because it reads all of these.
bool TextLayout::SetUp()
{
    const int32_t length = m_Length;
    if (m_Settings.richText)
        ParseMarkup(m_Text, length, m_Formats, m_Links);

    int32_t largestMaterial = 0;
    for (FormatChange& record : m_Formats)
    {
        // A size from markup takes both factors: 20 at a scale of 2 and a ratio of 1.5 becomes 60.
        // A record of size 0 falls back on the effective size, which already contains the ratio,
        // so only the scale is applied to it.
        if ((record.flags & kFormatSize) != 0)
            record.size = record.size != 0
                              ? TruncateToInt(static_cast<float>(record.size) * m_Settings.sizeScale * m_Settings.sizeRatio)
                              : TruncateToInt(static_cast<float>(m_EffectiveSize) * m_Settings.sizeScale);
        // As unsigned numbers, negative materials become very large, so this one comparison turns
        // away both ends of the range.
        if (static_cast<uint32_t>(record.material) >= static_cast<uint32_t>(kMaxTextMaterials))
        {
            LogWithMode(kModeWarning, FormatString("Only %d materials are allowed per TextMesh.", kMaxTextMaterials).c_str(),
                        "TextGenerator", __LINE__);
            // Material 0 has a list in any case, so the text is still drawn.
            record.material = 0;
        }
        if ((record.flags & (kFormatMaterial | kFormatImage)) != 0)
            largestMaterial = std::max(largestMaterial, record.material);
    }
    // One list for each material from 0 to the largest used, with gaps left as empty lists:
    // materials 0 and 2 make three lists.
    m_SubMeshes.resize(static_cast<size_t>(largestMaterial) + 1, dynamic_array<int32_t>(m_Label));
    m_Formatted = !m_Formats.empty();
    // Packing quads as they are written needs a single list and no formats. Alignment by geometry
    // is excluded because it finds a quad at four times the character index, which fails once
    // spaces have no quad.
    m_InPlace = m_AskedInPlace && m_SubMeshes.size() == 1 && !m_Formatted && !m_Settings.alignByGeometry;

    FontImpl& impl = m_Font.GetImpl();
    // With answers kept from an earlier layout, glyphs already in the atlas are only marked used.
    const bool keeps = m_Answers != nullptr && m_Font.IsDynamic() && m_Formats.empty();
    if (m_Answers == nullptr)
    {
        // Without answers from outside, a private set still saves asking the font twice for a
        // character repeated in this text.
        m_OwnAnswers = QUARN_NEW(GlyphAnswers, m_Label);
        m_Answers = m_OwnAnswers;
    }
    // StampKeptGlyphs is tried only for a dynamic font and plain text. When it cannot vouch for
    // every character, the full caching pass runs, even if some glyphs were marked already.
    if (!keeps || !StampKeptGlyphs())
    {
        // The flag is added to those in force and the former set is put back afterwards, so a
        // restriction set by a caller further out survives this call.
        const int32_t previousFlags = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowTextLayoutCalls);
        const uint16_t space = kSpace;
        // The space is cached separately because its advance sets the tab width even when the text
        // contains no space.
        const bool spaceCached =
            impl.CacheFontForText(&space, 1, m_EffectiveSize, m_Settings.style, nullptr, m_Settings.pixelGrid);
        const bool textCached = impl.CacheFontForText(m_Text, length, m_EffectiveSize, m_Settings.style, &m_Formats,
                                                      m_Settings.pixelGrid);
        SetDisallowedCallFlags(previousFlags);
        // Entries are noted only when both passes succeeded; after a failure the next layout has
        // to go through the caching pass again.
        if (keeps && spaceCached && textCached)
            NoteKeptGlyphs();
    }

    const float spaceAdvance =
        impl.GetCharacterAdvance(kSpace, std::min(m_EffectiveSize, kFontMaxSize), m_Settings.style, m_ErrorFlags,
                                 m_Settings.pixelGrid);
    // A tab size of 4 with a space advance of 5.5 gives stops 22 apart; with no advance the
    // fallback gives 16. The result is cut to a whole number.
    m_TabWidth = static_cast<float>(TruncateToInt(static_cast<float>(m_Settings.tabSize) *
                                                  (spaceAdvance != 0.0f ? spaceAdvance : kFallbackSpaceAdvance)));
    m_GrowGlyphs = false;
    if (impl.m_CharacterPadding == 0)
        if (const Texture* texture = DynamicObjectCast<Texture>(InstanceIDToObject(m_Font.GetTexture())))
        {
            // Glyphs without padding in the atlas get quads half a unit wider on each side, with
            // half a texel more of texture to match, applied in AskFontForGlyph. The texel sizes
            // stay 0 for a texture without extent, which avoids a division by zero.
            m_GrowGlyphs = true;
            m_TexelX = texture->GetDataWidth() != 0 ? 1.0f / static_cast<float>(texture->GetDataWidth()) : 0.0f;
            m_TexelY = texture->GetDataHeight() != 0 ? 1.0f / static_cast<float>(texture->GetDataHeight()) : 0.0f;
        }

    // A text of one size has the offset of every line known before its characters: they are placed
    // there at once, not moved down when the line ends (a line of no character, whose metrics are
    // unscaled, moves by the difference).
    m_PreAdvanceLines = !m_Formatted && m_Settings.roundToPixels && m_Settings.pixelGrid == 1.0f;
    if (m_PreAdvanceLines)
    {
        // These metrics must be computed exactly as FinishLine computes them, with the same
        // truncation and rounding. Any difference would make it move every line again by the
        // remainder.
        const int32_t size = TruncateToInt(static_cast<float>(m_Stack.front().size));
        m_BaseAscent = Round(Scaled(impl.m_Ascent, size));
        const float descent = Round(Scaled(impl.m_Descent, size));
        const float spacing = Round(Scaled(m_Font.m_LineSpacing, size));
        m_BaseLeading = spacing - (m_BaseAscent - descent);
    }
    StartRun();
    return true;
}

// Puts the cursor, the line state and the arrays back to the start. SetUp calls it once, and Run
// again when an in-place run did not fit.
void TextLayout::StartRun()
{
    // A second run happens only without formats: the format stack, the next format and the hidden
    // characters are as the first run found them.
    m_Index = 0;
    m_QuadsWritten = 0;
    // -1 means no glyph came before, so the first one is placed without looking for a kerning
    // pair.
    m_PreviousGlyph = -1;
    m_LineStart = m_BreakIndex = m_LastContent = 0;
    m_SpaceCount = 0;
    m_LineWidth = m_WordWidth = m_BreakX = m_WidestLine = 0.0f;
    m_Lines.clear();
    m_PreviousDescent = 0.0f;
    // The smallest y starts above the largest, which GetBounds takes as the sign that no line was
    // finished.
    m_MinY = FLT_MAX;
    m_MaxY = 0.0f;
    m_Cursor = Vector3f();
    m_LinePreAdvanced = false;
    m_LineAdvance = 0.0f;
    // Must follow the resets above: the offset of the first line depends on the line list being
    // empty, and it is added to a cursor at zero.
    PreAdvanceLine();
    if (m_SubMeshes.size() == 1)
    {
        // A single list is sized for the worst case, every character drawn, and filled through a
        // plain pointer. Run cuts it to the count really drawn.
        m_SubMeshes[0].resize_uninitialized(static_cast<size_t>(m_Length));
        m_DrawnWrite = m_SubMeshes[0].data();
        m_DrawnCount = 0;
    }
    // One slot more than the text has characters, for the closing line feed: three characters take
    // four slots and sixteen vertices.
    const size_t slots = static_cast<size_t>(m_Length) + 1;
    m_Carets.resize_uninitialized(slots);
    m_Advances.resize_uninitialized(slots);
    if (m_Formatted)
        m_LineSizes.resize_uninitialized(slots);
    // The memory is left unset, so each step has to write its own quad. Run fills whatever a cut
    // run did not reach.
    m_Vertices.resize_uninitialized(slots * 4);
    if (m_InPlace)
        m_QuadStarts.resize_uninitialized(slots);
    m_Success = true;
}

// Collects what decides which lookup entry belongs to a character. Stamping and noting must both
// pass it to FollowPlacement before they touch the entries, or they would use numbers that belong
// to another font or size.
GlyphAnswers::Placement TextLayout::CurrentPlacement() const
{
    const FontImpl& impl = m_Font.GetImpl();
    GlyphAnswers::Placement placement;
    placement.font = &impl;
    placement.lookupVersion = impl.GetLookupVersion();
    placement.size = m_EffectiveSize;
    placement.style = m_Settings.style;
    placement.pixelGrid = m_Settings.pixelGrid;
    placement.fontSize = m_Font.m_FontSize;
    placement.convertCase = impl.m_ConvertCase;
    placement.asciiStartOffset = impl.m_AsciiStartOffset;
    return placement;
}

// Marks the glyphs of the space and the text as used in this frame, without a caching pass.
// Returns false at the first character without a kept answer; marks made up to then do no harm.
bool TextLayout::StampKeptGlyphs()
{
    // The caching pass would first make the atlas anew when its texture is gone.
    if (InstanceIDToObject(m_Font.GetTexture()) == nullptr)
        return false;
    m_Answers->FollowPlacement(CurrentPlacement());
    // Each code marked when the text first names it (texts repeat their characters many times): a
    // mark only sets the entry's frame, so the order of the marks does not matter.
    uint8_t seen[GlyphAnswers::kCodes] = {};
    FontImpl& impl = m_Font.GetImpl();
    const int32_t frame = GetCurrentFrameCount();
    const GlyphAnswers& answers = *m_Answers;
    const auto stamp = [&](uint16_t c) {
        // Indexes an array of kCodes entries, so the caller checks the range of a text character
        // first.
        seen[c] = 1;
        uint32_t entry = 0;
        if (!answers.FindEntry(c, entry))
            return false; // the caching pass marks those already marked again, in the same frame
        // A character known to have no entry has nothing to mark and still counts as answered.
        if (entry != GlyphAnswers::kNoEntry)
            impl.StampUsed(entry, frame);
        return true;
    };
    // The tab width needs the space even if the text has none.
    if (!stamp(kSpace))
        return false;
    const uint16_t* text = m_Text;
    const int32_t length = m_Length;
    for (int32_t k = 0; k < length; ++k)
    {
        const uint16_t c = text[k];
        // Codes from kCodes upwards are not kept, so one of them sends the whole text to the
        // caching pass.
        if (c >= GlyphAnswers::kCodes)
            return false;
        if (seen[c] == 0 && !stamp(c))
            return false;
    }
    return true;
}

// Records where the caching pass put each character, for StampKeptGlyphs to use next time. An
// entry is kept as its distance from the start of the lookup array, not as a pointer.
void TextLayout::NoteKeptGlyphs()
{
    m_Answers->FollowPlacement(CurrentPlacement());
    const FontImpl& impl = m_Font.GetImpl();
    const CharacterInfo* lookup = impl.GetCharacterLookup().data();
    const auto note = [&](uint16_t c) {
        uint32_t entry = 0;
        if (m_Answers->FindEntry(c, entry) || c >= GlyphAnswers::kCodes)
            return;
        // The code the caching pass marks for this character, as it derives it.
        const uint32_t index = impl.ConvertCharacter(c);
        // The sum is unsigned and 65536 divides its range, so a negative offset wraps correctly:
        // index 10 with an offset of -20 gives 65526.
        const int32_t code = static_cast<int32_t>((index + static_cast<uint32_t>(impl.m_AsciiStartOffset)) % 65536u);
        if (code < 32)
        {
            // Control codes are noted as having no entry, so that a line feed or tab does not
            // force a caching pass every time.
            m_Answers->NoteEntry(c, GlyphAnswers::kNoEntry);
            return;
        }
        const CharacterInfo* found =
            impl.FindCharacter(impl.MakeLookupKey(code, m_EffectiveSize, m_Settings.style, nullptr, m_Settings.pixelGrid));
        // A character that was not found stays unknown, and the next layout will go through the
        // caching pass for it.
        if (found != nullptr)
            m_Answers->NoteEntry(c, static_cast<uint32_t>(found - lookup));
    };
    note(kSpace);
    for (int32_t k = 0; k < m_Length; ++k)
        note(m_Text[k]);
}

// Returns whether the text fitted. False does not mean that nothing was laid out: a split word or
// kept overflowing lines also give it.
bool TextLayout::Run()
{
    bool fitted = RunCharacters();
    if (m_InPlace && !fitted)
    {
        // A cut run keeps every character's quad: the text is laid out again in that form.
        m_InPlace = false;
        StartRun();
        fitted = RunCharacters();
    }
    // Clearing the pointer ends the direct writing, as resizing the list may leave it pointing at
    // old memory.
    if (m_DrawnWrite != nullptr)
    {
        m_SubMeshes[0].resize_uninitialized(m_DrawnCount);
        m_DrawnWrite = nullptr;
    }
    if (m_InPlace)
    {
        // Packed quads lie at the front, so the count drawn is also the length of the result.
        m_Vertices.resize_uninitialized(m_DrawnCount * 4);
        return fitted;
    }
    // Every step writes its own character's quad, in order: what lies past the last one written is
    // what a cut run left.
    const size_t reached = static_cast<size_t>(m_QuadsWritten) * 4;
    // If a run over 11 slots stopped after four quads, vertices 16 to 43 are set to empty ones.
    // Where the overflowing line was cut off the array may be shorter already, and nothing is
    // filled.
    if (reached < m_Vertices.size())
        std::fill(m_Vertices.begin() + static_cast<ptrdiff_t>(reached), m_Vertices.end(), TextLayoutVertex());
    return fitted;
}

// Handles one character per step, with each step leaving the cursor where the next one starts. A
// step that returns false has met a line below the height limit and ends the run there.
bool TextLayout::RunCharacters()
{
    if (m_InPlace && !m_Formatted)
        return RunPlainCharacters();
    const int32_t length = m_Length;
    // The caret's y changes with the line and the size alone: rounded again only when it changed.
    float caretAbove = FLT_MAX;
    float caretY = Round(caretAbove);
    // Without formats the size, so the ascent, is the same throughout.
    const float uniformAscent = m_Formatted ? 0.0f : AscentInForce();
    int32_t* quadStarts = m_InPlace ? m_QuadStarts.data() : nullptr;

    for (m_Index = 0; m_Index <= length; ++m_Index)
    {
        if (quadStarts != nullptr)
            quadStarts[m_Index] = static_cast<int32_t>(m_DrawnCount);
        // A text without formats has one size throughout: no format to apply, no size to note.
        if (m_Formatted && !ApplyDueFormats())
            return false;
        if (m_Index > length)
            break;
        // The loop runs one step past the text. An empty text therefore gets one line, and a text
        // ending in a line feed gets an empty line after it.
        const uint16_t c = m_Index < length ? m_Text[m_Index] : kLineFeed;
        const float above = m_Cursor.y - (m_Formatted ? AscentInForce() : uniformAscent);
        if (above != caretAbove)
        {
            caretAbove = above;
            caretY = Round(above);
        }
        // The caret is the upper left of the character, taken before its kerning. It still moves
        // with the character when the line is wrapped, aligned or lowered.
        m_Carets[m_Index] = Vector2f(Round(m_Cursor.x), caretY);
        bool stepDone = true;
        switch (c)
        {
        case kTab: stepDone = PlaceTab(); break;
        case kSpace: PlaceSpace(); break;
        case kLineFeed: stepDone = EndLine(); break;
        default: stepDone = PlaceGlyph(c); break;
        }
        if (!stepDone)
            return false;
    }
    return m_Success;
}

// Applies every change that starts at or before the current character and hides the markup itself.
// A tag of three characters at index 5 hides 5 to 7 and leaves the index at 8, where a further tag
// may begin at once, hence the loop.
bool TextLayout::ApplyDueFormats()
{
    const int32_t length = m_Length;
    while (m_NextFormat < m_Formats.size() && m_Formats[m_NextFormat].startIndex <= m_Index)
    {
        const FormatChange& record = m_Formats[m_NextFormat++];
        ApplyFormatChange(m_Stack, record);
        int32_t consumed = 0;
        if (record.OpensImage() && m_Index < length)
        {
            // The image takes the slot of the first character of its tag; the rest of the tag is
            // hidden below.
            if (!PlaceImage(record))
                return false;
            consumed = 1;
        }
        for (; consumed < record.length && m_Index < length; ++consumed)
            HideCharacter();
    }
    // Noted after the changes, so the character about to be placed counts with its new size when
    // FinishLine looks for the largest on the line.
    if (m_Index <= length)
        m_LineSizes[m_Index] = static_cast<float>(Top().size);
    return true;
}

bool TextLayout::PlaceImage(const FormatChange& record)
{
    const int32_t i = m_Index;
    float s = Round(static_cast<float>(Top().size));
    // An image in text of size 0 still needs a height: the font's size, or its ascent when that is
    // 0 too.
    if (s == 0.0f)
        s = m_Font.m_FontSize != 0 ? static_cast<float>(m_Font.m_FontSize) : Round(m_Font.GetImpl().m_Ascent);
    // The width follows the proportions of the source rectangle: 2 wide by 1 high at a size of 20
    // gives 40. A source without height gives no width instead of a division by zero.
    const float w = record.imageHeight != 0.0f ? Round(s * (record.imageWidth / record.imageHeight)) : 0.0f;
    const float rx = record.imageX, ry = record.imageY, rw = record.imageWidth, rh = record.imageHeight;
    // The image stands on the baseline, reaching upwards, which is towards negative y.
    const Vector2f corners[4] = {{0.0f, -s}, {w, -s}, {w, 0.0f}, {0.0f, 0.0f}};
    const Vector2f uvs[4] = {{rx, ry + rh}, {rx + rw, ry + rh}, {rx + rw, ry}, {rx, ry}};
    SetQuad(i, corners, uvs);
    ListDrawn(i);
    m_Carets[i] = Vector2f(m_Cursor.x, m_Cursor.y);
    m_Advances[i] = w;
    m_LineSizes[i] = s;
    // Taken before the width check, so that an image following a space can be carried to the next
    // line.
    TakePendingBreak();
    if (m_Settings.widthLimit > 0.0f && m_Cursor.x + w > m_Settings.widthLimit && !Wrap())
        return false;
    m_Cursor.x += w;
    m_LineWidth += w;
    m_WordWidth += w;
    ++m_Index;
    // Keeps the next glyph from being kerned against the one before the image.
    m_PreviousGlyph = 0;
    return true;
}

// Gives a markup character an empty quad, no advance and a line size of 0. The slot stays filled
// so that indices still match, and a hidden tag does not make its line taller.
void TextLayout::HideCharacter()
{
    const int32_t i = m_Index;
    SetPointQuad(i, m_Cursor.x, m_Cursor.y);
    m_Carets[i] = Vector2f(Round(m_Cursor.x), Round(m_Cursor.y - AscentInForce()));
    m_Advances[i] = 0.0f;
    m_LineSizes[i] = 0.0f;
    m_Hidden.push_back(i);
    ++m_Index;
}

// A run of spaces or tabs becomes a break point only when something follows it. In "ab cd" the
// break is at index 3, the c, so the space stays on the upper line if the word is carried down.
void TextLayout::TakePendingBreak()
{
    if (m_SpaceCount == 0)
        return;
    m_SpaceCount = 0;
    m_BreakIndex = m_Index;
    m_BreakX = m_Cursor.x;
}

// The quad is written at the cursor first and the width checked afterwards; if the line is too
// long, Wrap moves the quad along with the rest of its word.
bool TextLayout::PlaceGlyph(uint16_t c)
{
    const int32_t i = m_Index;
    FontImpl& impl = m_Font.GetImpl();
    const int32_t size = FontSizeInForce();
    const int32_t style = Top().style;
    const GlyphMetrics& glyph = LookUpGlyph(c, size, style);
    const float advance = glyph.placedAdvance;
    m_Advances[i] = advance;

    if (!impl.m_KerningValues.empty() && m_PreviousGlyph >= 0)
    {
        const KerningPair key{{static_cast<uint16_t>(m_PreviousGlyph), c}, 0.0f};
        // The binary search relies on the kerning values being sorted by pair.
        const auto it = std::lower_bound(impl.m_KerningValues.begin(), impl.m_KerningValues.end(), key,
                                         [](const KerningPair& a, const KerningPair& b) { return a.first < b.first; });
        if (it != impl.m_KerningValues.end() && it->first == key.first)
        {
            float offset = it->second;
            // Kerning is given at the font's own size: -1 in a font of size 16 becomes -2 at size
            // 32. If any of the sizes is 0 it is used as it stands.
            if (m_EffectiveSize != 0 && Top().size != 0 && m_Font.m_FontSize != 0)
                offset *= static_cast<float>(Top().size) / static_cast<float>(m_Font.m_FontSize);
            offset = Round(offset);
            m_Cursor.x += offset;
            m_LineWidth += offset;
            m_WordWidth += offset;
        }
    }

    SetQuad(i, glyph.corners, glyph.uvs);
    ListDrawn(i);

    TakePendingBreak();
    // The cursor still stands before this glyph, so its advance is added after a wrap, to the new
    // line's width and not to the old one's.
    if (m_Settings.widthLimit > 0.0f && m_Cursor.x + advance > m_Settings.widthLimit && !Wrap())
        return false;
    m_Cursor.x += advance;
    m_LineWidth += advance;
    m_WordWidth += advance;
    m_PreviousGlyph = c;
    return true;
}

// Works out a glyph's quad relative to the cursor and keeps it by code, for codes below kCodes.
// Other glyphs share one slot, so a reference to one of them is good only until the next such
// request.
const TextLayout::GlyphMetrics& TextLayout::AskFontForGlyph(uint16_t code, int32_t size, int32_t style)
{
    FontImpl& impl = m_Font.GetImpl();
    const bool cached = code < GlyphAnswers::kCodes;
    if (cached)
    {
        if (size != m_GlyphSize || style != m_GlyphStyle)
        {
            m_GlyphSize = size;
            m_GlyphStyle = style;
            // Every value the finished quad depends on has to be listed here, otherwise an answer
            // kept under other settings would be taken for a current one.
            GlyphAnswers::Source source;
            source.font = &impl;
            source.lookupVersion = impl.GetLookupVersion();
            source.size = size;
            source.style = style;
            source.pixelGrid = m_Settings.pixelGrid;
            source.roundToPixels = m_Settings.roundToPixels;
            source.growGlyphs = m_GrowGlyphs;
            source.texelX = m_TexelX;
            source.texelY = m_TexelY;
            source.tracking = impl.m_Tracking;
            source.fontSize = m_Font.m_FontSize;
            source.convertCase = impl.m_ConvertCase;
            source.asciiStartOffset = impl.m_AsciiStartOffset;
            source.dynamic = m_Font.IsDynamic();
            m_Answers->Follow(source);
            // A font's lookup flags depend on the size and style alone, never on the code: an answer
            // kept from an earlier layout raises here what asking the font would have raised.
            impl.MakeLookupKey(code, size, style, m_ErrorFlags, m_Settings.pixelGrid);
        }
        if (m_Answers->Knows(code))
            return m_Answers->Get(code);
    }
    GlyphMetrics& glyph = cached ? m_Answers->Learn(code) : m_UncachedGlyph;
    Rectf vert;
    impl.GetCharacterLayoutInfo(code, size, style, vert, glyph.uv, glyph.flipped, glyph.advance,
                                            m_ErrorFlags, m_Settings.pixelGrid);
    const float grid = m_Settings.pixelGrid;
    // The settings in locals: the build lets any store alias, so each rounding would read them again.
    const bool roundToPixels = m_Settings.roundToPixels;
    const auto round = [roundToPixels, grid](float value) { return RoundTo(value, roundToPixels, grid); };
    glyph.placedAdvance = round(glyph.advance);
    // A glyph without a width of its own gets a quad as wide as its advance.
    if (vert.width == 0.0f)
        vert.width = glyph.placedAdvance;
    glyph.left = round(vert.x);
    glyph.right = round(vert.x + vert.width);
    // The font measures y upwards and the layout downwards, so both edges change sign: y 10 with a
    // height of -12 gives a top of -10 and a bottom of 2.
    glyph.top = round(-vert.y);
    glyph.bottom = round(-(vert.y + vert.height));
    if (m_GrowGlyphs)
    {
        const float grow = 0.5f / grid;
        glyph.left -= grow;
        glyph.right += grow;
        glyph.top -= grow;
        glyph.bottom += grow;
        Rectf& uv = glyph.uv;
        // The signs make a rectangle with negative extents grow outwards too. With x 0.5, width
        // -0.1 and a texel of 0.01, x becomes 0.505 and the width -0.11, half a texel more at each
        // end.
        const float sx = Sign(uv.width), sy = Sign(uv.height);
        uv.x -= sx * m_TexelX * 0.5f;
        uv.width += sx * m_TexelX;
        uv.y -= sy * m_TexelY * 0.5f;
        uv.height += sy * m_TexelY;
    }
    const float left = glyph.left, right = glyph.right, top = glyph.top, bottom = glyph.bottom;
    const Rectf uv = glyph.uv;
    // Corners run from upper left to upper right, lower right and lower left; the texture
    // coordinates below follow the same order, and AlignLine relies on it.
    glyph.corners[0] = Vector2f(left, top);
    glyph.corners[1] = Vector2f(right, top);
    glyph.corners[2] = Vector2f(right, bottom);
    glyph.corners[3] = Vector2f(left, bottom);
    glyph.uvs[0] = Vector2f(uv.x, uv.y + uv.height);
    glyph.uvs[1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
    glyph.uvs[2] = Vector2f(uv.x + uv.width, uv.y);
    glyph.uvs[3] = Vector2f(uv.x, uv.y);
    // Swapping two opposite corners turns the picture about its diagonal: the upper edge then runs
    // along v instead of u.
    if (glyph.flipped)
        std::swap(glyph.uvs[0], glyph.uvs[2]);
    return glyph;
}

// A space is not checked against the width limit, so spaces that run over stay at the end of their
// line. The word width starts again from zero for what follows.
void TextLayout::PlaceSpace()
{
    const int32_t i = m_Index;
    // The answer's advance as the layout rounds it (Round of the font's advance).
    const float advance = LookUpGlyph(kSpace, FontSizeInForce(), Top().style).placedAdvance;
    if (!m_InPlace)
    {
        const Vector2f corners[4] = {{0.0f, 0.0f}, {advance, 0.0f}, {advance, 0.0f}, {0.0f, 0.0f}};
        const Vector2f uvs[4] = {};
        SetQuad(i, corners, uvs);
    }
    m_Advances[i] = advance;
    // Only the first space of a run sets the last content, so alignment measures the line up to
    // the character before the whole run.
    if (m_SpaceCount++ == 0)
        m_LastContent = i - 1;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_Cursor.x += advance;
}

bool TextLayout::PlaceTab()
{
    const int32_t i = m_Index;
    // Unlike a space, a tab that starts a run counts as content and is measured when the line is
    // aligned.
    if (m_SpaceCount++ == 0)
        m_LastContent = i;
    // Picks the next stop strictly past the cursor: with stops 32 apart, 40 goes to 64, and so
    // does exactly 32.
    const float stops = std::floor(m_Cursor.x / m_TabWidth) + 1.0f;
    const float newX = Round(stops * m_TabWidth);
    m_Advances[i] = newX - m_Cursor.x;
    m_Cursor.x = newX;
    m_LineWidth = newX;
    SetPointQuad(i, m_Cursor.x, m_Cursor.y);
    m_WordWidth = 0.0f;
    if (m_Settings.widthLimit > 0.0f && m_Settings.widthLimit < stops * m_TabWidth)
        return Wrap();
    return true;
}

// The line feed belongs to the line it ends: it moves with that line but is not measured for
// alignment. The next line starts one past it.
bool TextLayout::EndLine()
{
    const int32_t i = m_Index;
    SetPointQuad(i, m_Cursor.x, m_Cursor.y);
    m_Advances[i] = 0.0f;
    AlignLine(m_LineStart, i - 1, i);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    float offset = 0.0f;
    if (!FinishLine(m_LineStart, i + 1, offset))
        return false;
    // Each line is laid out from x 0, and alignment shifts it from there.
    m_Cursor.x = 0.0f;
    m_LineWidth = 0.0f;
    m_SpaceCount = 0;
    m_LineStart = m_BreakIndex = m_LastContent = i + 1;
    return true;
}

// Ends the line at the last break point and carries everything from there to the current character
// down. With a limit of 100, a word begun at 70 and the cursor at 95, a glyph of advance 10 does
// not fit; the cursor goes back to 25 and the glyph ends at 35.
bool TextLayout::Wrap()
{
    const int32_t i = m_Index;
    if (m_BreakIndex == m_LineStart)
    {
        // No break point on this line: the word is longer than the line.
        m_BreakIndex = i;
        // The word is split before the current character. The text is laid out completely all the
        // same, but the run counts as not fitted, which lets a caller try a smaller size.
        m_WordWidth = 0.0f;
        m_BreakX = m_Cursor.x;
        m_LastContent = i - 1;
        m_Success = false;
    }
    AlignLine(m_LineStart, m_LastContent, m_BreakIndex - 1);
    m_WidestLine = std::max(m_WidestLine, m_BreakX);
    float offset = 0.0f;
    if (!FinishLine(m_LineStart, m_BreakIndex, offset))
        return false;
    // Must come after FinishLine, which supplies the vertical offset, and before m_BreakX is
    // reset.
    MoveCharacters(m_BreakIndex, i, -m_BreakX, offset);
    m_Cursor.x -= m_BreakX;
    m_LineWidth = m_WordWidth;
    m_BreakX = 0.0f;
    // A break index equal to the line start means that the new line has no break point yet.
    m_LineStart = m_LastContent = m_BreakIndex;
    return true;
}

// Measures from first to measuredLast but moves up to last, so trailing spaces and the line feed
// follow without affecting the alignment. A line without content is left at x 0.
void TextLayout::AlignLine(int32_t first, int32_t measuredLast, int32_t last)
{
    if (first > measuredLast)
        return;
    float right = 0.0f, left = 0.0f;
    if (m_Settings.alignByGeometry)
    {
        // The visible edges count here: the upper right corner of the last quad and the upper left
        // of the first, instead of carets and advances.
        right = m_Vertices[static_cast<size_t>(measuredLast) * 4 + 1].position.x;
        left = m_Vertices[static_cast<size_t>(first) * 4].position.x;
    }
    else
    {
        right = m_Carets[measuredLast].x + m_Advances[measuredLast];
        left = m_Carets[first].x;
    }
    // Alignment is around x 0: a line from 0 to 30 moves by -30 to end there and by -15 to be
    // centred on it.
    float shift = 0.0f;
    switch (m_Settings.alignment)
    {
    case kTextAlignRight: shift = Round(-right); break;
    case kTextAlignCenter: shift = Round(-(right + left) / 2.0f); break;
    case kTextAlignLeft: shift = Round(-left); break;
    default: return;
    }
    if (shift != 0.0f)
        MoveCharacters(first, last, shift, 0.0f);
}

// Lowers the characters from first up to, not including, end onto their baseline, tests the height
// limit and records the line. On return offset holds what characters already carried to the next
// line must still move by. False means the line was cut off.
bool TextLayout::FinishLine(int32_t first, int32_t end, float& offset)
{
    float largest = 0.0f;
    // A line of no character gets size 0, for which Scaled returns the font's metrics unscaled.
    if (!m_Formatted)
        largest = end > first ? static_cast<float>(m_Stack.front().size) : 0.0f;
    const float* lineSizes = m_LineSizes.data();
    for (int32_t k = first; m_Formatted && k < end; ++k)
        largest = std::max(largest, lineSizes[k]);
    const int32_t size = TruncateToInt(largest);
    const FontImpl& impl = m_Font.GetImpl();
    const float ascent = Round(Scaled(impl.m_Ascent, size));
    const float descent = Round(Scaled(impl.m_Descent, size));
    const float spacing = Round(Scaled(m_Font.m_LineSpacing, size));
    // The part of the line spacing that the glyph height leaves over: with ascent 15, descent -4
    // and spacing 23 it is 4.
    const float leading = spacing - (ascent - descent);

    offset = LineOffset(ascent, leading);
    // A line placed where its offset was to put it moves only by what its offset turned out to differ.
    const bool preAdvanced = m_LinePreAdvanced;
    const float delta = preAdvanced ? offset - m_LineAdvance : offset;
    if (!preAdvanced || delta != 0.0f)
        MoveCharacters(first, end - 1, 0.0f, delta);
    m_Cursor.y += delta;

    // The descent is negative below the baseline, so subtracting it moves down: a baseline at 15
    // with a descent of -4 has its bottom at 19.
    const float bottom = m_Cursor.y - descent;
    if (bottom > m_Settings.heightLimit)
    {
        m_Success = false;
        if (!m_Settings.keepOverflowingLines)
        {
            // The whole line is removed, including characters already placed on it, and the run
            // stops before the line is recorded. Sub-mesh lists may still name its quads, which
            // gathering then skips.
            m_Vertices.resize_uninitialized(static_cast<size_t>(first) * 4);
            m_Carets.resize_uninitialized(static_cast<size_t>(first));
            m_Advances.resize_uninitialized(static_cast<size_t>(first));
            if (m_Formatted)
                m_LineSizes.resize_uninitialized(static_cast<size_t>(first));
            return false;
        }
    }

    if (m_Settings.alignByGeometry)
    {
        for (size_t v = static_cast<size_t>(first) * 4; v < static_cast<size_t>(end) * 4; ++v)
        {
            m_MinY = std::min(m_MinY, m_Vertices[v].position.y);
            m_MaxY = std::max(m_MaxY, m_Vertices[v].position.y);
        }
    }
    else
    {
        m_MinY = std::min(m_MinY, m_Cursor.y - ascent - (impl.m_UseLegacyBoundsCalculation ? leading : 0.0f));
        m_MaxY = std::max(m_MaxY, bottom);
    }
    // This and the line record have to be in place before PreAdvanceLine, because the next line's
    // offset depends on the previous descent and on the list no longer being empty.
    m_PreviousDescent = descent;
    UILineInfo line;
    // The callers change m_LineStart only after this call, so it still names the line being
    // finished.
    line.startCharIdx = m_LineStart;
    line.height = TruncateToInt(Scaled(m_Font.m_LineSpacing, size));
    line.topY = m_Cursor.y - ascent;
    line.leading = leading;
    m_Lines.push_back(line);
    // What the characters carried to the next line still move by: to this line's end, and past the
    // next line's own offset when that is taken now.
    offset = delta;
    PreAdvanceLine();
    if (m_LinePreAdvanced)
        offset = delta + m_LineAdvance;
    return true;
}

// The distance from the previous baseline to this one; the first line goes down by its ascent
// alone. With ascent 15, leading 4, a previous descent of -4 and a line spacing of 1, that is 15
// for the first line and 23 for the next.
float TextLayout::LineOffset(float ascent, float leading) const
{
    return Round(m_Lines.empty() ? ascent : m_Settings.lineSpacing * (leading + (ascent - m_PreviousDescent)));
}

void TextLayout::PreAdvanceLine()
{
    // Whole pixels keep every sum of offsets and quad edges exact (below 2^20 and halves at the
    // least), so a character placed past its line's offset lands where the move would put it.
    constexpr float kExactLimit = 1048576.0f;
    m_LinePreAdvanced = m_PreAdvanceLines && std::fabs(m_Cursor.y) < kExactLimit;
    if (!m_LinePreAdvanced)
        return;
    // Remembered so that FinishLine can compare it with the real offset and move the line only by
    // the difference.
    m_LineAdvance = LineOffset(m_BaseAscent, m_BaseLeading);
    m_Cursor.y += m_LineAdvance;
}

// The loops below read the arrays and the cursor into locals first: the build lets any store alias,
// so members would otherwise be read again for every vertex.
void TextLayout::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    // An empty range is allowed, as for a line without characters.
    if (first > last)
        return;
    Vector2f* carets = m_Carets.data();
    for (int32_t k = first; k <= last; ++k)
    {
        carets[k].x += dx;
        carets[k].y += dy;
    }
    TextLayoutVertex* vertices = m_Vertices.data();
    // The end is found from the character after the last, since an in-place character such as a
    // space may have no quad of its own.
    const size_t end = QuadSlot(last + 1) * 4;
    for (size_t v = QuadSlot(first) * 4; v < end; ++v)
    {
        vertices[v].position.x += dx;
        vertices[v].position.y += dy;
    }
}

// Reads the cursor and the colour in force, so kerning must be added before the call and the
// advance after it.
void TextLayout::SetQuad(int32_t index, const Vector2f corners[4], const Vector2f uvs[4])
{
    // Drawn in place, the quad goes where ListDrawn is about to list it.
    TextLayoutVertex* quad = &m_Vertices[(m_InPlace ? m_DrawnCount : static_cast<size_t>(index)) * 4];
    m_QuadsWritten = std::max(m_QuadsWritten, index + 1);
    const Vector3f cursor = m_Cursor;
    const ColorRGBA32 color = Top().color;
    for (int k = 0; k < 4; ++k)
    {
        quad[k].position = Vector3f(cursor.x + corners[k].x, cursor.y + corners[k].y, cursor.z);
        quad[k].color = color;
        quad[k].uv = uvs[k];
    }
}

// Writes a quad without area for a character that shows nothing, so that every slot up to here
// holds defined values.
void TextLayout::SetPointQuad(int32_t index, float x, float y)
{
    if (m_InPlace)
        return; // never drawn
    TextLayoutVertex* quad = &m_Vertices[static_cast<size_t>(index) * 4];
    m_QuadsWritten = std::max(m_QuadsWritten, index + 1);
    const float z = m_Cursor.z;
    const ColorRGBA32 color = Top().color;
    for (int k = 0; k < 4; ++k)
    {
        quad[k].position = Vector3f(x, y, z);
        quad[k].color = color;
        quad[k].uv = Vector2f();
    }
}

// Keeps only the drawn quads, ordered by sub-mesh. Afterwards a character index no longer leads to
// its quad, so no line can be moved or aligned any more.
void TextLayout::GatherBySubMesh()
{
    if (m_InPlace)
        return; // gathered as they were written
    if (m_SubMeshes.size() == 1)
    {
        // One sub-mesh lists its quads in rising order, so they move down in place: a quad moved lies
        // wholly below where it was (both start at multiples of four), four plain copies, not a call.
        size_t written = 0;
        TextLayoutVertex* vertices = m_Vertices.data();
        const size_t vertexCount = m_Vertices.size();
        for (const int32_t index : m_SubMeshes[0])
        {
            const size_t first = static_cast<size_t>(index) * 4;
            if (first + 4 > vertexCount)
                continue; // cut with its overflowing line
            if (first != written)
                for (size_t k = 0; k < 4; ++k)
                    vertices[written + k] = vertices[first + k];
            written += 4;
        }
        m_Vertices.resize_uninitialized(written);
        return;
    }
    // With several lists the order is by material and not by text, so moving quads within the
    // array could overwrite one still to be read.
    TextLayoutVertexList gathered(m_Label);
    size_t count = 0;
    for (const dynamic_array<int32_t>& indices : m_SubMeshes)
        count += indices.size() * 4;
    gathered.resize_uninitialized(count);
    size_t written = 0;
    for (const dynamic_array<int32_t>& indices : m_SubMeshes)
        for (const int32_t index : indices)
        {
            const size_t first = static_cast<size_t>(index) * 4;
            if (first + 4 > m_Vertices.size())
                continue; // cut with its overflowing line
            std::copy_n(m_Vertices.begin() + static_cast<ptrdiff_t>(first), 4,
                        gathered.begin() + static_cast<ptrdiff_t>(written));
            written += 4;
        }
    // Fewer vertices than counted may have been written, since quads cut with an overflowing line
    // were skipped.
    m_Vertices.assign(gathered.begin(), gathered.begin() + static_cast<ptrdiff_t>(written));
}

// Gathers and places in a single pass over the vertices where that is possible, with the same
// result as the two steps in turn.
void TextLayout::GatherAndPlace(const TextLayoutPlacement& placement)
{
    const float offsetX = placement.offsetX, offsetY = placement.offsetY;
    const bool mirror = placement.mirrorY;
    const auto place = [offsetX, offsetY, mirror](TextLayoutVertex& to, const TextLayoutVertex& from) {
        // Read before the copy because both references can name the same vertex, when a quad
        // already lies where it belongs.
        const float y = from.position.y + offsetY;
        to = from;
        to.position.x = from.position.x + offsetX;
        to.position.y = mirror ? -y : y;
    };
    TextLayoutVertex* vertices = m_Vertices.data();
    const size_t vertexCount = m_Vertices.size();
    if (!placement.gather || m_SubMeshes.size() != 1 || m_InPlace)
    {
        if (placement.gather)
            GatherBySubMesh();
        // The array and its size are read again here, because gathering may have changed both.
        PlaceVertices(m_Vertices.data(), m_Vertices.size(), placement);
        return;
    }
    // As GatherBySubMesh, each quad placed as it moves down.
    size_t written = 0;
    for (const int32_t index : m_SubMeshes[0])
    {
        const size_t first = static_cast<size_t>(index) * 4;
        if (first + 4 > vertexCount)
            continue; // cut with its overflowing line
        for (size_t k = 0; k < 4; ++k)
            place(vertices[written + k], vertices[first + k]);
        written += 4;
    }
    m_Vertices.resize_uninitialized(written);
}

// The offset is added before the sign is turned: y 12 with an offset of -20 becomes -8 and,
// mirrored, 8. A second call would add the offset again, so a list is to be placed once.
void TextLayout::PlaceVertices(TextLayoutVertex* vertices, size_t count, const TextLayoutPlacement& placement)
{
    // Each vertex placed where it lies: its x and y alone are written, the count read once.
    const float offsetX = placement.offsetX, offsetY = placement.offsetY;
    const bool mirror = placement.mirrorY;
    for (size_t v = 0; v < count; ++v)
    {
        Vector3f& position = vertices[v].position;
        const float y = position.y + offsetY;
        position.x = position.x + offsetX;
        position.y = mirror ? -y : y;
    }
}

// Gives the extents in the layout's own space, before any placement. The horizontal part comes
// from the widest line and the alignment, not from the quads.
Rectf TextLayout::GetBounds() const
{
    Rectf bounds;
    if (m_MinY <= m_MaxY)
    {
        bounds.y = Round(m_MinY);
        // Both edges are rounded before they are subtracted, so the lower edge of the rectangle
        // also lies on the grid.
        bounds.height = Round(m_MaxY) - bounds.y;
    }
    const float widest = Round(m_WidestLine);
    switch (m_Settings.alignment)
    {
    case kTextAlignRight: bounds.x = -widest; bounds.width = std::fabs(widest); break;
    // A widest line of 31 gives an x of -15.5; the half is not rounded again.
    case kTextAlignCenter: bounds.x = -widest / 2.0f; bounds.width = widest; break;
    case kTextAlignLeft: bounds.width = widest; break;
    default: break;
    }
    return bounds;
}
} // namespace TextRendering
