#pragma once
// GlyphAnswers: a font's answers for the first 256 character codes at one size and style, as a text
// layout places them, and where the font's lookup keeps each code's glyph. A text generator keeps
// them from one populate to the next, so a text laid out again asks the font nothing and needs no
// caching pass: the answers hold while their Source is the same, the entry positions while their
// Placement is (both name the font's lookup version, which changes when the atlas gains glyphs or is
// rebuilt).
//
// Threads: main thread.
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"

#include <bitset>
#include <cstdint>

namespace TextRendering
{
class FontImpl;

class GlyphAnswers
{
public:
    static constexpr uint16_t kCodes = 256;

    // The advance and the quad's edges rounded, grown by half a texel where the font has no padding.
    struct Metrics
    {
        Rectf uv;
        float advance = 0.0f;
        bool flipped = false;
        float placedAdvance = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        // The quad's corners from the pen and their atlas coordinates, in the order it is written.
        Vector2f corners[4];
        Vector2f uvs[4];
    };

    // What the answers were made from: the font and its lookup version, the size and style, the
    // layout's rounding and pixel grid, the atlas texel and the font settings its lookup reads.
    struct Source
    {
        const FontImpl* font = nullptr; // null: answers from no font, matched by none
        uint64_t lookupVersion = 0;
        int32_t size = -1;
        int32_t style = -1;
        float pixelGrid = 0.0f;
        bool roundToPixels = false;
        bool growGlyphs = false;
        float texelX = 0.0f;
        float texelY = 0.0f;
        float tracking = 0.0f;
        int32_t fontSize = 0;
        int32_t convertCase = 0;
        int32_t asciiStartOffset = 0;
        bool dynamic = false;
        friend bool operator==(const Source&, const Source&) = default;
    };

    // What the entry positions were found under.
    struct Placement
    {
        const FontImpl* font = nullptr; // null: matched by none
        uint64_t lookupVersion = 0;
        int32_t size = -1;
        int32_t style = -1;
        float pixelGrid = 0.0f;
        int32_t fontSize = 0;
        int32_t convertCase = 0;
        int32_t asciiStartOffset = 0;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    // A code whose glyph the caching pass leaves alone (its converted code is a control character).
    static constexpr uint32_t kNoEntry = ~0u;

    // Keeps the answers when they were made from this source; otherwise forgets them all.
    void Follow(const Source& source)
    {
        if (source.font != nullptr && source == m_Source)
            return;
        m_Known.reset();
        m_Source = source;
    }
    bool Knows(uint16_t code) const { return code < kCodes && m_Known.test(code); }
    const Metrics& Get(uint16_t code) const { return m_Metrics[code]; }
    // The record to fill with the font's answer for a code below kCodes, known from now on.
    Metrics& Learn(uint16_t code)
    {
        m_Known.set(code);
        return m_Metrics[code];
    }

    // Keeps the entry positions when they were found under this placement; otherwise forgets them.
    void FollowPlacement(const Placement& placement)
    {
        if (placement.font != nullptr && placement == m_Placement)
            return;
        m_EntryKnown.reset();
        m_Placement = placement;
    }
    // The lookup position of the code's glyph (or kNoEntry) when it is known.
    bool FindEntry(uint16_t code, uint32_t& entry) const
    {
        if (code >= kCodes || !m_EntryKnown.test(code))
            return false;
        entry = m_Entries[code];
        return true;
    }
    void NoteEntry(uint16_t code, uint32_t entry)
    {
        m_EntryKnown.set(code);
        m_Entries[code] = entry;
    }

private:
    Source m_Source;
    Placement m_Placement;
    uint32_t m_Entries[kCodes] = {};
    std::bitset<kCodes> m_EntryKnown;
    Metrics m_Metrics[kCodes];
    std::bitset<kCodes> m_Known;
};
} // namespace TextRendering
