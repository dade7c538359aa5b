/*
 * Both public forms share one recursive search: an asset's own table first, then its fallbacks in
 * list order, each with its whole subtree before the next. The visited ids are static state that
 * the single-asset form clears and the list form only extends. For each new character a caller
 * therefore starts with the single-asset form; ids left from the previous character would
 * otherwise hide fallbacks from the list form.
 */
#include "Packages/Veldtype/assets/VLD_GlyphSearch.h"

#include "StandIns/ScriptRuntime/Array.h"

#include <algorithm>
#include <utility>

namespace Veldtype
{
using ScriptRuntime::Ref;

Ref<VLD_FontAsset> VLD_GlyphSearch::FindGlyph(const Ref<VLD_FontAsset>& asset, int32_t code,
                                              ScriptRuntime::Out<Ref<VLD_Glyph>> glyph)
{
    s_searchedAssetIds.clear();
    Ref<VLD_Glyph> found;
    Ref<VLD_FontAsset> owner = Search(asset, code, found);
    glyph = std::move(found);
    return owner;
}

Ref<VLD_FontAsset> VLD_GlyphSearch::FindGlyph(Ref<System::Collections::Generic::List<VLD_FontAsset>> assets,
                                              int32_t code, ScriptRuntime::Out<Ref<VLD_Glyph>> glyph)
{
    Ref<VLD_Glyph> found;
    for (int32_t i = 0; i < assets->Count(); ++i)
    {
        // A listed asset is searched even when its id is already recorded; the record only filters
        // the fallbacks below it.
        Ref<VLD_FontAsset> owner = Search((*assets)[i], code, found);
        if (!owner.IsNull())
        {
            glyph = std::move(found);
            return owner;
        }
    }
    glyph = nullptr;
    return nullptr;
}

Ref<VLD_FontAsset> VLD_GlyphSearch::Search(const Ref<VLD_FontAsset>& asset, int32_t code, Ref<VLD_Glyph>& glyph)
{
    glyph = nullptr;
    if (!asset)
        return nullptr;
    const VLD_FontAsset::GlyphLookup* lookup = asset->characterLookup();
    // No table means the asset has no face record, which raises an error here instead of counting
    // as a miss.
    if (lookup == nullptr)
        ScriptRuntime::ThrowNullReference();
    if (const auto hit = lookup->find(code); hit != lookup->end())
    {
        glyph = hit->second;
        return asset;
    }
    const Ref<System::Collections::Generic::List<VLD_FontAsset>>& fallbacks = asset->m_fallbackFontAssets;
    for (int32_t i = 0; !fallbacks.IsNull() && i < fallbacks->Count(); ++i)
    {
        const Ref<VLD_FontAsset>& fallback = (*fallbacks)[i];
        if (fallback.IsNull())
            continue;
        const int32_t id = fallback->GetInstanceID();
        if (std::find(s_searchedAssetIds.begin(), s_searchedAssetIds.end(), id) != s_searchedAssetIds.end())
            continue;
        // Recorded before descending, so with fallbacks B to C to B the inner visit to C skips B
        // and the recursion ends.
        s_searchedAssetIds.push_back(id);
        Ref<VLD_FontAsset> owner = Search(fallback, code, glyph);
        if (!owner.IsNull())
            return owner;
    }
    return nullptr;
}
} // namespace Veldtype
