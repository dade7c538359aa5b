// Character and material set-up: the pass between the code-point buffer and the layout. Each character
// gets its glyph and material; fallback fonts draw with their own material and undo the switch after
// the character; a material past its quad limit hands the rest to a copy.
#include "Packages/Veldtype/assets/VLD_GlyphSearch.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/core/VLD_LayoutRules.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CharacterCodes.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace Veldtype
{
using ScriptRuntime::Ref;

namespace VLD_CharacterSetupDetail
{
constexpr VLD_FontWeight kBoldWeight = VLD_FontWeight::Bold;
constexpr int32_t kSetupZeroWidthSpace = 8203;
constexpr int32_t kSetupSpace = 32;
// Spare records tolerated before the array is cut, and the least size it is cut to. With 700
// characters in 1000 records the spare 300 passes 256, so the array is cut to 701; with 100
// characters it is cut to 256.
constexpr int32_t kRecordSlack = 256;
// Used in two units at the end of the set-up: as the spare vertices a mesh may keep, and as the
// quad count up to which sizes are rounded to powers of two.
constexpr int32_t kVertexSlack = 1024;
using VLD_CharacterCodes::kSpriteCodeBase;
// Codes below this one keep the glyph their font holds itself, found once a set-up.
constexpr int32_t kKnownGlyphCodes = 128;

// A code's glyph as the font it was searched in holds it (the entry of that font's lookup, which no
// set-up changes): the same code in the same font then asks no table again.
struct KnownGlyph
{
    // Null until the entry is filled. The table is consulted only for a non-null font, so a blank
    // entry cannot match.
    const VLD_FontAsset* font = nullptr;
    const Ref<VLD_Glyph>* glyph = nullptr;
};

// The smallest power of two not below n: 5 gives 8, 8 gives 8, and zero gives 1. The callers pass
// at most kVertexSlack, so the doubling stays far from overflow.
int32_t NextPowerOfTwo(int32_t n)
{
    int32_t length = 1;
    while (length < n)
        length *= 2;
    return length;
}

// Null counts as 0, so two references can be compared without testing either for null first.
int32_t IdOf(const Ref<VLD_FontAsset>& asset)
{
    return asset.IsNull() ? 0 : asset->GetInstanceID();
}

// The warning for a code neither the font nor its fallbacks have, unless the settings suppress it.
void WarnOfMissingCharacter(const Ref<VLD_Settings>& settings, int32_t code, QuarnEngine::Object* text)
{
    if (settings.IsNull() || !settings->m_suppressWarnings)
        QuarnEngine::Debug::LogWarning(
            System::String::FromUtf8("The character with code " + std::to_string(code) +
                                     " was not found in the font asset or its fallbacks; it is drawn as a space."),
            Ref<QuarnEngine::Object>(text));
}
// A sprite drawn in a character's place, and the material reference it is drawn with.
struct SpriteInPlace
{
    int32_t code;
    int32_t spriteIndex;
    // References, not copies: the struct is built in the call that uses it and must not be kept
    // longer.
    const Ref<VLD_FontAsset>& font;
    const Ref<VLD_SpriteAsset>& sprites;
    int32_t materialIndex;
};

// The sprite's record; its material reference counts one more use.
void FillSpriteRecord(VLD_CharacterInfo& record, const SpriteInPlace& sprite, std::vector<MaterialReference>& references)
{
    // The index must already be in the list. This count later sizes the material's mesh, so a
    // sprite that skipped it would have no room for its quad.
    ++references[static_cast<size_t>(sprite.materialIndex)].referenceCount;
    record.elementType = VLD_TextElementType::Sprite;
    // Only the low 16 bits fit: 0x1F600 is stored as 0xF600. The sprite is identified by
    // spriteIndex, not by this value.
    record.character = static_cast<char16_t>(sprite.code);
    record.spriteIndex = sprite.spriteIndex;
    record.fontAsset = sprite.font;
    record.spriteAsset = sprite.sprites;
    // Records are reused between set-ups, so a glyph left by an earlier text has to go.
    record.textElement = nullptr;
    record.materialReferenceIndex = sprite.materialIndex;
}
} // namespace VLD_CharacterSetupDetail

using namespace VLD_CharacterSetupDetail;
using VLD_LayoutRules::SetIfOther;

// Walks the buffer up to its first zero or its end, fills one record for each character or sprite
// and returns their count. The buffer is also an output: a code without a glyph is overwritten
// with the one drawn in its place. A tag takes no record unless it places a sprite.
int32_t VLD_Text::PrepareCharacters(std::vector<int32_t>& codePoints)
{
    m_totalCharacterCount = 0;
    m_isUsingBold = false;
    m_tagNoParsing = false;
    m_isParsingText = false;
    // Without a font there is nothing to bind; the layout reports it.
    if (m_fontAsset.IsNull())
        return 0;

    // Tags work on the internal copies, so each set-up starts again from the component's own
    // style, weight, font and material. The bold style outranks the weight field.
    m_fontStyleInternal = m_fontStyle;
    m_fontWeightInternal = HasStyle(m_fontStyleInternal, VLD_FontStyles::Bold) ? kBoldWeight : m_fontWeight;
    m_fontWeightStack.SetDefault(m_fontWeightInternal);
    m_currentFontAsset = m_fontAsset;
    m_currentMaterial = m_sharedMaterial;
    m_currentMaterialIndex = 0;
    m_materialReferenceStack.SetDefault(
        MaterialReference(0, m_currentFontAsset, nullptr, m_currentMaterial, m_padding));
    // The lookup's size is taken as the material count at the end, so entries of an earlier set-up
    // must not remain. The base material goes in first, to match the current index of 0 set above.
    m_materialReferenceLookup.clear();
    MaterialReference::AddMaterialReference(m_currentMaterial, m_currentFontAsset, m_materialReferences,
                                            m_materialReferenceLookup);
    if (m_textInfo == nullptr)
        m_textInfo = std::make_shared<VLD_TextInfo>();
    m_textElementType = VLD_TextElementType::Character;
    if (!m_linkedTextComponent.IsNull())
    {
        m_linkedTextComponent->set_text(System::String::Empty());
        m_linkedTextComponent->ForceMeshUpdate();
    }
    int32_t spriteCount = 0;

    // The settings may be absent. Each value read from them then becomes null or false, and the
    // search skips that stage.
    Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
    Ref<System::Collections::Generic::List<VLD_FontAsset>> globalFallbacks =
        settings.IsNull() ? nullptr : settings->m_globalFallbackFontAssets;
    Ref<VLD_FontAsset> defaultFont = settings.IsNull() ? nullptr : settings->m_defaultFontAsset;
    Ref<VLD_SpriteAsset> defaultSprites = settings.IsNull() ? nullptr : settings->m_defaultSpriteAsset;
    const bool derive = !settings.IsNull() && settings->m_deriveFallbackMaterials;

    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    // Local to this call, because its entries point into the fonts' own tables and must not
    // outlive the set-up.
    std::array<KnownGlyph, kKnownGlyphCodes> known{};
    for (size_t i = 0; i < codePoints.size() && codePoints[i] != 0; ++i)
    {
        // Both the sprite and the character paths write the record at the current count, so it has
        // to exist before either runs.
        if (static_cast<int32_t>(records.size()) <= m_totalCharacterCount)
            VLD_TextInfo::Resize(records, m_totalCharacterCount + 1, true);
        if (m_isRichText && codePoints[i] == u'<')
        {
            const int32_t materialBeforeTag = m_currentMaterialIndex;
            int32_t end = 0;
            // When the parser refuses the text, control falls through and the '<' is drawn as an
            // ordinary character.
            if (ParseTag(codePoints, static_cast<int32_t>(i) + 1, end))
            {
                // The loop's own increment then moves to the unit after the tag's end.
                i = static_cast<size_t>(end);
                if (HasStyle(m_fontStyleInternal, VLD_FontStyles::Bold))
                    m_isUsingBold = true;
                if (m_textElementType == VLD_TextElementType::Sprite)
                {
                    FillSpriteRecord(records[static_cast<size_t>(m_totalCharacterCount)],
                                     {kSpriteCodeBase + m_spriteIndex, m_spriteIndex, m_currentFontAsset,
                                      m_currentSpriteAsset, m_currentMaterialIndex},
                                     m_materialReferences);
                    // The element type is tested after each parsed tag. Left at Sprite, the next
                    // tag, whatever it was, would add this sprite again.
                    m_textElementType = VLD_TextElementType::Character;
                    // The sprite's material applies to its own record only; the text after it
                    // continues with the material from before the tag.
                    m_currentMaterialIndex = materialBeforeTag;
                    ++spriteCount;
                    ++m_totalCharacterCount;
                }
                continue;
            }
        }
        // Taken only when this character switches font (a copy moves two counted references).
        Ref<VLD_FontAsset> savedFont;
        Ref<QuarnEngine::Material> savedMaterial;
        const int32_t savedMaterialIndex = m_currentMaterialIndex;

        // The case change comes before the glyph search, so a small-capitals 'a' looks up 'A'. The
        // buffer keeps the original code.
        int32_t c = VLD_LayoutRules::WithCase(codePoints[i], m_fontStyleInternal, m_fontStyle);
        bool fontChanged = false;
        bool weightVariant = false;
        if (Ref<VLD_FontAsset> weighted = GetFontAssetForWeight(static_cast<int32_t>(m_fontWeightInternal));
            !weighted.IsNull())
        {
            // The weight's own font replaces the current one for this character only; savedFont
            // holds what to put back.
            savedFont = std::exchange(m_currentFontAsset, weighted);
            fontChanged = weightVariant = true;
        }

        Ref<VLD_Glyph> glyph;
        Ref<VLD_SpriteAsset> spriteHolder;
        int32_t spriteIndex = -1;
        // Sprites stand in for a code only on the first search, not for the replacement or the space.
        const auto search = [&](int32_t code, bool sprites) {
            // The search order is the current font, the text's sprites, the global fallbacks, the
            // default font, then the default sprites. The first hit wins.
            Ref<VLD_FontAsset> found = VLD_GlyphSearch::FindGlyph(m_currentFontAsset, code, ScriptRuntime::Out(glyph));
            if (found.IsNull() && sprites && !m_spriteAsset.IsNull())
                spriteHolder = VLD_SpriteAsset::SearchSpriteByCode(m_spriteAsset, code, true, ScriptRuntime::Out(spriteIndex));
            // A sprite hit returns a null font, so the caller must look at spriteHolder before it
            // treats null as missing.
            if (!spriteHolder.IsNull())
                return found;
            if (found.IsNull() && !globalFallbacks.IsNull() && globalFallbacks->Count() > 0)
                found = VLD_GlyphSearch::FindGlyph(globalFallbacks, code, ScriptRuntime::Out(glyph));
            if (found.IsNull() && !defaultFont.IsNull())
                found = VLD_GlyphSearch::FindGlyph(defaultFont, code, ScriptRuntime::Out(glyph));
            if (found.IsNull() && sprites && !defaultSprites.IsNull())
                spriteHolder = VLD_SpriteAsset::SearchSpriteByCode(defaultSprites, code, true, ScriptRuntime::Out(spriteIndex));
            return found;
        };
        // Kept for the warning, since c may be replaced twice before it is given.
        const int32_t mapped = c;
        const VLD_FontAsset* searched = m_currentFontAsset.Get();
        KnownGlyph* memo = searched != nullptr && c >= 0 && c < kKnownGlyphCodes ? &known[static_cast<size_t>(c)] : nullptr;
        // An entry counts only for the font it was found in. After a font or weight change the
        // same code is searched again and the entry is overwritten if that font holds it.
        const Ref<VLD_Glyph>* glyphEntry = memo != nullptr && memo->font == searched ? memo->glyph : nullptr;
        if (glyphEntry == nullptr)
        {
            Ref<VLD_FontAsset> found = search(c, true);
            // Only a glyph held by the searched font itself is remembered; one from a fallback
            // also needs the font switch below, which a remembered glyph skips. The pointer goes
            // to the table's entry, because the local glyph ends with this iteration.
            if (memo != nullptr && found.Get() == searched && !glyph.IsNull())
                *memo = KnownGlyph{searched, &m_currentFontAsset->characterLookup()->find(c)->second};
            if (!spriteHolder.IsNull())
            {
                m_currentMaterialIndex = MaterialReference::AddMaterialReference(spriteHolder->get_material(), spriteHolder,
                                                                                 m_materialReferences, m_materialReferenceLookup);
                FillSpriteRecord(records[static_cast<size_t>(m_totalCharacterCount)],
                                 {c, spriteIndex, m_currentFontAsset, spriteHolder, m_currentMaterialIndex},
                                 m_materialReferences);
                m_textElementType = VLD_TextElementType::Character;
                // This path leaves the iteration early, so it undoes the weight font and the
                // material index itself.
                if (fontChanged)
                    m_currentFontAsset = savedFont;
                m_currentMaterialIndex = savedMaterialIndex;
                ++spriteCount;
                ++m_totalCharacterCount;
                continue;
            }
            if (found.IsNull())
            {
                c = settings.IsNull() ? VLD_Settings::kDefaultMissingGlyph : VLD_Settings::MissingGlyphCode();
                // Written back so that whoever reads the buffer after the set-up sees the code
                // that was drawn.
                codePoints[i] = c;
                found = search(c, false);
            }
            if (found.IsNull())
            {
                WarnOfMissingCharacter(settings, mapped, this);
                c = kSetupSpace;
                codePoints[i] = c;
                // The last resort asks the current font's search alone. If that finds no space
                // either, found stays null and the font is not switched.
                found = VLD_GlyphSearch::FindGlyph(m_currentFontAsset, c, ScriptRuntime::Out(glyph));
            }

            if (!found.IsNull() && IdOf(found) != IdOf(m_currentFontAsset))
            {
                // After a weight switch savedFont already holds the original font; saving again
                // would restore the weight's font instead.
                if (!fontChanged)
                    savedFont = m_currentFontAsset;
                m_currentFontAsset = found;
                fontChanged = true;
                weightVariant = false;
            }
            glyphEntry = &glyph;
        }
        VLD_CharacterInfo& record = records[static_cast<size_t>(m_totalCharacterCount)];
        record.elementType = VLD_TextElementType::Character;
        SetIfOther(record.textElement, *glyphEntry);
        record.usesAlternateTypeface = weightVariant;
        record.character = static_cast<char16_t>(c);
        SetIfOther(record.fontAsset, m_currentFontAsset);

        if (fontChanged)
        {
            savedMaterial = m_currentMaterial;
            // The fallback font needs a material that matches its own atlas: one made from the
            // current material and the font's own, or simply the font's own.
            m_currentMaterial = derive ? VLD_MaterialManager::AcquireFallbackMaterial(m_currentMaterial,
                                                                                   m_currentFontAsset->get_material())
                                       : m_currentFontAsset->get_material();
            m_currentMaterialIndex = MaterialReference::AddMaterialReference(
                m_currentMaterial, m_currentFontAsset, m_materialReferences, m_materialReferenceLookup);
        }
        // White space and the zero-width space draw no quad, so they do not count towards the
        // material's limit or its mesh size.
        if (!System::Char::IsWhiteSpace(static_cast<char16_t>(c)) && c != kSetupZeroWidthSpace)
        {
            // Past the limit a copy of the material takes over under an index of its own. Without
            // a font switch that index is not restored below, so the following characters go to
            // the copy as well.
            if (m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)].referenceCount > kMaxQuadsPerMaterial)
                m_currentMaterialIndex = MaterialReference::AddMaterialReference(
                    ScriptRuntime::New<QuarnEngine::Material>(m_currentMaterial), m_currentFontAsset,
                    m_materialReferences, m_materialReferenceLookup);
            ++m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)].referenceCount;
        }
        SetIfOther(record.material, m_currentMaterial);
        record.materialReferenceIndex = m_currentMaterialIndex;
        MaterialReference& reference = m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)];
        reference.isFallbackMaterial = fontChanged;
        // The record and the reference have taken what they need, so the font, material and index
        // go back for the next character.
        if (fontChanged)
        {
            reference.fallbackMaterial = savedMaterial;
            m_currentFontAsset = savedFont;
            m_currentMaterial = savedMaterial;
            m_currentMaterialIndex = savedMaterialIndex;
        }
        ++m_totalCharacterCount;
    }

    // A measuring pass needs only the records. It leaves before the meshes are touched and asks
    // for the text to be parsed again, so that a later pass does the full set-up.
    if (m_isCalculatingPreferredValues)
    {
        m_isCalculatingPreferredValues = false;
        m_inputParsingRequired = true;
        return m_totalCharacterCount;
    }

    m_textInfo->spriteCount = spriteCount;
    const int32_t materialCount = static_cast<int32_t>(m_materialReferenceLookup.size());
    m_textInfo->materialCount = materialCount;
    // This only grows the list. Entries past materialCount may remain from earlier set-ups, so
    // readers must go by the count.
    if (static_cast<int32_t>(m_textInfo->meshInfo.size()) < materialCount)
        VLD_TextInfo::Resize(m_textInfo->meshInfo, materialCount, false);
    if (static_cast<int32_t>(records.size()) - m_totalCharacterCount > kRecordSlack)
        VLD_TextInfo::Resize(records, std::max(m_totalCharacterCount + 1, kRecordSlack), true);

    const int32_t v = VerticesPerCharacter();
    const bool volumetric = v > 4;
    for (int32_t j = 0; j < materialCount; ++j)
    {
        const int32_t n = m_materialReferences[static_cast<size_t>(j)].referenceCount;
        VLD_MeshInfo& mesh = m_textInfo->meshInfo[static_cast<size_t>(j)];
        // The first material draws into the component's own mesh, each further one into a
        // sub-mesh.
        Ref<QuarnEngine::Mesh> target = m_mesh;
        if (j > 0)
        {
            bool created = false;
            target = PrepareSubMesh(j, m_materialReferences[static_cast<size_t>(j)], created);
            // The arrays belong to the former target; dropping the positions makes the test below
            // build the entry anew for the new mesh.
            if (created)
                mesh.positions = nullptr;
        }
        if (mesh.positions.IsNull())
        {
            // One quad more than needed, so a material with no visible characters still gets
            // arrays.
            mesh = VLD_MeshInfo(target, n + 1, volumetric);
            continue;
        }
        // The length is in vertices and n in quads, hence the factor v. With v = 4 and n = 100 the
        // need is 400: a length of 256 grows to 128 quads, while a length of 2000 leaves 1600
        // spare and shrinks to 256 quads. For n = 1500 the new size is 1756.
        const int32_t length = mesh.positions->Length();
        if (length < v * n)
            mesh.Resize(n <= kVertexSlack ? NextPowerOfTwo(n) : n + 256, volumetric);
        else if (length - v * n > kVertexSlack)
            mesh.Resize(n <= kVertexSlack ? std::max(NextPowerOfTwo(n), 256) : n + 256, volumetric);
    }
    // Comes after the loop, once each material in use has its sub-mesh.
    ReleaseUnusedSubMeshes(materialCount);
    return m_totalCharacterCount;
}
} // namespace Veldtype
