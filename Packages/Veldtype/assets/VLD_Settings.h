#pragma once
// VLD_Settings: the package's one settings asset, loaded from the resources on first use and kept for
// the process: the defaults a new text takes, the global fallback fonts and the default font, sprite
// and style-sheet assets, the resource folders tags load assets from, and the line-breaking table of
// characters no line may end on or begin with, built from two text assets on first read. The field
// accessors need a loaded asset; GetSettings, GetFontAsset, GetSpriteAsset, GetStyleSheet and
// LoadLineBreakingRules answer null or do nothing without one. Main thread.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Veldtype
{
class VLD_LineBreakingTable final : public System::Object
{
    SCRIPT_CLASS(VLD_LineBreakingTable, System::Object)

public:
    using CharacterSet = System::Collections::Generic::Dictionary<int32_t, char16_t>;
    ScriptRuntime::Ref<CharacterSet> noBreakAfter;
    ScriptRuntime::Ref<CharacterSet> noBreakBefore;
};

class VLD_Settings final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(VLD_Settings, QuarnEngine::ScriptableObject)

public:
    // The missing-glyph replacement that 0 stands for: U+25A1, white square.
    static constexpr int32_t kDefaultMissingGlyph = 0x25A1;

    static ScriptRuntime::Ref<VLD_Settings> get_instance();
    // Installs the asset the accessors read (null: load again on the next read); for tools and tests
    // that run without the player's resources.
    SCRIPT_HIDDEN static void SetInstance(ScriptRuntime::Ref<VLD_Settings> settings) { s_instance = settings; }
    static ScriptRuntime::Ref<VLD_Settings> LoadDefaultSettings();
    static ScriptRuntime::Ref<VLD_Settings> GetSettings();
    static ScriptRuntime::Ref<VLD_FontAsset> GetFontAsset();
    static ScriptRuntime::Ref<VLD_SpriteAsset> GetSpriteAsset();
    static ScriptRuntime::Ref<VLD_StyleSheet> GetStyleSheet();
    static ScriptRuntime::Ref<System::String> get_version();

    static bool get_wordWrappingDefault() { return get_instance()->m_wordWrappingDefault; }
    static bool get_kerningDefault() { return get_instance()->m_kerningDefault; }
    static bool get_extraPaddingDefault() { return get_instance()->m_extraPaddingDefault; }
    static bool get_tintAllSpritesDefault() { return get_instance()->m_tintAllSpritesDefault; }
    static bool get_parseControlCharactersDefault() { return get_instance()->m_parseControlCharactersDefault; }
    static int32_t get_missingGlyphReplacement() { return get_instance()->m_missingGlyphReplacement; }
    // The code drawn for a character found in no font (the stored 0 read as U+25A1).
    static int32_t MissingGlyphCode();
    static bool get_suppressWarnings() { return get_instance()->m_suppressWarnings; }
    static ScriptRuntime::Ref<VLD_FontAsset> get_defaultFontAsset() { return get_instance()->m_defaultFontAsset; }
    static ScriptRuntime::Ref<System::String> get_fontAssetResourcePath() { return get_instance()->m_fontAssetResourcePath; }
    static float get_defaultFontSize() { return get_instance()->m_defaultFontSize; }
    static float get_autoSizeMinRatio() { return get_instance()->m_autoSizeMinRatio; }
    static float get_autoSizeMaxRatio() { return get_instance()->m_autoSizeMaxRatio; }
    static QuarnEngine::Vector2 get_defaultContainerSize3D() { return get_instance()->m_defaultContainerSize3D; }
    static QuarnEngine::Vector2 get_defaultContainerSizeUI() { return get_instance()->m_defaultContainerSizeUI; }
    static bool get_autoSizeContainerDefault() { return get_instance()->m_autoSizeContainerDefault; }
    static ScriptRuntime::Ref<System::Collections::Generic::List<VLD_FontAsset>> get_globalFallbackFontAssets()
    {
        return get_instance()->m_globalFallbackFontAssets;
    }
    static bool get_deriveFallbackMaterials() { return get_instance()->m_deriveFallbackMaterials; }
    static ScriptRuntime::Ref<VLD_SpriteAsset> get_defaultSpriteAsset() { return get_instance()->m_defaultSpriteAsset; }
    static ScriptRuntime::Ref<System::String> get_spriteAssetResourcePath() { return get_instance()->m_spriteAssetResourcePath; }
    static ScriptRuntime::Ref<System::String> get_colorGradientResourcePath() { return get_instance()->m_colorGradientResourcePath; }
    static bool get_emojiSupport() { return get_instance()->m_emojiSupport; }
    static void set_emojiSupport(bool value) { get_instance()->m_emojiSupport = value; }
    static ScriptRuntime::Ref<VLD_StyleSheet> get_defaultStyleSheet() { return get_instance()->m_defaultStyleSheet; }
    static bool get_wrapHangulByWord() { return get_instance()->m_wrapHangulByWord; }
    static ScriptRuntime::Ref<QuarnEngine::TextAsset> get_noBreakAfterCharactersAsset() { return get_instance()->m_noBreakAfterCharactersAsset; }
    static ScriptRuntime::Ref<QuarnEngine::TextAsset> get_noBreakBeforeCharactersAsset() { return get_instance()->m_noBreakBeforeCharactersAsset; }

    // Built on first read.
    static ScriptRuntime::Ref<VLD_LineBreakingTable> get_lineBreakingTable();
    // Rebuilds both sets from their text assets on every call.
    static void LoadLineBreakingRules();
    // Every unit of the asset's text once, line breaks and spaces too.
    static ScriptRuntime::Ref<VLD_LineBreakingTable::CharacterSet> GetCharacters(ScriptRuntime::Ref<QuarnEngine::TextAsset> file);
    // The ranges that wrap by word when Hangul wraps by word.
    static bool IsHangul(int32_t code);

    bool m_wordWrappingDefault = false;
    bool m_kerningDefault = false;
    bool m_extraPaddingDefault = false;
    bool m_tintAllSpritesDefault = false;
    bool m_parseControlCharactersDefault = false;
    int32_t m_missingGlyphReplacement = 0;
    bool m_suppressWarnings = false;
    ScriptRuntime::Ref<VLD_FontAsset> m_defaultFontAsset;
    ScriptRuntime::Ref<System::String> m_fontAssetResourcePath;
    float m_defaultFontSize = 0.0f;
    float m_autoSizeMinRatio = 0.0f;
    float m_autoSizeMaxRatio = 0.0f;
    QuarnEngine::Vector2 m_defaultContainerSize3D{};
    QuarnEngine::Vector2 m_defaultContainerSizeUI{};
    bool m_autoSizeContainerDefault = false;
    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_FontAsset>> m_globalFallbackFontAssets;
    bool m_deriveFallbackMaterials = false;
    // No sprite asset class in this share: any engine object stands in the slot.
    ScriptRuntime::Ref<VLD_SpriteAsset> m_defaultSpriteAsset;
    ScriptRuntime::Ref<System::String> m_spriteAssetResourcePath;
    ScriptRuntime::Ref<System::String> m_colorGradientResourcePath;
    bool m_emojiSupport = false;
    ScriptRuntime::Ref<VLD_StyleSheet> m_defaultStyleSheet;
    bool m_wrapHangulByWord = false;
    ScriptRuntime::Ref<QuarnEngine::TextAsset> m_noBreakAfterCharactersAsset;
    ScriptRuntime::Ref<QuarnEngine::TextAsset> m_noBreakBeforeCharactersAsset;
    // Built from the two text assets, never stored.
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_LineBreakingTable> m_lineBreakingTable;

private:
    static inline ScriptRuntime::Ref<VLD_Settings> s_instance;
};
} // namespace Veldtype
