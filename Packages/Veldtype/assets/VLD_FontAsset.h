#pragma once
// VLD_FontAsset: a distance-field font: the face's metrics, the glyph records of its atlas, its kerning
// pairs, its fallbacks and the assets standing for its weights. The lookup tables a layout reads for
// every character (code to glyph, pair key to kerning pair) are never stored: the first ask builds them,
// adding the space, no-break and zero-width spaces, word joiner, line feed, carriage return and tab a
// generated atlas may lack, and settling the face record's unset values. The game's font table names
// these assets. Main thread.
#include "Packages/Veldtype/assets/VLD_Asset.h"
#include "Packages/Veldtype/assets/VLD_FontRecords.h"
#include "Packages/Veldtype/assets/VLD_KerningTable.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Veldtype
{
class VLD_FontAsset;

// The assets that draw one weight class, upright and italic; either may be empty.
struct SCRIPT_ATTR(Serializable) VLD_FontWeights
{
    SCRIPT_STRUCT(VLD_FontWeights)
    ScriptRuntime::Ref<VLD_FontAsset> regularTypeface;
    ScriptRuntime::Ref<VLD_FontAsset> italicTypeface;
};

// How the builder made the atlas; kept with the asset for rebuilding it, never read at run time.
class SCRIPT_ATTR(Serializable) VLD_FontAssetCreationSettings final : public System::Object
{
    SCRIPT_CLASS(VLD_FontAssetCreationSettings, System::Object)

public:
    ScriptRuntime::Ref<System::String> sourceFontFileName;
    float pointSize = 0.0f;
    int32_t spread = 0;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    ScriptRuntime::Ref<System::String> characterSequence;
};

class VLD_FontAsset final : public VLD_Asset
{
    SCRIPT_CLASS(VLD_FontAsset, VLD_Asset)

public:
    using GlyphLookup = std::unordered_map<int32_t, ScriptRuntime::Ref<VLD_Glyph>>;
    using KerningLookup = std::unordered_map<int32_t, ScriptRuntime::Ref<VLD_KerningPair>>;

    void Ctor();

    // Loaded from the resources on first use, and again once the loaded one is destroyed.
    static ScriptRuntime::Ref<VLD_FontAsset> get_defaultFontAsset();

    ScriptRuntime::Ref<VLD_FaceInfo> get_faceInfo() { return m_faceInfo; }
    void SetFaceInfo(ScriptRuntime::Ref<VLD_FaceInfo> faceInfo) { m_faceInfo = faceInfo; }
    ScriptRuntime::Ref<QuarnEngine::Texture2D> get_atlas() { return m_atlas; }
    void set_atlas(ScriptRuntime::Ref<QuarnEngine::Texture2D> value) { m_atlas = value; }
    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Glyph>> get_glyphList() { return m_glyphList; }
    ScriptRuntime::Ref<VLD_KerningTable> get_kerningTable() { return m_kerningTable; }
    void SetKerningTable(ScriptRuntime::Ref<VLD_KerningTable> table) { m_kerningTable = table; }
    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_FontAsset>> get_fallbackFontAssets() { return m_fallbackFontAssets; }
    void set_fallbackFontAssets(ScriptRuntime::Ref<System::Collections::Generic::List<VLD_FontAsset>> value) { m_fallbackFontAssets = value; }
    ScriptRuntime::Ref<System::Array<VLD_FontWeights>> get_fontWeightTable() { return m_fontWeightTable; }
    ScriptRuntime::Ref<VLD_FontAssetCreationSettings> get_creationSettings() { return m_creationSettings; }
    void set_creationSettings(ScriptRuntime::Ref<VLD_FontAssetCreationSettings> value) { m_creationSettings = value; }

    // Null until the tables can be built (no face record).
    SCRIPT_HIDDEN const GlyphLookup* characterLookup();
    SCRIPT_HIDDEN const KerningLookup* kerningLookup() const { return m_kerningLookup ? &*m_kerningLookup : nullptr; }
    // The lookup's entry for the pair, or null; a pair of codes below 128 that the table lacks is
    // answered without the search (the layout asks for every character).
    // Inline: most pairs the layout asks for are below 128 and unkerned.
    SCRIPT_HIDDEN const ScriptRuntime::Ref<VLD_KerningPair>* FindKerningPair(uint32_t left, uint32_t right) const
    {
        if (left < kKernedCodes && right < kKernedCodes && m_kerningLookup)
        {
            const uint32_t bit = left * kKernedCodes + right;
            if ((m_kernedPairs[bit / 64] & (uint64_t{1} << (bit % 64))) == 0)
                return nullptr;
        }
        return SearchKerningPair(left, right);
    }
    // The glyph of a code from the lookup (built on demand), or null.
    ScriptRuntime::Ref<VLD_Glyph> FindCharacter(int32_t code);

    // Replaces the glyph list by copies with scale 1, sorted by code; the character set keeps the order given.
    void SetGlyphs(ScriptRuntime::Ref<System::Array<VLD_Glyph>> glyphs);
    void SortGlyphs();
    void BuildLookupTables();

    // Without a build: false while the tables are absent.
    bool HasCharacter(int32_t code);
    bool HasCharacter(char16_t code) { return HasCharacter(static_cast<int32_t>(code)); }
    // Builds the tables, then searches the own fallbacks, the settings' global fallbacks and the
    // settings' default font.
    bool HasCharacter(char16_t code, bool searchFallbacks);
    // Every unit the table lacks, in text order with repeats; no list while the tables are absent.
    bool HasCharacters(ScriptRuntime::Ref<System::String> text,
                       ScriptRuntime::Out<ScriptRuntime::Ref<System::Collections::Generic::List<char16_t>>> missing);
    bool HasCharacters(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> GetCharacters(ScriptRuntime::Ref<VLD_FontAsset> fontAsset);
    static ScriptRuntime::Ref<System::Array<int32_t>> GetCharacterCodes(ScriptRuntime::Ref<VLD_FontAsset> fontAsset);

    static constexpr int32_t kWeightClasses = 10;

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_FaceInfo> m_faceInfo;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::Texture2D> m_atlas;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Glyph>> m_glyphList;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_KerningTable> m_kerningTable;
    // The font file the asset was made from; the builder's record, never read at run time.
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::Object> m_sourceFontFile;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<VLD_FontAsset>> m_fallbackFontAssets;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_FontAssetCreationSettings> m_creationSettings;
    // Entry w / 100 holds the assets of weight w.
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Array<VLD_FontWeights>> m_fontWeightTable;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Array<int32_t>> m_characterSet;
    float m_normalStyle = 0.0f;
    float m_normalSpacingOffset = 0.0f;
    float m_boldStyle = 0.75f;
    // Percent of the advance.
    float m_boldSpacing = 7.0f;
    uint8_t m_italicStyle = 35;
    uint8_t m_tabSize = 10;

private:
    SCRIPT_HIDDEN std::optional<GlyphLookup> m_characterLookup;
    SCRIPT_HIDDEN std::optional<KerningLookup> m_kerningLookup;
    // One bit a pair of codes below 128, set when the lookup holds the pair's key: row left, bit right.
    // Made with the lookup.
    static constexpr uint32_t kKernedCodes = 128;
    SCRIPT_HIDDEN std::vector<uint64_t> m_kernedPairs;
    SCRIPT_HIDDEN const ScriptRuntime::Ref<VLD_KerningPair>* SearchKerningPair(uint32_t left, uint32_t right) const;
    static inline ScriptRuntime::Ref<VLD_FontAsset> s_defaultFontAsset;
};
} // namespace Veldtype
