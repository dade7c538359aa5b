#pragma once
// VLD_SpriteAsset: one sheet texture and the sprites cut from it, each with glyph-like metrics, a name
// hash and the character code that stands for it. Look-ups by code and by name hash go through tables
// built on the first look-up (the first sprite of a code or hash wins; a changed list needs
// RebuildLookups). The searches go on into the fallback assets, depth first, visiting each asset once
// per search, and reach the settings' default sprite asset only from an asset without fallbacks.
// Main thread (the visited list and the default asset are unguarded statics).
#include "Packages/Veldtype/assets/VLD_Asset.h"
#include "Packages/Veldtype/assets/VLD_FontRecords.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Veldtype
{
class SCRIPT_ATTR(Serializable) VLD_Sprite final : public VLD_ElementMetrics
{
    SCRIPT_CLASS(VLD_Sprite, VLD_ElementMetrics)

public:
    ScriptRuntime::Ref<System::String> m_name;
    int32_t m_nameHash = 0;
    int32_t m_characterCode = 0;
};

class VLD_SpriteAsset final : public VLD_Asset
{
    SCRIPT_CLASS(VLD_SpriteAsset, VLD_Asset)

public:
    using IndexLookup = std::unordered_map<int32_t, int32_t>;

    // Loaded from the resources on first use, and again once the loaded one is destroyed.
    static ScriptRuntime::Ref<VLD_SpriteAsset> get_defaultSpriteAsset();

    ScriptRuntime::Ref<QuarnEngine::Texture2D> get_spriteSheet() { return m_spriteSheet; }
    void set_spriteSheet(ScriptRuntime::Ref<QuarnEngine::Texture2D> value) { m_spriteSheet = value; }
    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Sprite>> get_spriteList() { return m_spriteList; }
    void set_spriteList(ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Sprite>> value) { m_spriteList = value; }
    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_SpriteAsset>> get_fallbackSpriteAssets() { return m_fallbackSpriteAssets; }
    void set_fallbackSpriteAssets(ScriptRuntime::Ref<System::Collections::Generic::List<VLD_SpriteAsset>> value) { m_fallbackSpriteAssets = value; }
    // 0 without a list.
    int32_t SpriteCount();

    void RebuildLookups();
    // -1 when absent.
    int32_t FindSpriteIndexByNameHash(int32_t hashCode);
    int32_t FindSpriteIndexByCode(int32_t code);
    int32_t FindSpriteIndexByName(ScriptRuntime::Ref<System::String> name);

    // The asset holding the sprite, or null with index -1.
    static ScriptRuntime::Ref<VLD_SpriteAsset> SearchSpriteByCode(ScriptRuntime::Ref<VLD_SpriteAsset> asset, int32_t code,
                                                                  bool includeFallbacks, ScriptRuntime::Out<int32_t> index);
    static ScriptRuntime::Ref<VLD_SpriteAsset> SearchSpriteByNameHash(ScriptRuntime::Ref<VLD_SpriteAsset> asset,
                                                                      int32_t hashCode, bool includeFallbacks,
                                                                      ScriptRuntime::Out<int32_t> index);

    // A hidden material of the package's sprite shader over the sheet.
    ScriptRuntime::Ref<QuarnEngine::Material> CreateDefaultMaterial();

    // Instance ids of the fallback assets the current search has visited.
    SCRIPT_HIDDEN static inline std::vector<int32_t> s_searchedAssetIds;

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::Texture2D> m_spriteSheet;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Sprite>> m_spriteList;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<VLD_SpriteAsset>> m_fallbackSpriteAssets;

private:
    enum class Key : uint8_t
    {
        Code,
        NameHash,
    };
    SCRIPT_HIDDEN int32_t FindIndex(Key key, int32_t value);
    SCRIPT_HIDDEN static ScriptRuntime::Ref<VLD_SpriteAsset> Search(const ScriptRuntime::Ref<VLD_SpriteAsset>& asset, Key key,
                                                                    int32_t value, bool includeFallbacks, int32_t& index);
    SCRIPT_HIDDEN static ScriptRuntime::Ref<VLD_SpriteAsset> SearchOne(const ScriptRuntime::Ref<VLD_SpriteAsset>& asset, Key key,
                                                                       int32_t value, bool includeFallbacks, int32_t& index);
    SCRIPT_HIDDEN static ScriptRuntime::Ref<VLD_SpriteAsset> SearchList(
        const ScriptRuntime::Ref<System::Collections::Generic::List<VLD_SpriteAsset>>& list, Key key, int32_t value,
        bool includeFallbacks, int32_t& index);

    SCRIPT_HIDDEN std::optional<IndexLookup> m_codeLookup;
    SCRIPT_HIDDEN std::optional<IndexLookup> m_nameLookup;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<VLD_SpriteAsset> s_defaultSpriteAsset;
};
} // namespace Veldtype
