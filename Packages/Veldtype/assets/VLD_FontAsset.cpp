/*
 * Turns a font asset's glyph list and kerning table into the maps that text layout reads, and
 * fills in blank characters and face values the asset lacks. BuildLookupTables does the work,
 * started on demand by characterLookup; FindCharacter and the searching HasCharacter go through
 * that, while the other character tests and SearchKerningPair read just what is already built.
 * List and map share their glyph objects, so a build also changes the listed glyphs. After
 * SetGlyphs, maps built earlier keep the old glyphs until BuildLookupTables runs again.
 */
#include "Packages/Veldtype/assets/VLD_FontAsset.h"

#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_CharacterCodes.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Veldtype
{
namespace VLD_FontAssetDetail
{
using ScriptRuntime::Ref;
using namespace VLD_CharacterCodes;

constexpr int32_t kCapitalH = 72;

Ref<VLD_Glyph> MakeGlyph(int32_t code, float width, float height, float yOffset, float xAdvance)
{
    Ref<VLD_Glyph> glyph = ScriptRuntime::New<VLD_Glyph>();
    glyph->m_id = code;
    glyph->m_width = width;
    glyph->m_height = height;
    glyph->m_yOffset = yOffset;
    glyph->m_xAdvance = xAdvance;
    glyph->m_scale = 1.0f;
    return glyph;
}

bool IsAlive(const Ref<VLD_FontAsset>& asset)
{
    return static_cast<bool>(asset);
}

// The character test below an asset of the search: its own table, then its fallbacks depth first. An
// asset already on the path (a fallback chain leading back) does not have the character.
bool InnerHasCharacter(const Ref<VLD_FontAsset>& asset, int32_t code, std::vector<const VLD_FontAsset*>& path)
{
    // Stops loops: with A falling back to B and B to A, the second visit to A ends here. The path
    // holds the current chain and not all visited assets, so an asset reached by two branches is
    // searched twice.
    if (std::find(path.begin(), path.end(), asset.Get()) != path.end())
        return false;
    const VLD_FontAsset::GlyphLookup* lookup = asset->characterLookup();
    if (lookup == nullptr)
        return false;
    if (lookup->count(code) != 0)
        return true;
    if (asset->m_fallbackFontAssets.IsNull())
        return false;
    path.push_back(asset.Get());
    bool found = false;
    for (int32_t i = 0; i < asset->m_fallbackFontAssets->Count() && !found; ++i)
    {
        Ref<VLD_FontAsset> fallback = (*asset->m_fallbackFontAssets)[i];
        // A null entry ends the list; fallbacks after it are not tried.
        if (fallback.IsNull())
            break;
        found = InnerHasCharacter(fallback, code, path);
    }
    path.pop_back();
    return found;
}
} // namespace VLD_FontAssetDetail

using namespace VLD_FontAssetDetail;

void VLD_FontAsset::Ctor()
{
    VLD_Asset::Ctor();
    // BuildLookupTables reads the kerning table without a null check, so it has to exist from
    // construction on.
    m_kerningTable = ScriptRuntime::New<VLD_KerningTable>();
    m_fontWeightTable = System::Array<VLD_FontWeights>::New(kWeightClasses);
}

Ref<VLD_FontAsset> VLD_FontAsset::get_defaultFontAsset()
{
    // Loaded on first use and kept in the static. A reference that no longer tests as alive is
    // loaded again, and so is one whose load gave nothing.
    if (!IsAlive(s_defaultFontAsset))
        s_defaultFontAsset = QuarnEngine::Resources::Load<VLD_FontAsset>(
            System::String::FromUtf8(VLD_ResourcePaths::kDefaultFontAsset));
    return s_defaultFontAsset;
}

// Null when there is no face info to build from. The pointer leads into the member map, so a later
// BuildLookupTables makes it stale.
const VLD_FontAsset::GlyphLookup* VLD_FontAsset::characterLookup()
{
    if (!m_characterLookup)
        BuildLookupTables();
    return m_characterLookup ? &*m_characterLookup : nullptr;
}

Ref<VLD_Glyph> VLD_FontAsset::FindCharacter(int32_t code)
{
    const GlyphLookup* lookup = characterLookup();
    if (lookup == nullptr)
        return nullptr;
    const auto found = lookup->find(code);
    return found != lookup->end() ? found->second : nullptr;
}

// Doesn't build the tables, so null means either no such pair or no build yet. The result points
// into the map and must not be kept across a rebuild.
const Ref<VLD_KerningPair>* VLD_FontAsset::SearchKerningPair(uint32_t left, uint32_t right) const
{
    if (!m_kerningLookup)
        return nullptr;
    const auto found = m_kerningLookup->find(static_cast<int32_t>(VLD_KerningPairKey::KeyOf(left, right)));
    return found != m_kerningLookup->end() ? &found->second : nullptr;
}

// Clones each glyph, so setting the scale leaves the caller's objects alone. The character set
// keeps the caller's order while the glyph list ends up sorted by code. Face info must already be
// set.
void VLD_FontAsset::SetGlyphs(Ref<System::Array<VLD_Glyph>> glyphs)
{
    const int32_t count = glyphs->Length();
    m_glyphList = ScriptRuntime::New<System::Collections::Generic::List<VLD_Glyph>>();
    m_faceInfo->m_characterCount = count;
    m_characterSet = System::Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<VLD_Glyph>& source = (*glyphs)[i];
        Ref<VLD_Glyph> copy = source->Clone();
        copy->m_scale = 1.0f;
        m_glyphList->Add(copy);
        (*m_characterSet)[i] = source->m_id;
    }
    SortGlyphs();
}

void VLD_FontAsset::SortGlyphs()
{
    if (m_glyphList.IsNull() || m_glyphList->Count() == 0)
        return;
    std::vector<Ref<VLD_Glyph>> glyphs;
    for (int32_t i = 0; i < m_glyphList->Count(); ++i)
        glyphs.push_back((*m_glyphList)[i]);
    // Stable, because of duplicate codes: BuildLookupTables keeps the first glyph of a code, and
    // that has to remain the one that came first in the list.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a->m_id < b->m_id; });
    for (int32_t i = 0; i < m_glyphList->Count(); ++i)
        m_glyphList->Set(i, glyphs[static_cast<size_t>(i)]);
}

void VLD_FontAsset::BuildLookupTables()
{
    // Without face info the maps stay as they were; on a new asset that means unset, which
    // characterLookup reports as null.
    if (m_faceInfo.IsNull())
        return;
    VLD_FaceInfo& face = *m_faceInfo;
    GlyphLookup& lookup = m_characterLookup.emplace();
    if (!m_glyphList.IsNull())
    {
        for (int32_t i = 0; i < m_glyphList->Count(); ++i)
        {
            const Ref<VLD_Glyph>& glyph = (*m_glyphList)[i];
            // emplace ignores a code already present, so the first of two glyphs with the same
            // code wins. A scale of 0 counts as unset and becomes 1.
            lookup.emplace(glyph->m_id, glyph);
            if (glyph->m_scale == 0.0f)
                glyph->m_scale = 1.0f;
        }
    }

    // The space comes first because the other blanks and the tab are derived from it. A space from
    // the list is adjusted in place: its width becomes its advance, and its height spans the line,
    // for example 30 - (-10) = 40.
    Ref<VLD_Glyph> space;
    if (const auto found = lookup.find(kSpace); found != lookup.end())
    {
        space = found->second;
        space->m_width = space->m_xAdvance;
        space->m_height = face.m_ascender - face.m_descender;
        space->m_yOffset = face.m_ascender;
        space->m_scale = 1.0f;
    }
    else
    {
        // With ascender 30 and point size 40, the made space is 30 / 5 = 6 wide and advances 40 x
        // 0.25 = 10.
        space = MakeGlyph(kSpace, face.m_ascender / 5.0f, face.m_ascender - face.m_descender, face.m_ascender,
                          face.m_pointSize * 0.25f);
        lookup.emplace(kSpace, space);
    }
    if (lookup.count(kNoBreakSpace) == 0)
        lookup.emplace(kNoBreakSpace, space->Clone());
    for (int32_t zeroWidth : {kZeroWidthSpace, kWordJoiner})
    {
        if (lookup.count(zeroWidth) != 0)
            continue;
        // A clone, because clearing width and advance on the space itself would collapse it too.
        Ref<VLD_Glyph> clone = space->Clone();
        clone->m_width = 0.0f;
        clone->m_xAdvance = 0.0f;
        lookup.emplace(zeroWidth, clone);
    }
    if (lookup.count(kLineFeed) == 0)
    {
        // Advance 0, so the line feed doesn't move the pen. A carriage return glyph of the asset's
        // own stays, since emplace won't replace it.
        Ref<VLD_Glyph> lineFeed = MakeGlyph(kLineFeed, 10.0f, space->m_height, space->m_yOffset, 0.0f);
        lookup.emplace(kLineFeed, lineFeed);
        // One object under both codes.
        lookup.emplace(kCarriageReturn, lineFeed);
    }
    if (lookup.count(kTab) == 0)
    {
        const float tabSize = static_cast<float>(m_tabSize);
        const float spacesAfterFirst = static_cast<float>(static_cast<int32_t>(m_tabSize) - 1);
        // The width of m_tabSize spaces set side by side, without the gap after the last. With
        // width 6, advance 10 and tab size 10 that is 6 x 10 + (10 - 6) x 9 = 96, while the
        // advance is 100.
        Ref<VLD_Glyph> tab = MakeGlyph(kTab, space->m_width * tabSize + (space->m_xAdvance - space->m_width) * spacesAfterFirst,
                                       space->m_height, space->m_yOffset, space->m_xAdvance * tabSize);
        tab->m_x = space->m_x;
        tab->m_y = space->m_y;
        tab->m_xOffset = space->m_xOffset;
        lookup.emplace(kTab, tab);
    }
    face.m_tabWidth = lookup.at(kTab)->m_xAdvance;
    // From here on 0 means unset, and values already there are kept, so a rebuild doesn't derive
    // them anew. The cap height comes from the top of the letter H, and stays 0 without one.
    if (face.m_capHeight == 0.0f)
        if (const auto h = lookup.find(kCapitalH); h != lookup.end())
            face.m_capHeight = h->second->m_yOffset;
    if (face.m_scale == 0.0f)
        face.m_scale = 1.0f;
    // Must follow the cap height it divides: 25 gives 10.
    if (face.m_strikethroughOffset == 0.0f)
        face.m_strikethroughOffset = face.m_capHeight / 2.5f;
    if (face.m_padding == 0.0f && !m_material.IsNull())
    {
        // The ids have to be looked up before s_propertyIds is read. A gradient scale of 6 then
        // gives a padding of 5.
        VLD_ShaderUtilities::GetShaderPropertyIDs();
        const int32_t gradientScale = VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kGradientScale];
        if (VLD_ShaderUtilities::HasProperty(m_material, VLD_ShaderUtilities::kGradientScale))
            face.m_padding = m_material->GetFloat(gradientScale) - 1.0f;
    }

    KerningLookup& kerning = m_kerningLookup.emplace();
    // One bit for each ordered pair of codes below kKernedCodes, as a quick test for pairs. If
    // that limit were 128, left 65 and right 86 would be bit 65 x 128 + 86 = 8406, which is bit 22
    // of word 131.
    m_kernedPairs.assign(kKernedCodes * kKernedCodes / 64, 0);
    const Ref<System::Collections::Generic::List<VLD_KerningPair>>& pairs = m_kerningTable->m_kerningPairs;
    for (int32_t i = 0; !pairs.IsNull() && i < pairs->Count(); ++i)
    {
        const Ref<VLD_KerningPair>& pair = (*pairs)[i];
        // Converted in place before the pair is entered, so the map holds the pair in its new
        // form.
        if (pair->m_xOffset != 0.0f)
            pair->ConvertLegacyKerningData();
        const uint32_t key = VLD_KerningPairKey::KeyOf(pair->m_firstGlyph, pair->m_secondGlyph);
        // Marked by the key's own halves: a pair of larger codes may share the key of small ones.
        if (const uint32_t left = key & 0xFFFFu, right = key >> 16; left < kKernedCodes && right < kKernedCodes)
            m_kernedPairs[(left * kKernedCodes + right) / 64] |= uint64_t{1} << ((left * kKernedCodes + right) % 64);
        // A failed insert means the key is taken; the earlier pair stays and the later one is
        // reported. Missing settings don't silence the warning.
        if (kerning.emplace(static_cast<int32_t>(key), pair).second)
            continue;
        ScriptRuntime::Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
        if (settings.IsNull() || !settings->m_suppressWarnings)
        {
            char message[160];
            std::snprintf(message, sizeof(message),
                          "Font asset \"%s\" holds the kerning pair %u, %u more than once; the first one is kept.",
                          get_name()->ToUtf8().c_str(), pair->m_firstGlyph, pair->m_secondGlyph);
            QuarnEngine::Debug::LogWarning(System::String::FromUtf8(message), this);
        }
    }

    m_hashCode = VLD_TextUtilities::GetSimpleHash(get_name()->View());
    // A font asset without material still has its tables; its material hash stays 0.
    m_materialHashCode = m_material.IsNull() ? 0 : VLD_TextUtilities::GetSimpleHash(m_material->get_name()->View());
}

// Looks in this asset's own table and doesn't build it, so the answer is false until something
// else has.
bool VLD_FontAsset::HasCharacter(int32_t code)
{
    return m_characterLookup && m_characterLookup->count(code) != 0;
}

// Tests one UTF-16 unit, so half of a surrogate pair is looked up as a code of its own. The search
// order is own table, own fallbacks, global fallbacks, default font asset.
bool VLD_FontAsset::HasCharacter(char16_t unit, bool searchFallbacks)
{
    const int32_t code = unit;
    const GlyphLookup* own = characterLookup();
    if (own == nullptr)
        return false;
    if (own->count(code) != 0)
        return true;
    if (!searchFallbacks)
        return false;
    // Starts with this asset, whose table has just been tested, so a fallback leading back here
    // ends at once. That also covers this asset being the default one.
    std::vector<const VLD_FontAsset*> path{this};
    for (int32_t i = 0; !m_fallbackFontAssets.IsNull() && i < m_fallbackFontAssets->Count(); ++i)
    {
        Ref<VLD_FontAsset> fallback = (*m_fallbackFontAssets)[i];
        if (fallback.IsNull())
            break;
        if (InnerHasCharacter(fallback, code, path))
            return true;
    }
    ScriptRuntime::Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
    if (settings.IsNull())
        return false;
    const Ref<System::Collections::Generic::List<VLD_FontAsset>>& global = settings->m_globalFallbackFontAssets;
    for (int32_t i = 0; !global.IsNull() && i < global->Count(); ++i)
    {
        Ref<VLD_FontAsset> fallback = (*global)[i];
        if (fallback.IsNull())
            break;
        if (fallback->characterLookup() != nullptr && InnerHasCharacter(fallback, code, path))
            return true;
    }
    if (!settings->m_defaultFontAsset.IsNull())
        return InnerHasCharacter(settings->m_defaultFontAsset, code, path);
    return false;
}

// The list is null when no table is built and empty when nothing is missing. A missing character
// is listed once for each time it occurs: "xAx" without x gives two entries.
bool VLD_FontAsset::HasCharacters(Ref<System::String> text,
                                  ScriptRuntime::Out<Ref<System::Collections::Generic::List<char16_t>>> missing)
{
    const std::u16string_view units = text->View();
    if (!m_characterLookup)
    {
        missing = nullptr;
        return false;
    }
    missing = ScriptRuntime::New<System::Collections::Generic::List<char16_t>>();
    for (char16_t unit : units)
        if (m_characterLookup->count(unit) == 0)
            (*missing)->Add(unit);
    return (*missing)->Count() == 0;
}

// Stops at the first missing unit. An empty text passes, but only once the tables are built.
bool VLD_FontAsset::HasCharacters(Ref<System::String> text)
{
    const std::u16string_view units = text->View();
    if (!m_characterLookup)
        return false;
    for (char16_t unit : units)
        if (m_characterLookup->count(unit) == 0)
            return false;
    return true;
}

// Reads the glyph list and not the map, so blanks the build made up, such as the tab, don't
// appear.
Ref<System::String> VLD_FontAsset::GetCharacters(Ref<VLD_FontAsset> fontAsset)
{
    std::u16string units;
    for (int32_t i = 0; i < fontAsset->m_glyphList->Count(); ++i)
        units.push_back(static_cast<char16_t>((*fontAsset->m_glyphList)[i]->m_id));
    return System::String::New(units);
}

// Keeps the full 32-bit codes, where GetCharacters narrows each to one UTF-16 unit.
Ref<System::Array<int32_t>> VLD_FontAsset::GetCharacterCodes(Ref<VLD_FontAsset> fontAsset)
{
    const int32_t count = fontAsset->m_glyphList->Count();
    Ref<System::Array<int32_t>> codes = System::Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*codes)[i] = (*fontAsset->m_glyphList)[i]->m_id;
    return codes;
}

// Copies field by field: a new glyph field has to be added here, or SetGlyphs and the cloned
// blanks lose it.
Ref<VLD_Glyph> VLD_Glyph::Clone()
{
    Ref<VLD_Glyph> copy = ScriptRuntime::New<VLD_Glyph>();
    copy->m_id = m_id;
    copy->m_x = m_x;
    copy->m_y = m_y;
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_xOffset = m_xOffset;
    copy->m_yOffset = m_yOffset;
    copy->m_xAdvance = m_xAdvance;
    copy->m_scale = m_scale;
    return copy;
}
} // namespace Veldtype
