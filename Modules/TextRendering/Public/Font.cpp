/*
 * Loads, stores and upgrades a font and answers questions about it, handing the glyph work to the
 * FontImpl it owns. Font::Transfer handles its own fields first, then runs FontImpl::Transfer on
 * the same stream; the order matters because old data derives the descent from the line spacing
 * already read. Old character grids become ordinary glyph entries here, in units that
 * AwakeFromLoad later turns into pixels. The file-level variables have no lock, so they belong to
 * the main thread.
 */
#include "Modules/TextRendering/Public/Font.h"

#include "Modules/TextRendering/FontFaces.h"
#include "Modules/TextRendering/FreeTypeFont.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Texture.h"

#include <cmath>

namespace FontCpp
{
TextRendering::DefaultFontLookup s_DefaultFontLookup = nullptr;
TextRendering::FontTextureRebuiltCallback s_RebuiltCallback = nullptr;
bool s_FreeTypeInitialized = false;

// Stored sizes are floats; they read back truncated toward zero. Values no int32 holds (and NaN)
// would be undefined to convert, so they are clamped (NaN reads as 0).
int32_t TruncateStoredSize(float stored)
{
    if (!(stored == stored))
        return 0;
    // Widening to double lets both int32 limits be compared exactly; a float cannot hold
    // 2147483647. A stored 12.9 reads as 12 and -3.7 as -3.
    const double truncated = std::trunc(static_cast<double>(stored));
    if (truncated >= 2147483647.0)
        return 2147483647;
    if (truncated <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(truncated);
}

// A character grid's counts: a count the data lacks reads as 1, a grid of one cell along that side.
struct StoredGrid
{
    bool gridFont = false;
    int32_t countX = 1;
    int32_t countY = 1;
    dynamic_array<std::pair<int32_t, float>> perCharacterKerning{kMemTempAlloc};
};
} // namespace FontCpp

namespace TextRendering
{
QUARN_IMPLEMENT_OBJECT(Font, 128, "TextRendering", TypeFlags::None)

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Entries older than version 2 take the advance from the quad's width, replacing whatever
        // was read above, so vert must be read first.
        if (!transfer.IsCurrentVersion())
            advance = vert.width;
    }
}
QUARN_INSTANTIATE_TRANSFER(CharacterInfo)

template <class TransferFunction> void FontImpl::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    // Must follow the transfer of m_ConvertCase: when reading, the loaded value decides how the
    // table below is treated.
    const bool dynamic = m_ConvertCase == kFontConvertCaseDynamic;
    if constexpr (TransferFunction::IsWriting())
    {
        if (dynamic)
        {
            // A dynamic font's glyphs are rendered again on demand, so an empty table is written.
            // The field itself stays, so fixed and dynamic fonts share one layout.
            dynamic_array<CharacterInfo> none(kMemTempAlloc);
            transfer.Transfer(none, "m_CharacterRects");
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    else if constexpr (TransferFunction::IsReadingAny())
    {
        if (dynamic)
        {
            dynamic_array<CharacterInfo> discarded(kMemTempAlloc);
            transfer.Transfer(discarded, "m_CharacterRects");
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map", kMetaHidden);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHidden);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", kMetaHidden);
    transfer.Align();
    transfer.Transfer(m_Ascent, "m_Ascent", kMetaHidden);
    bool oldDescent = false;
    bool gridVersion = false;
    if constexpr (TransferFunction::IsSafeReading())
    {
        // The version tested is the one Font::Transfer set, since it calls this method directly on
        // its own transfer. For other kinds of transfer both flags stay false.
        oldDescent = transfer.IsVersionAtMost(4);
        gridVersion = transfer.IsVersionAtMost(3);
    }
    // Old data has no descent, so it is the ascent less the line spacing: an ascent of 14 with a
    // spacing of 18 gives -4.
    if (oldDescent)
        m_Descent = m_Ascent - m_Owner.m_LineSpacing;
    else
        transfer.Transfer(m_Descent, "m_Descent", kMetaHidden);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHidden);
    transfer.Transfer(m_FontNames, "m_FontNames", kMetaHidden);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHidden);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (gridVersion)
        {
            FontCpp::StoredGrid grid;
            transfer.Transfer(grid.gridFont, "m_GridFont");
            if (grid.gridFont)
            {
                transfer.Transfer(grid.countX, "m_FontCountX");
                transfer.Transfer(grid.countY, "m_FontCountY");
                transfer.Transfer(grid.perCharacterKerning, "m_PerCharacterKerning");
                // The cells are appended to the table read above, and their kerning is matched
                // through m_AsciiStartOffset, so both must be read before this call.
                AppendGridCharacters(grid.countX, grid.countY, grid.perCharacterKerning);
            }
        }
    }
    transfer.Transfer(m_UseLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", kMetaHidden);
    transfer.Transfer(m_ShouldRoundAdvanceValue, "m_ShouldRoundAdvanceValue", kMetaHidden);
}

// Cells run left to right from the top row, while v grows upward. In a 16 x 8 grid, cell 17 is
// column 1, row 1: left is 0.0625, top is 0.875, and the uv rectangle is (0.0625, 0.75, 0.0625,
// 0.125).
void FontImpl::AppendGridCharacters(int32_t columns, int32_t rows,
                                    const dynamic_array<std::pair<int32_t, float>>& perCharacterKerning)
{
    // Counts come from the file: a grid past the largest texture a font can use is refused, so a
    // bad count cannot ask for billions of entries.
    const int64_t cells = int64_t(columns) * rows;
    // The product is taken in 64 bits, so huge counts cannot wrap and slip under the limit. A
    // refused grid leaves the table and pixel scale untouched.
    QUARN_FAIL_RETURN_VOID_IF(columns <= 0 || rows <= 0 || cells > kMaxGridCells,
                              Format("Font '%s' has an invalid character grid (%d x %d)", m_Owner.GetName(), columns,
                                     rows)
                                  .c_str(),
                              m_Owner.GetInstanceID());
    // The negative sign marks a grid whose cell size in pixels is not known yet; AwakeFromLoad
    // divides the column count by the texture width and makes the scale positive.
    m_PixelScale = -static_cast<float>(columns);
    const float c = static_cast<float>(columns), r = static_cast<float>(rows);
    for (int32_t i = 0; i < static_cast<int32_t>(cells); ++i)
    {
        const int16_t column = static_cast<int16_t>(i % columns);
        const int16_t row = static_cast<int16_t>(i / columns);
        const float left = static_cast<float>(column) / c;
        const float top = 1.0f - static_cast<float>(row) / r;
        CharacterInfo info;
        info.uv = Rectf(left, top - 1.0f / r, (1.0f / c + left) - left, top - (top - 1.0f / r));
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.advance = 1.0f;
        // Pairs name character codes, not cells: with a start offset of 32, a pair (65, 0.5) gives
        // cell 33 an advance of 0.5. The loop does not stop at a match, so the last pair for a
        // code wins.
        for (const std::pair<int32_t, float>& kerning : perCharacterKerning)
            if (kerning.first - m_AsciiStartOffset == i)
                info.advance = kerning.second;
        info.index = static_cast<uint32_t>(i);
        info.size = 0;
        m_CharacterRects.push_back(info);
    }
}

QUARN_INSTANTIATE_TRANSFER(FontImpl)

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // This must come before m_Impl->Transfer, which uses the corrected spacing to derive the
        // descent of such old data.
        if (transfer.IsVersionAtMost(1))
            m_LineSpacing += 1.0f;
    }
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kMetaHidden);
    if constexpr (TransferFunction::IsReadingAny())
        m_FontSize = FontCpp::TruncateStoredSize(fontSize);
    transfer.Transfer(m_Texture, "m_Texture", kMetaHidden);
    transfer.Align();
    m_Impl->Transfer(transfer);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Font)

Font::Font(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_Impl = QUARN_NEW_ARGS(FontImpl, label, *this, label);
}

Font::~Font()
{
    QUARN_DELETE(m_Impl, GetMemoryLabel());
}

void Font::PreDestroyCleanup()
{
    QUARN_DELETE(m_Impl, GetMemoryLabel());
    // The destructor deletes m_Impl as well, so without the null it would free the implementation
    // twice. IsDynamic, HasCharacter and others use the pointer untested and must not be called
    // after this.
    m_Impl = nullptr;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Impl != nullptr)
        m_Impl->AwakeFromLoad(mode);
}

void Font::Reset()
{
    Super::Reset();
    m_Impl->m_Tracking = 1.0f;
    m_Impl->m_AsciiStartOffset = 0;
    m_Impl->m_ConvertCase = 0;
    m_LineSpacing = 0.1f;
}

void Font::InitializeClass()
{
    CreateFallbackFontNames();
    if (InitFreeTypeLibrary() != 0)
        ErrorString("Could not initialize FreeType");
    FontCpp::s_FreeTypeInitialized = true;
    if (TransferNameConversions::Get() != nullptr)
        TransferNameConversions::Register("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    FreeConversionBitmap();
    if (FontCpp::s_FreeTypeInitialized)
        DoneFreeTypeLibrary();
    FontCpp::s_FreeTypeInitialized = false;
    DestroyOSFontRegistry();
    DestroyFallbackFontNames();
}

int32_t Font::GetTexture() const
{
    if (Object* texture = InstanceIDToObject(m_Texture.GetInstanceID()))
        return texture->GetInstanceID();
    if (Material* material = m_DefaultMaterial)
    {
        static const int32_t kMainTex = FastPropertyName::ToID("_MainTex");
        QUARN_FAIL_RETURN_IF(!material->HasProperty(kMainTex), 0,
                             Format("Material doesn't have a texture property '%s'", "_MainTex").c_str(),
                             material->GetInstanceID());
        return material->GetTexture(kMainTex);
    }
    return 0;
}

bool Font::IsDynamic() const
{
    return m_Impl->m_ConvertCase == kFontConvertCaseDynamic;
}

bool Font::HasCharacter(int32_t code)
{
    if (IsDynamic())
        return static_cast<uint32_t>(code) >= 32;
    // Size 0 stands for the font's own size (see MakeLookupKey), and a hit also stamps the entry
    // as used in this frame.
    return m_Impl->HasCharacterInTexture(code, 0, 0, nullptr, 1.0f);
}

// With advances of 10 each, width 20 returns 2: the sums 10 and 20 do not exceed it, 30 does.
// Width 30 over three characters returns 3, the count. Empty text returns 0.
int32_t Font::GetCharacterIndexAtWidth(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                                       float width)
{
    // The result is not checked: a glyph without an entry gets advance 0 and ends the loop with
    // -1. The scale of 1.0 must match the lookups below, as it is part of a dynamic font's key.
    m_Impl->CacheFontForText(characters, count, size, style, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = m_Impl->GetCharacterAdvance(characters[i], size, style, nullptr, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (width < sum)
            return i;
    }
    return count;
}

void Font::InvokeTextureRebuilt()
{
    if (FontCpp::s_RebuiltCallback != nullptr)
        FontCpp::s_RebuiltCallback(*this);
}

Font* GetDefaultFont()
{
    return FontCpp::s_DefaultFontLookup != nullptr ? FontCpp::s_DefaultFontLookup() : nullptr;
}

void SetDefaultFontLookup(DefaultFontLookup lookup)
{
    // Only the pointer is kept and GetDefaultFont calls it each time, so the function must stay
    // callable until it is replaced.
    FontCpp::s_DefaultFontLookup = lookup;
}

void SetFontTextureRebuiltScriptCallback(FontTextureRebuiltCallback callback)
{
    FontCpp::s_RebuiltCallback = callback;
}
} // namespace TextRendering
