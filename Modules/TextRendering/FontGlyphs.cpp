// A dynamic font's glyphs and metrics through FreeType: the face of a character (FontFaces.cpp), its
// rendering at the font's size and style, and the embedded face and metrics set up at awake.
#include "Modules/TextRendering/FontFaces.h"
#include "Modules/TextRendering/FreeTypeFont.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Logging/ErrorMacros.h"

namespace TextRendering
{
// A null result has two meanings. If no face or glyph was found, the outputs are untouched; if the
// glyph has no pixels, such as a space, they are all set and the advance still counts.
const uint8_t* FontImpl::GetCharacterBitmap(uint32_t& width, uint32_t& rows, int32_t& pitch, Rectf& vert,
                                            float& advance, uint32_t code, int32_t size, float pixelScale,
                                            int32_t style)
{
    if (size == 0)
        size = m_Owner.m_FontSize;
    FontFace* face = GetFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, style, code);
    if (face == nullptr)
    {
        // The default font is searched with its own names, cache and fallbacks, but the glyph is
        // still rendered with this font's size and rendering mode.
        Font* fallback = GetDefaultFont();
        if (fallback == nullptr)
            return nullptr;
        FontImpl& other = fallback->GetImpl();
        face = GetFaceForCharacter(other.m_FaceCache, other.m_FontNames, other.m_FallbackFonts, style, code);
        if (face == nullptr)
            return nullptr;
    }
    RenderedGlyph glyph;
    if (!RenderFontGlyph(*face, code, size, pixelScale, style, m_FontRenderingMode, glyph))
        return nullptr;
    // Rendering happens at size x pixelScale, so placement is scaled back to the unscaled size. At
    // pixelScale 2, a glyph with left 2, top 24 and 24 rows gives x 1, y 12 and height -12; the
    // width, rows and pitch outputs remain in bitmap pixels.
    const float k = 1.0f / pixelScale;
    width = glyph.width;
    rows = glyph.rows;
    pitch = glyph.pitch;
    // Emboldening adds rows without changing the glyph's top, so the strength is added to y here.
    // The height is negative because the rectangle runs down from its top edge.
    vert = Rectf(static_cast<float>(glyph.left) * k, (glyph.emboldening + static_cast<float>(glyph.top)) * k,
                 static_cast<float>(glyph.width) * k, -(static_cast<float>(glyph.rows) * k));
    advance = glyph.advance * k;
    return width * rows != 0 ? glyph.buffer : nullptr;
}

void FontImpl::SetupDynamicFont()
{
    // An occupied cache means the embedded face was set up before, so a repeated call opens
    // nothing.
    if (!m_FontData.empty() && m_FaceCache.empty())
    {
        FontFace* face = OpenFontFaceFromMemory(reinterpret_cast<const uint8_t*>(m_FontData.data()), m_FontData.size(), 0);
        if (face == nullptr)
            ErrorStringObject("Failed to load font from memory", m_Owner.GetInstanceID());
        else
        {
            const char* family = GetFontFaceFamilyName(*face);
            const core::string name(family != nullptr ? family : "Unreadeable font name.", m_Label);
            // The embedded family goes first so that searches reach it before any installed font.
            if (m_FontNames.empty() || !(m_FontNames[0] == name))
                m_FontNames.insert(m_FontNames.begin(), name);
            const int32_t style = GetFontFaceStyle(*face);
            m_FaceCache[FontRef{name, style}] = face;
            if (style != 0)
            {
                // Requests without a style find the embedded font too.
                FontFace* plain = OpenFontFaceFromMemory(reinterpret_cast<const uint8_t*>(m_FontData.data()), m_FontData.size(), 0);
                // A second handle is opened instead of storing the same pointer twice, because
                // CloseFaceCache closes each entry.
                if (plain != nullptr)
                {
                    FontFace*& slot = m_FaceCache[FontRef{name, 0}];
                    CloseFontFace(slot);
                    slot = plain;
                }
            }
        }
    }
    // An ascent of 0 stands for not yet known. The font's own names come first, then the built-in
    // families, and last the default font's finished values, unless this font is the default
    // itself.
    if (m_Ascent == 0.0f)
    {
        float ascent = 0.0f, lineSpacing = 0.0f;
        if (GetFaceMetrics(m_FaceCache, m_FontNames, m_Owner.m_FontSize, m_FallbackFonts, ascent, lineSpacing) ||
            GetFaceMetrics(m_FaceCache, GetFallbackFontNames(), m_Owner.m_FontSize, m_FallbackFonts, ascent,
                           lineSpacing))
        {
            m_Ascent = ascent;
            m_Owner.m_LineSpacing = lineSpacing;
        }
        else if (Font* fallback = GetDefaultFont(); fallback != nullptr && fallback != &m_Owner)
        {
            m_Ascent = fallback->GetImpl().m_Ascent;
            m_Owner.m_LineSpacing = fallback->m_LineSpacing;
        }
    }
}
} // namespace TextRendering
