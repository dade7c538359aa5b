#pragma once
// FontImpl: what a TextRendering::Font holds behind its four own fields: the glyph table and its
// sorted lookup, kerning, spacing and case settings, the embedded font file, family names and fallback
// fonts, the face cache, and a dynamic font's atlas packer (DynamicFontCache.cpp). Owned by its Font,
// made by its constructor under the font's label and destroyed in its pre-destroy cleanup.
//
// Threads: main thread.
#include "Modules/TextRendering/Public/FontTypes.h"
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>

class Texture2D;

namespace TextRendering
{
class Font;
struct FontFace;
struct FormatChange;
struct AtlasWrite;

using FaceCache = std::map<FontRef, FontFace*, std::less<FontRef>, LabelAllocator<std::pair<const FontRef, FontFace*>>>;

// Block-local corner where the next rectangle may go; ordered by x + y, then by x.
struct AtlasPosition
{
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator<(const AtlasPosition& a, const AtlasPosition& b)
    {
        const int64_t sa = int64_t(a.x) + a.y, sb = int64_t(b.x) + b.y;
        return sa != sb ? sa < sb : a.x < b.x;
    }
    friend bool operator==(const AtlasPosition& a, const AtlasPosition& b) { return a.x == b.x && a.y == b.y; }
};

struct AtlasRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The candidate corners in their order, without repeats: a sorted array, as the packer keeps a few dozen
// and inserts and walks them at every placement.
using CandidateSet = dynamic_array<AtlasPosition>;

class FontImpl
{
public:
    explicit FontImpl(Font& owner, MemLabelId label);
    ~FontImpl(); // closes every face of the face cache
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // --- character lookup (FontImpl.cpp) ---
    // The lookup index of a code: case conversion (low byte, signed) then the ASCII start offset.
    uint32_t ConvertCharacter(int32_t code) const;
    void GetCharacterRenderInfo(int32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped,
                                uint32_t* flags, float pixelScale) const;
    // What GetCharacterRenderInfo and GetCharacterAdvance answer, from one lookup.
    void GetCharacterLayoutInfo(int32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped,
                                float& advance, uint32_t* flags, float pixelScale) const;
    // Stamps the found entry's last-used frame.
    bool HasCharacterInTexture(int32_t code, int32_t size, int32_t style, uint32_t* flags, float pixelScale);
    float GetCharacterAdvance(int32_t code, int32_t size, int32_t style, uint32_t* flags, float pixelScale) const;
    void BuildCharacterLookup();
    // Fresh entries (index all bits set, scale 1) past the old count.
    void ResizeCharacterRects(size_t count);
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // The key of a lookup for the code (size 0 and styles of a fixed font set the flag bits).
    CharacterInfo MakeLookupKey(int32_t code, int32_t size, int32_t style, uint32_t* flags, float pixelScale) const;
    // The lookup entry of exactly that key, or null.
    const CharacterInfo* FindCharacter(const CharacterInfo& key) const;
    const dynamic_array<CharacterInfo>& GetCharacterLookup() const { return m_CharacterLookup; }
    // Changes whenever the lookup gains, loses or replaces entries (a glyph added to the atlas, the
    // atlas rebuilt, the table loaded) and never repeats across fonts: answers kept with it are stale
    // once it differs. A frame stamp on an entry does not change it.
    uint64_t GetLookupVersion() const { return m_LookupVersion; }
    // Marks the lookup entry at that position (one FindCharacter found, kept while the version stays)
    // used in the frame, as HasCharacterInTexture marks the entry it finds.
    void StampUsed(size_t entry, int32_t frame) { m_CharacterLookup[entry].lastUsedInFrame = frame; }

    // --- glyph cache and atlas (DynamicFontCache.cpp) ---
    // True when every glyph the text needs is in the table and the texture (fixed fonts: always).
    // The format changes of rich text (null: none) give sizes and styles and skip their tags.
    bool CacheFontForText(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                          const dynamic_array<FormatChange>* formats, float pixelScale);
    bool CacheFontForText(const uint16_t* characters, int32_t count, int32_t size, int32_t style, float pixelScale)
    {
        return CacheFontForText(characters, count, size, style, nullptr, pixelScale);
    }
    bool AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float pixelScale);
    // The same into the font's texture already looked up (its texture null: none), its pixels found
    // at the first glyph written and kept for the rest of the caching pass.
    bool AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float pixelScale, AtlasWrite& atlas);
    void AddCharacterInfo(int32_t code, const Rectf& uv, const Rectf& vert, bool flipped, int32_t size, int32_t style,
                          float advance, float pixelScale);
    bool ResetCachedTexture();
    void ResetPacker();
    // Adds the corner in its place unless the candidates hold it; the cursor stays on its candidate.
    void InsertCandidate(const AtlasPosition& corner);
    // Whether the rectangle fits at x, y; when it does, leftStop is where it stops sliding left one
    // step at a time (found in the same walk over the placed rectangles).
    bool IsRectFree(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& leftStop) const;
    // From a free place, where the rectangle stops sliding up one step at a time.
    int32_t SlideUp(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Finds a free corner for the block-local rectangle (moving to the next block when the current
    // one is full), records it and updates the candidates; false when no block is left.
    bool PlaceRectangle(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void GrowTexture(int32_t glyphSize);

    // --- FreeType (FreeTypeFont.cpp) ---
    // The glyph's coverage bytes (valid until the next rendering), or null.
    const uint8_t* GetCharacterBitmap(uint32_t& width, uint32_t& rows, int32_t& pitch, Rectf& vert, float& advance,
                                      uint32_t code, int32_t size, float pixelScale, int32_t style);
    void SetupDynamicFont();

    dynamic_array<KerningPair> m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    bool m_UseLegacyBoundsCalculation = false;
    bool m_ShouldRoundAdvanceValue = true;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    dynamic_array<char> m_FontData; // stored as "char" elements
    dynamic_array<core::string> m_FontNames;
    dynamic_array<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    int32_t m_FontRenderingMode = 0;

    // Atlas packer state.
    dynamic_array<AtlasRect> m_PlacedRects;
    CandidateSet m_Candidates;
    size_t m_Cursor = 0; // the index of the next candidate to try (the array's size past its end)
    uint32_t m_AtlasWidth = 256;
    uint32_t m_AtlasHeight = 256;
    uint32_t m_BlockSize = 1;
    uint32_t m_BlockIndex = 0;
    int32_t m_RebuildDepth = 0;

    FaceCache m_FaceCache;

    Font& GetOwner() const { return m_Owner; }

    // A stored character grid holds at most one cell per 16-bit character code.
    static constexpr int64_t kMaxGridCells = 65536;
    // Appends the cells of a columns x rows character grid (stored version 3 and older).
    void AppendGridCharacters(int32_t columns, int32_t rows,
                              const dynamic_array<std::pair<int32_t, float>>& perCharacterKerning);

private:
    void InsertIntoLookup(const CharacterInfo& info);
    void LookupChanged();
    // Writes a width x rows bitmap (rows pitch bytes apart) at (x, y) of the font texture, clipped to it.
    void WriteToTexture(AtlasWrite& atlas, const uint8_t* bitmap, int32_t pitch, int32_t x, int32_t y, int32_t width,
                        int32_t rows);

    Font& m_Owner;
    MemLabelId m_Label;
    dynamic_array<CharacterInfo> m_CharacterLookup; // sorted by CharacterInfoKeyLess, no duplicates
    uint64_t m_LookupVersion = 0;
};

// The time manager's frame count (0 without one).
int32_t GetCurrentFrameCount();
} // namespace TextRendering
