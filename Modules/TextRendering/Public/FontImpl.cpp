/*
 * Answers glyph queries from a sorted copy of the glyph table and finishes a font after loading. A
 * query builds a key from code, size, style and scale, then finds the entry by binary search.
 * BuildCharacterLookup and InsertIntoLookup change the copy and give it a new version, which tells
 * holders of kept answers that they are stale. AwakeFromLoad must run before queries: it scales
 * old grids, builds the lookup and, for a dynamic font, resets the atlas.
 */
#include "Modules/TextRendering/Public/FontImpl.h"

#include "Modules/TextRendering/FontFaces.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>

namespace TextRendering
{
int32_t GetCurrentFrameCount()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetFrameCount() : 0;
}

FontImpl::FontImpl(Font& owner, MemLabelId label)
    : m_KerningValues(label), m_CharacterRects(label), m_FontData(label), m_FontNames(label), m_FallbackFonts(label),
      m_PlacedRects(label), m_Candidates(label),
      m_FaceCache(LabelAllocator<std::pair<const FontRef, FontFace*>>(label)), m_Owner(owner), m_Label(label),
      m_CharacterLookup(label)
{
    m_Candidates.push_back(AtlasPosition{});
    m_Cursor = 0;
    LookupChanged();
}

void FontImpl::LookupChanged()
{
    // One count for every font: a font made where another was destroyed starts past its versions.
    static uint64_t s_LastVersion = 0;
    // The first version is 1, so the 0 that GlyphAnswers starts with never matches a font.
    m_LookupVersion = ++s_LastVersion;
}

FontImpl::~FontImpl()
{
    CloseFaceCache(m_FaceCache);
}

uint32_t FontImpl::ConvertCharacter(int32_t code) const
{
    if (m_ConvertCase == kFontConvertCaseLower || m_ConvertCase == kFontConvertCaseUpper)
    {
        // Case conversion keeps only the low byte, sign-extended: 0x0141 becomes 'A', and 0xE9
        // becomes -23, which ends as a very large unsigned index. Lowering 'A' gives 97, and a
        // start offset of 32 makes that 65.
        code = static_cast<int8_t>(static_cast<uint8_t>(code & 0xFF));
        if (m_ConvertCase == kFontConvertCaseLower && code >= 'A' && code <= 'Z')
            code += 32;
        else if (m_ConvertCase == kFontConvertCaseUpper && code >= 'a' && code <= 'z')
            code -= 32;
    }
    return static_cast<uint32_t>(code) - static_cast<uint32_t>(m_AsciiStartOffset);
}

CharacterInfo FontImpl::MakeLookupKey(int32_t code, int32_t size, int32_t style, uint32_t* flags,
                                      float pixelScale) const
{
    CharacterInfo key;
    key.index = ConvertCharacter(code);
    if (size == 0)
        size = m_Owner.m_FontSize;
    size = std::min(size, kFontMaxSize);
    const bool dynamic = m_Owner.IsDynamic();
    if (!dynamic)
    {
        if (size != m_Owner.m_FontSize)
        {
            // Flags are only added to, so the caller must start from a cleared value. A fixed font
            // of size 16 asked for size 24 with a style sets both flags and gets a key of size 0
            // and style 0.
            size = 0;
            if (flags != nullptr)
            {
                *flags |= kFontLookupSizeUnavailable;
                if (style != 0)
                    *flags |= kFontLookupStyleUnavailable;
            }
            style = 0;
        }
        else if (style != 0)
        {
            if (flags != nullptr)
                *flags |= kFontLookupStyleUnavailable;
            style = 0;
        }
    }
    key.size = size;
    key.style = style;
    key.scale = dynamic ? pixelScale : 1.0f;
    return key;
}

const CharacterInfo* FontImpl::FindCharacter(const CharacterInfo& key) const
{
    const auto it = std::lower_bound(m_CharacterLookup.begin(), m_CharacterLookup.end(), key, CharacterInfoKeyLess);
    // The search stops at the first entry not less than the key, so it is a match only if the key
    // is not less than that entry either. The pointer is good until the next insertion or rebuild.
    if (it == m_CharacterLookup.end() || CharacterInfoKeyLess(key, *it))
        return nullptr;
    return &*it;
}

void FontImpl::GetCharacterRenderInfo(int32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                      bool& flipped, uint32_t* flags, float pixelScale) const
{
    float advance = 0.0f;
    GetCharacterLayoutInfo(code, size, style, vert, uv, flipped, advance, flags, pixelScale);
}

void FontImpl::GetCharacterLayoutInfo(int32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                      bool& flipped, float& advance, uint32_t* flags, float pixelScale) const
{
    const CharacterInfo* found = FindCharacter(MakeLookupKey(code, size, style, flags, pixelScale));
    // A miss clears every output, and GetCharacterIndexAtWidth relies on the advance of 0.
    // Tracking is applied here, not stored in the entry, so changing it needs no rebuild.
    vert = found != nullptr ? found->vert : Rectf();
    uv = found != nullptr ? found->uv : Rectf();
    flipped = found != nullptr && found->flipped;
    advance = found != nullptr ? found->advance * m_Tracking : 0.0f;
}

bool FontImpl::HasCharacterInTexture(int32_t code, int32_t size, int32_t style, uint32_t* flags, float pixelScale)
{
    const CharacterInfo* found = FindCharacter(MakeLookupKey(code, size, style, flags, pixelScale));
    if (found == nullptr)
        return false;
    const_cast<CharacterInfo*>(found)->lastUsedInFrame = GetCurrentFrameCount();
    return true;
}

float FontImpl::GetCharacterAdvance(int32_t code, int32_t size, int32_t style, uint32_t* flags,
                                    float pixelScale) const
{
    Rectf vert, uv;
    bool flipped = false;
    float advance = 0.0f;
    GetCharacterLayoutInfo(code, size, style, vert, uv, flipped, advance, flags, pixelScale);
    return advance;
}

void FontImpl::InsertIntoLookup(const CharacterInfo& info)
{
    const auto it = std::lower_bound(m_CharacterLookup.begin(), m_CharacterLookup.end(), info, CharacterInfoKeyLess);
    if (it != m_CharacterLookup.end() && !CharacterInfoKeyLess(info, *it))
        return; // the first entry of a key wins
    // Inserting at this spot keeps the order the binary search relies on, but shifts later
    // entries, so positions noted elsewhere need the new version below.
    m_CharacterLookup.insert(it, info);
    LookupChanged();
}

void FontImpl::BuildCharacterLookup()
{
    m_CharacterLookup.clear();
    // An empty table inserts nothing, so without this call the cleared lookup would keep its old
    // version.
    LookupChanged();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == ~0u)
            info.index = static_cast<uint32_t>(i);
        if (info.size == 0)
            info.size = m_Owner.m_FontSize;
        InsertIntoLookup(info);
    }
}

void FontImpl::ResizeCharacterRects(size_t count)
{
    m_CharacterRects.resize(count, CharacterInfo());
}

void FontImpl::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_PixelScale < 0.0f)
    {
        const Texture* texture = DynamicObjectCast<Texture>(InstanceIDToObject(m_Owner.GetTexture()));
        // A grid of 16 columns on a texture 256 pixels wide gives 16 / 256 = 0.0625, so quads
        // become 16 wide and an advance of 0.5 becomes 8. The scale is then positive, so a later
        // awake does not scale again.
        m_PixelScale = texture != nullptr && texture->GetDataWidth() != 0
                           ? -m_PixelScale / static_cast<float>(texture->GetDataWidth())
                           : 1.0f;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / m_PixelScale, -1.0f / m_PixelScale);
            info.advance /= m_PixelScale;
        }
        m_Owner.m_LineSpacing /= m_PixelScale;
    }
    // Must follow the scaling above, as the lookup holds copies of the entries.
    BuildCharacterLookup();
    const int32_t bits = static_cast<int32_t>(mode);
    if (m_Owner.IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", m_Owner.GetInstanceID());
            m_FontNames.push_back(core::string("Arial", m_Label));
        }
        SetupDynamicFont();
        ResetCachedTexture();
        // For a dynamic font, mode 0 reaches both the script callback and the notification, a mode
        // with bit 0 set only the callback, and any other mode only the notification.
        if (bits != 0 && (bits & 1) == 0)
        {
            NotifyFontTextureRebuilt();
            return;
        }
        m_Owner.InvokeTextureRebuilt();
    }
    if ((bits & 1) == 0)
        NotifyFontTextureRebuilt();
}
} // namespace TextRendering
