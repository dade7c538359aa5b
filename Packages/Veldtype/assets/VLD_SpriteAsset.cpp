/*
 * Resolves a character code or a name hash to a position in a sprite list, in one asset or across
 * its fallback assets. The public finders end in FindIndex, where a Key picks one of two tables
 * that RebuildLookups fills together. Search tries the starting asset first, then SearchList and
 * SearchOne call each other to walk the fallback lists depth first. They share the static
 * s_searchedAssetIds, which Search resets, so one search has to finish before another begins. A
 * returned position belongs to the asset returned with it, not to the asset the search started
 * from.
 */
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"

#include "Packages/Veldtype/Shaders/VeldtypeShaders.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Shader.h"

#include <algorithm>

namespace Veldtype
{
using ScriptRuntime::Ref;
using SpriteAssetList = System::Collections::Generic::List<VLD_SpriteAsset>;

Ref<VLD_SpriteAsset> VLD_SpriteAsset::get_defaultSpriteAsset()
{
    if (!s_defaultSpriteAsset)
        s_defaultSpriteAsset = QuarnEngine::Resources::Load<VLD_SpriteAsset>(
            System::String::FromUtf8(VLD_ResourcePaths::kDefaultSpriteAsset));
    return s_defaultSpriteAsset;
}

// A missing list counts as empty, which also keeps RebuildLookups from dereferencing it: its loop
// then makes no pass.
int32_t VLD_SpriteAsset::SpriteCount()
{
    return m_spriteList.IsNull() ? 0 : m_spriteList->Count();
}

void VLD_SpriteAsset::RebuildLookups()
{
    // Both tables are replaced by empty ones, so entries of removed sprites disappear. They are
    // always created together, so FindIndex needs to test only the one it is about to read.
    m_nameLookup.emplace();
    m_codeLookup.emplace();
    const int32_t count = SpriteCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<VLD_Sprite> sprite = (*m_spriteList)[i];
        if (sprite.IsNull())
            continue;
        // The stored value is the position in m_spriteList with empty slots counted, so it can
        // index the list directly. try_emplace keeps an existing entry: if positions 2 and 5 share
        // a hash, the look-up gives 2.
        m_nameLookup->try_emplace(sprite->m_nameHash, i);
        m_codeLookup->try_emplace(sprite->m_characterCode, i);
    }
}

int32_t VLD_SpriteAsset::FindIndex(Key key, int32_t value)
{
    // This has to be a reference to the member, not a copy, so that the table RebuildLookups
    // creates is the one searched below.
    std::optional<IndexLookup>& lookup = key == Key::Code ? m_codeLookup : m_nameLookup;
    if (!lookup)
        RebuildLookups();
    const auto found = lookup->find(value);
    return found == lookup->end() ? -1 : found->second;
}

int32_t VLD_SpriteAsset::FindSpriteIndexByNameHash(int32_t hashCode)
{
    return FindIndex(Key::NameHash, hashCode);
}

int32_t VLD_SpriteAsset::FindSpriteIndexByCode(int32_t code)
{
    return FindIndex(Key::Code, code);
}

int32_t VLD_SpriteAsset::FindSpriteIndexByName(Ref<System::String> name)
{
    // A null name is hashed as empty text, so it takes the ordinary look-up path instead of
    // failing.
    return FindIndex(Key::NameHash, VLD_TextUtilities::GetSimpleHash(name.IsNull() ? std::u16string_view{} : name->View()));
}

Ref<VLD_SpriteAsset> VLD_SpriteAsset::SearchSpriteByCode(Ref<VLD_SpriteAsset> asset, int32_t code, bool includeFallbacks,
                                                         ScriptRuntime::Out<int32_t> index)
{
    // The shared search writes through a plain int32_t reference, so a local takes the result and
    // is then copied to the Out parameter. The caller's index is thus written on a miss too.
    int32_t found = -1;
    Ref<VLD_SpriteAsset> result = Search(asset, Key::Code, code, includeFallbacks, found);
    index = found;
    return result;
}

Ref<VLD_SpriteAsset> VLD_SpriteAsset::SearchSpriteByNameHash(Ref<VLD_SpriteAsset> asset, int32_t hashCode,
                                                             bool includeFallbacks, ScriptRuntime::Out<int32_t> index)
{
    int32_t found = -1;
    Ref<VLD_SpriteAsset> result = Search(asset, Key::NameHash, hashCode, includeFallbacks, found);
    index = found;
    return result;
}

Ref<VLD_SpriteAsset> VLD_SpriteAsset::Search(const Ref<VLD_SpriteAsset>& asset, Key key, int32_t value,
                                             bool includeFallbacks, int32_t& index)
{
    index = -1;
    if (asset.IsNull())
        return nullptr;
    // The starting asset is tried before the visited list is touched, so a direct hit costs one
    // table look-up.
    index = asset->FindIndex(key, value);
    if (index != -1)
        return asset;
    // Ids left by the previous search would make SearchList skip assets this search has not tried.
    // The starting asset's id goes in first, so a fallback list that leads back to it does not
    // search it again.
    s_searchedAssetIds.clear();
    s_searchedAssetIds.push_back(asset->GetInstanceID());
    if (includeFallbacks)
    {
        if (!asset->m_fallbackSpriteAssets.IsNull() && asset->m_fallbackSpriteAssets->Count() > 0)
            return SearchList(asset->m_fallbackSpriteAssets, key, value, includeFallbacks, index);
        // The settings' default is reached only from an asset without fallbacks of its own.
        Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
        Ref<VLD_SpriteAsset> fallback = settings.IsNull() ? nullptr : settings->m_defaultSpriteAsset;
        if (!fallback.IsNull())
            return SearchOne(fallback, key, value, includeFallbacks, index);
    }
    index = -1;
    return nullptr;
}

Ref<VLD_SpriteAsset> VLD_SpriteAsset::SearchList(const Ref<SpriteAssetList>& list, Key key, int32_t value,
                                                 bool includeFallbacks, int32_t& index)
{
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<VLD_SpriteAsset> asset = (*list)[i];
        if (asset.IsNull())
            continue;
        const int32_t id = asset->GetInstanceID();
        if (std::find(s_searchedAssetIds.begin(), s_searchedAssetIds.end(), id) != s_searchedAssetIds.end())
            continue;
        // The id is recorded before the asset's own fallbacks are entered, which is what ends a
        // cycle. If A lists B and B lists A, the search from A visits B, finds A's id already
        // present and stops.
        s_searchedAssetIds.push_back(id);
        if (Ref<VLD_SpriteAsset> found = SearchOne(asset, key, value, includeFallbacks, index); !found.IsNull())
            return found;
    }
    index = -1;
    return nullptr;
}

Ref<VLD_SpriteAsset> VLD_SpriteAsset::SearchOne(const Ref<VLD_SpriteAsset>& asset, Key key, int32_t value,
                                                bool includeFallbacks, int32_t& index)
{
    index = asset->FindIndex(key, value);
    if (index != -1)
        return asset;
    // Going down into this asset's fallbacks before returning to the caller's list makes the order
    // depth first. With fallbacks B and C, where B lists D, the order is B, D, C.
    if (includeFallbacks && !asset->m_fallbackSpriteAssets.IsNull() && asset->m_fallbackSpriteAssets->Count() > 0)
        return SearchList(asset->m_fallbackSpriteAssets, key, value, includeFallbacks, index);
    index = -1;
    return nullptr;
}

Ref<QuarnEngine::Material> VLD_SpriteAsset::CreateDefaultMaterial()
{
    // The property id table is read directly below, so it has to be filled before that.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    Ref<QuarnEngine::Shader> shader = QuarnEngine::Shader::Find(System::String::FromUtf8(Shaders::kSpriteShaderName));
    // Each call creates a new material, and no reference to it is kept here.
    Ref<QuarnEngine::Material> material = ScriptRuntime::New<QuarnEngine::Material>(shader);
    material->SetTexture(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex], m_spriteSheet);
    material->set_hideFlags(QuarnEngine::HideFlags::HideInHierarchy);
    return material;
}
} // namespace Veldtype
